/*
 * Sends analytics events through small helpers that look the service up at each call and do
 * nothing when it is absent. An ad impression goes to two services, analytics and attribution, and
 * each is tried independently of the other.
 */
#include "services/firebase_event.h"

#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/sdk/analytics_service.h"

namespace sl {
namespace {

// Null both when no engine is current and when the engine has no such system, so callers need a
// single test.
template <class S>
S* ServiceOf() {
    Engine* e = Engine::CurrentOrNull();
    return e ? e->GetSystem<S>() : nullptr;
}

}  // namespace

// The currency is fixed to USD in both reports, so adRev must already be in dollars. The placement
// reaches only the attribution record; the analytics event does not carry it.
void FirebaseEvent::LogEventAdsImpresstion(const std::string& platform,
                                           const std::string& adsUnitName,
                                           const std::string& adsPlacment,
                                           const std::string& adFormat, double adRev,
                                           const std::string& adNetwork) {
    if (AnalyticsService* a = ServiceOf<AnalyticsService>())
        a->LogEvent("ad_impression", {{"ad_platform", platform},
                                      {"ad_unit_name", adsUnitName},
                                      {"ad_format", adFormat},
                                      {"value", adRev},
                                      {"currency", std::string("USD")},
                                      {"ad_source", adNetwork}});
    if (AttributionService* t = ServiceOf<AttributionService>())
        t->TrackAdRevenue(
            AdRevenueRecord{platform, adRev, "USD", adNetwork, adsUnitName, adsPlacment});
}

void LogEventScreen(const std::string& nameScreen) {
    if (AnalyticsService* a = ServiceOf<AnalyticsService>())
        a->LogEvent("screen_view",
                    {{"screen_name", nameScreen}, {"screen_class", std::string("GameActivity")}});
}

void LogEventFirebase(const std::string& name, bool withLogLine) {
    // Logged before the service lookup, so the line appears even when no event can be sent.
    if (withLogLine) Log::Info("Push Firebase Event: " + name);
    if (AnalyticsService* a = ServiceOf<AnalyticsService>()) a->LogEvent(name);
}

void LogEventParameter(const std::string& nameEvent, const std::string& nameParam, int64_t value) {
    if (AnalyticsService* a = ServiceOf<AnalyticsService>())
        a->LogEvent(nameEvent, {{nameParam, value}});
}

}  // namespace sl
