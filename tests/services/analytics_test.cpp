// Analytics and attribution: every event's name and parameters at the moment it is sent, the
// play-time milestones on the game's clock, the mission events with the user properties, the
// first quit, and the JSON-lines files.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "ads/ads_revenue.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/json/json.h"
#include "platform/sdk/analytics_service.h"
#include "platform/store/preference_store.h"
#include "services/firebase_ctrl.h"
#include "services/firebase_event.h"

namespace sl {
namespace {

namespace fs = std::filesystem;
constexpr float kFrame = 1.0f / 60;

// An engine with in-memory preferences and both reporting services, built anew for each scenario
// so that no stored time or sent event carries over. The two pointers refer to systems added to
// the engine and are valid as long as it is.
struct Rig {
    explicit Rig(fs::path saveDir = {}) : engine(EngineOptions{SL_TEST_ASSETS, 1}) {
        engine.SetPrefs(PreferenceStore::InMemory());
        analytics = &engine.AddSystem<AnalyticsService>(engine, saveDir);
        attribution = &engine.AddSystem<AttributionService>(engine, saveDir);
    }
    FirebaseCtrl& Ctrl(bool startWithScene) {
        GameObject& o = engine.CreateObject("GarageServices");
        FirebaseCtrl& c = o.AddComponent<FirebaseCtrl>();
        // Set before the first frame, which is when the new component first runs with the engine.
        c.startTimeWithScene = startWithScene;
        engine.Frame(kFrame);
        return c;
    }
    // Runs whole frames until the unscaled clock has moved on by s; 0.5 s takes 30 frames. The
    // small tolerance in the loop keeps a rounding error from adding one more frame.
    void RunFor(double s) {
        double end = engine.time().unscaledTime + s;
        while (engine.time().unscaledTime + 1e-9 < end) engine.Frame(kFrame);
    }
    // Names only, in sending order. User property lines carry no "event" key and are passed over.
    std::vector<std::string> Events() const {
        std::vector<std::string> out;
        for (const auto& l : analytics->Lines())
            if (l.contains("event")) out.push_back(l["event"]);
        return out;
    }
    Engine engine;
    AnalyticsService* analytics;
    AttributionService* attribution;
};

TEST(Analytics, ImpressionReportGoesToAnalyticsAndAttributionInCurrencyUnits) {
    Rig rig;
    ReportAdmobPaid(2500);  // micro-units: 0.0025 of a dollar
    FirebaseEvent::LogEventAdsImpresstion("applovin_max_sdk", "max-fa", "menu", "INTER", 0.004,
                                          "SandboxDemand");
    // Lines keep the order of the calls, so the Admob report is first. Its parameters are compared
    // as text, which checks key order as well as values.
    auto lines = rig.analytics->Lines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0]["event"], "ad_impression");
    // Parameters in the order they are sent.
    EXPECT_EQ(lines[0]["params"].dump(),
              R"({"ad_platform":"admob_sdk","ad_unit_name":"","ad_format":"","value":0.0025,)"
              R"("currency":"USD","ad_source":""})");
    EXPECT_EQ(lines[1]["params"]["ad_unit_name"], "max-fa");
    EXPECT_EQ(lines[1]["params"]["ad_source"], "SandboxDemand");
    EXPECT_DOUBLE_EQ(lines[1]["params"]["value"].get<double>(), 0.004);
    auto rev = rig.attribution->Lines();
    ASSERT_EQ(rev.size(), 2u);
    // Attribution uses its own key names and takes the placement, "menu", while the "INTER"
    // argument does not appear in it.
    EXPECT_EQ(rev[1]["ad_revenue"].dump(),
              R"({"source":"applovin_max_sdk","revenue":0.004,"currency":"USD",)"
              R"("network":"SandboxDemand","unit":"max-fa","placement":"menu"})");
    EXPECT_DOUBLE_EQ(AdmobPaidValue(1), 1e-6);  // the smallest paid value keeps its size
}

TEST(Analytics, MilestonesFollowTheStoredTimeAndTheGamesClock) {
    {
        // Stored 15: the 10 s milestone went in an earlier run.
        Rig rig;
        rig.engine.prefs().setInt("TimePlay", 15);
        rig.Ctrl(true);
        // 15 + 9.05 is 24.05 s, past 20 but short of 30. The store then holds 21, not 24, because
        // it is written when a milestone is sent and not as each second passes.
        rig.RunFor(9.05);
        EXPECT_EQ(rig.Events(), (std::vector<std::string>{"Played_20"}));
        EXPECT_EQ(rig.engine.prefs().getInt("TimePlay"), 21);  // the first frame past 20
        // Brings the total to 31.05 s. Time is compared in whole seconds, and a milestone needs
        // more than its own number, so Played_30 goes at 31.
        rig.RunFor(7);
        EXPECT_EQ(rig.Events(), (std::vector<std::string>{"Played_20", "Played_30"}));
        EXPECT_EQ(rig.engine.prefs().getInt("TimePlay"), 31);
    }
    {
        // A fresh device held in the garage for 100 s: each milestone at the first frame past
        // it, then nothing more.
        Rig rig;
        FirebaseCtrl& c = rig.Ctrl(true);
        // 45.5 s counts as 45 whole seconds, so the fourth milestone is still waiting for 46.
        rig.RunFor(45.5);
        EXPECT_EQ(rig.Events().size(), 3u);  // exactly 45 is not past 45
        rig.RunFor(60);
        EXPECT_EQ(rig.Events(), (std::vector<std::string>{"Played_10", "Played_20", "Played_30",
                                                          "Played_45", "Played_60"}));
        // About 105 s have run, yet the count stands at 61: it stops once the last milestone is
        // sent.
        EXPECT_EQ(rig.engine.prefs().getInt("TimePlay"), 61);
        EXPECT_EQ(c.totalTimePlay, 61);
    }
    {
        // One long frame (a stall) crossing every milestone sends all of them, in order.
        Rig rig;
        rig.engine.prefs().setInt("TimePlay", 8);
        rig.Ctrl(true);
        // 8 + 70 = 78 passes all five milestones in one update, so the check cannot stop after the
        // first match.
        rig.engine.Frame(70);
        EXPECT_EQ(rig.Events(), (std::vector<std::string>{"Played_10", "Played_20", "Played_30",
                                                          "Played_45", "Played_60"}));
        EXPECT_EQ(rig.engine.prefs().getInt("TimePlay"), 78);
    }
    {
        // Stored above 60: never again. A scene that does not start the time sends nothing.
        Rig rig;
        // 61 is the value a completed run leaves behind, so this is the next start on the same
        // device.
        rig.engine.prefs().setInt("TimePlay", 61);
        rig.Ctrl(true);
        rig.RunFor(20);
        EXPECT_TRUE(rig.Events().empty());
    }
    {
        Rig rig;
        rig.Ctrl(false);
        // Long enough to pass the first milestone if time were being counted.
        rig.RunFor(20);
        EXPECT_TRUE(rig.Events().empty());
    }
}

TEST(Analytics, MilestonesCountUnscaledTimeWhilePaused) {
    Rig rig;
    FirebaseCtrl& c = rig.Ctrl(true);
    // Scaled time now stands still. RunFor waits on the unscaled clock, so its loop still ends.
    rig.engine.time().timeScale = 0;  // paused play still counts as time in the garage
    rig.RunFor(11.1);
    EXPECT_EQ(c.totalTimePlay, 11);
    EXPECT_EQ(rig.Events(), (std::vector<std::string>{"Played_10"}));
}

TEST(Analytics, MissionEventsAreFollowedByTheUserPropertiesInOrder) {
    Rig rig;
    PreferenceStore& p = rig.engine.prefs();
    p.setInt("count_mission_finish", 3);
    p.setInt("count_mission_enter", 5);
    // Reported under another name, total_distance_move. 12.5 has an exact binary form, so its text
    // can be compared without rounding.
    p.setFloat("DriveKM", 12.5f);
    p.setInt("count_crash_car", 1);
    FirebaseCtrl& c = rig.Ctrl(false);
    c.LogEventAcceptMission();
    c.LogEventRejectMission();
    c.LogEventAutoMission();
    auto lines = rig.analytics->Lines();
    // Three events, each followed by six properties: 3 * (1 + 6) = 21, which puts the events at 0,
    // 7 and 14.
    ASSERT_EQ(lines.size(), 21u);
    EXPECT_EQ(lines[0]["event"], "Popup_mission_event_accept");
    const char* names[] = {"count_mission_finish", "count_mission_enter", "total_distance_move",
                           "count_check_all_map",  "count_crash_car",     "count_repair_car"};
    // Values are sent as text. The two counters not set above, count_check_all_map and
    // count_repair_car, are reported as "0" and not left out.
    const char* values[] = {"3", "5", "12.5", "0", "1", "0"};
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(lines[size_t(1 + i)]["user_property"], names[i]);
        EXPECT_EQ(lines[size_t(1 + i)]["value"], values[i]);
    }
    EXPECT_EQ(lines[7]["event"], "Popup_mission_event_reject");
    EXPECT_EQ(lines[14]["event"], "Popup_mission_event_auto");
}

TEST(Analytics, FirstQuitIsSentOnceAndTheFileHoldsOneTimedEventPerLine) {
    // The process id in the name keeps test processes running at the same time out of each other's
    // folder.
    fs::path dir = fs::temp_directory_path() / ("sl_analytics_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    {
        Rig rig(dir);
        rig.Ctrl(false);
        rig.RunFor(0.5);
        rig.engine.NotifyApplicationQuit();
        // The second notice must add nothing, neither to the list checked next nor to the file.
        rig.engine.NotifyApplicationQuit();
        EXPECT_EQ(rig.Events(), (std::vector<std::string>{"quit_game_first_time"}));
        LogEventScreen("Splash");
    }
    // Opened after the rig is destroyed, so that the services have finished with the file.
    std::ifstream in(dir / "analytics.jsonl");
    std::string line;
    std::vector<Json> lines;
    while (std::getline(in, line)) lines.push_back(Json::parse(line));
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0]["event"], "quit_game_first_time");
    // The quit came after 0.5 s of frames; the lower bound leaves some slack while still ruling
    // out a time of zero.
    EXPECT_GT(lines[0]["t"].get<double>(), 0.4);
    // The time is copied from the line itself, so the comparison fixes the other fields, their
    // order and the absence of extra ones, but not the exact moment.
    EXPECT_EQ(lines[1].dump(),
              Json::parse(R"({"t":)" + lines[1]["t"].dump() +
                          R"(,"event":"screen_view","params":)"
                          R"({"screen_name":"Splash","screen_class":"GameActivity"}})")
                  .dump());
    fs::remove_all(dir);
}

}  // namespace
}  // namespace sl
