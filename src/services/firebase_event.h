#pragma once
// The impression report: every paid or revenue event of an ad network becomes an
// "ad_impression" analytics event and an ad-revenue record for attribution.
#include <cstdint>
#include <string>

namespace sl {

class Engine;

namespace FirebaseEvent {
void LogEventAdsImpresstion(const std::string& platform, const std::string& adsUnitName,
                            const std::string& adsPlacment, const std::string& adFormat,
                            double adRev, const std::string& adNetwork);
}  // namespace FirebaseEvent

// The analytics helpers of the facade: the screen event, an event without parameters (with a
// log line) and an event with one integer parameter.
void LogEventScreen(const std::string& nameScreen);
void LogEventFirebase(const std::string& name, bool withLogLine = true);
void LogEventParameter(const std::string& nameEvent, const std::string& nameParam, int64_t value);

}  // namespace sl
