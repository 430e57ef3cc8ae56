/*
 * Sends paid impressions of both networks to one impression report, AdMob's amounts being
 * converted first.
 */
#include "ads/ads_revenue.h"

#include "platform/sdk/max_network.h"
#include "services/firebase_event.h"

namespace sl {

// Converts before dividing: 2500 micro-units give 0.0025, where integer division would give 0.
double AdmobPaidValue(int64_t valueMicros) {
    return double(valueMicros) / 1e6;
}

void ReportMaxRevenue(const MaxAdInfo& info) {
    FirebaseEvent::LogEventAdsImpresstion("applovin_max_sdk", info.adUnitIdentifier, info.placement,
                                          info.adFormat, info.revenue, info.networkName);
}

void ReportAdmobPaid(int64_t valueMicros) {
    FirebaseEvent::LogEventAdsImpresstion("admob_sdk", "", "", "", AdmobPaidValue(valueMicros), "");
}

}  // namespace sl
