#pragma once
// Revenue reports of the ad managers: every paid impression goes to analytics and attribution
// through the impression report.
#include <cstdint>
#include <string>

namespace sl {

struct MaxAdInfo;

// A revenue event of the primary network, in currency units for one impression.
void ReportMaxRevenue(const MaxAdInfo& info);
// A paid event of AdMob, in micro-units of the currency: one million of them are one unit.
void ReportAdmobPaid(int64_t valueMicros);
// The AdMob paid value in currency units, in double precision.
double AdmobPaidValue(int64_t valueMicros);

}  // namespace sl
