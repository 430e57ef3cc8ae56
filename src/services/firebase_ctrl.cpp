/*
 * Measures play time against fixed milestones and reports them, mission popup answers and the
 * first quit to the analytics service. StartTimePlay loads the stored seconds and arms the
 * milestone flags, then Update adds the elapsed time, sends what has been passed and stores the
 * new total. The mission methods send their event first and the user properties after it. The
 * service is looked up for each send, and without one the event is dropped silently.
 */
#include "services/firebase_ctrl.h"

#include <charconv>
#include <cmath>

#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/sdk/analytics_service.h"
#include "platform/store/preference_store.h"
#include "services/firebase_event.h"

namespace sl {

Ref<FirebaseCtrl> FirebaseCtrl::instance;

namespace {

// The text has two uses: it names the analytics user property and, for the counters, is also the
// preference key LogProperties reads. Changing one therefore changes where its count is looked up.
// total_distance_move is the exception, with its value under "DriveKM".
const char* PropertyName(FirebaseCtrl::PropertiesName p) {
    switch (p) {
        case FirebaseCtrl::PropertiesName::count_mission_finish:
            return "count_mission_finish";
        case FirebaseCtrl::PropertiesName::count_mission_enter:
            return "count_mission_enter";
        case FirebaseCtrl::PropertiesName::total_distance_move:
            return "total_distance_move";
        case FirebaseCtrl::PropertiesName::count_check_all_map:
            return "count_check_all_map";
        case FirebaseCtrl::PropertiesName::count_crash_car:
            return "count_crash_car";
        case FirebaseCtrl::PropertiesName::count_repair_car:
            return "count_repair_car";
    }
    // Reached only by a number outside the enumerators.
    return "";
}

// The shortest text that reads back as the same single-precision value ("12.5", "0").
std::string FloatText(float f) {
    char buf[32];
    // to_chars writes no terminating zero, so the string is built from the range up to end.
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, f);
    return ec == std::errc() ? std::string(buf, end) : std::string("0");
}

AnalyticsService* Analytics() {
    Engine* e = Engine::CurrentOrNull();
    return e ? e->GetSystem<AnalyticsService>() : nullptr;
}

}  // namespace

// Both FirebaseCtrl and RemoteConfig call this when the application quits; the stored key makes
// the second call do nothing.
void ReportFirstQuit() {
    Engine* e = Engine::CurrentOrNull();
    if (!e || !e->HasPrefs()) return;
    PreferenceStore& p = e->prefs();
    if (p.hasKey("QuitFirst")) return;
    if (AnalyticsService* a = Analytics()) a->LogEvent("quit_game_first_time");
    p.setInt("QuitFirst", 1);
}

void FirebaseCtrl::Awake() {
    if (!instance) instance = Ref<FirebaseCtrl>(this);
}

void FirebaseCtrl::OnDestroy() {
    // Only the registered instance clears the reference, so destroying a duplicate leaves the
    // registered one in place.
    if (instance.get() == this) instance = nullptr;
}

void FirebaseCtrl::Start() {
    isTime = false;
    startTime = false;
    // A duplicate does not start counting here, otherwise two components would report the same
    // seconds.
    if (startTimeWithScene && instance.get() == this) StartTimePlay();
}

bool* FirebaseCtrl::Pending(int32_t m) {
    switch (m) {
        case 10:
            return &checkTime_10s;
        case 20:
            return &checkTime_20s;
        case 30:
            return &checkTime_30s;
        case 45:
            return &checkTime_45s;
        default:
            // Takes 60 and every number without a case, so a new entry in kMilestones needs its
            // own flag and case or it would share this one.
            return &checkTime_60s;
    }
}

// Calling this again rereads the stored time and restarts the clock. With 25 stored, the flags for
// 10 and 20 are cleared and those for 30, 45 and 60 are set.
void FirebaseCtrl::StartTimePlay() {
    PreferenceStore& p = engine().prefs();
    if (p.hasKey("TimePlay")) {
        timePlay = p.getInt("TimePlay");
        // A stored 15 has sent the 10 s milestone: the milestones at or above the stored time
        // are pending, the ones below are not; above 60 the flags stay as they are.
        if (timePlay <= 60)
            for (int32_t m : kMilestones) *Pending(m) = m >= timePlay;
    } else {
        timePlay = 0;
        for (int32_t m : kMilestones) *Pending(m) = true;
    }
    totalTimePlay = timePlay;
    isTime = true;
    startTime = true;
    timeOpenPlay = engine().time().unscaledTime;
}

void FirebaseCtrl::Update() {
    if (!isTime || timePlay > 60 || totalTimePlay > 60) return;
    double elapsed = engine().time().unscaledTime - timeOpenPlay;
    // Only whole seconds count: 11 stored plus 9.7 elapsed gives 20, which does not yet pass the
    // 20 milestone; at 10.0 elapsed the total is 21 and "Played_20" goes out.
    totalTimePlay = timePlay + int32_t(std::floor(std::max(0.0, elapsed)));
    for (int32_t m : kMilestones) {
        bool* pending = Pending(m);
        if (totalTimePlay <= m || !*pending) continue;
        if (AnalyticsService* a = Analytics()) a->LogEvent("Played_" + std::to_string(m));
        *pending = false;
        // The time is stored only when a milestone passes. A run that stored 11 and ends at 18
        // resumes from 11 next time.
        engine().prefs().setInt("TimePlay", totalTimePlay);
    }
}

void FirebaseCtrl::LogEventAcceptMission() {
    if (AnalyticsService* a = Analytics()) a->LogEvent("Popup_mission_event_accept");
    LogProperties();
}

void FirebaseCtrl::LogEventRejectMission() {
    if (AnalyticsService* a = Analytics()) a->LogEvent("Popup_mission_event_reject");
    LogProperties();
}

void FirebaseCtrl::LogEventAutoMission() {
    if (AnalyticsService* a = Analytics()) a->LogEvent("Popup_mission_event_auto");
    LogProperties();
}

void FirebaseCtrl::LogProperties() {
    AnalyticsService* a = Analytics();
    if (!a) return;
    PreferenceStore& p = engine().prefs();
    // The bounds repeat the enum's range 0 to 5, so a new property must extend this loop as well
    // as PropertyName.
    for (int32_t i = 0; i <= 5; ++i) {
        auto prop = PropertiesName(i);
        std::string value = prop == PropertiesName::total_distance_move
                                ? FloatText(p.getFloat("DriveKM"))
                                : std::to_string(p.getInt(PropertyName(prop)));
        a->SetUserProperty(PropertyName(prop), value);
    }
}

void FirebaseCtrl::OnApplicationQuit() {
    ReportFirstQuit();
}

void FirebaseCtrl::DescribeActions(ActionList& a) const {
    a.Add("StartTimePlay", &FirebaseCtrl::StartTimePlay);
    a.Add("LogEventAcceptMission", &FirebaseCtrl::LogEventAcceptMission);
    a.Add("LogEventRejectMission", &FirebaseCtrl::LogEventRejectMission);
    a.Add("LogEventAutoMission", &FirebaseCtrl::LogEventAutoMission);
    a.Add("LogProperties", &FirebaseCtrl::LogProperties);
}

void FirebaseCtrl::VisitFields(FieldVisitor& v) const {
    v("isTime", isTime);
    v("timePlay", timePlay);
    v("totalTimePlay", totalTimePlay);
    v("startTime", startTime);
    v("checkTime_10s", checkTime_10s);
    v("checkTime_60s", checkTime_60s);
}

}  // namespace sl
