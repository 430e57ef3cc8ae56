// The reminder calendar: same-day reminders by the hour of the scene start, the fixed later
// calendar, one id per reminder, texts from their pools, and an empty pool.
#include <gtest/gtest.h>

#include <algorithm>
#include <ctime>
#include <set>

#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/sdk/notification_service.h"
#include "platform/store/preference_store.h"
#include "services/notification_control.h"

namespace sl {
namespace {

// Builds the epoch for a wall-clock time in the machine's own zone. std::tm counts years from 1900
// and months from 0, so June 2026 goes in as 126 and 5, and tm_isdst = -1 leaves daylight saving
// to mktime. The expected local texts thus hold in whatever zone the test runs.
double LocalEpoch(int y, int mo, int d, int h, int mi) {
    std::tm t{};
    t.tm_year = y - 1900;
    t.tm_mon = mo - 1;
    t.tm_mday = d;
    t.tm_hour = h;
    t.tm_min = mi;
    t.tm_isdst = -1;
    return double(std::mktime(&t));
}

struct Rig {
    explicit Rig(double now) : engine(EngineOptions{SL_TEST_ASSETS, 1}) {
        engine.SetPrefs(PreferenceStore::InMemory());
        service = &engine.AddSystem<NotificationService>(engine, "", false);
        // The service's clock stands still at the chosen instant while engine time moves on with
        // the frames. The hour under test therefore cannot drift during the wait for scheduling.
        service->now = [now] { return now; };
        control = &engine.CreateObject("Notifications").AddComponent<NotificationControl>();
        EXPECT_TRUE(control->LoadTexts(SL_TEST_ASSETS "/services/notifications.json"));
    }
    void RunFor(double s) {
        // Runs whole frames of 1/60 s until engine time reaches the end. The 1e-9 margin keeps
        // rounding in the summed steps from adding one more frame.
        double end = engine.time().time + s;
        while (engine.time().time + 1e-9 < end) engine.Frame(1.0f / 60);
    }
    // Gives the ids in the order Pending() holds them; the tests compare the front and the back of
    // this list, so the order matters.
    std::vector<std::string> Ids() const {
        std::vector<std::string> out;
        for (const auto& n : service->Pending()) out.push_back(n.intentData);
        return out;
    }
    Engine engine;
    NotificationService* service;
    NotificationControl* control;
};

TEST(Notifications, SameDayRemindersDependOnTheHourOfTheSceneStart) {
    struct Case {
        int h, m;
        size_t total;
        std::vector<std::string> first;
        const char* firstFires;
    };
    // The later calendar is 27 reminders; the same day adds 0 to 2. 7:30 gives 27 + 2 = 29, 14:59
    // still gets the evening one (28), and 15:00 gets none (27), so the evening limit lies exactly
    // between those two rows.
    const Case cases[] = {
        {7, 30, 29, {"d0-1", "d0-2", "d1"}, "2026-06-10T12:00:29"},
        {14, 59, 28, {"d0-2", "d1"}, "2026-06-10T20:00:00"},
        {15, 0, 27, {"d1", "d1-1"}, "2026-06-11T08:00:00"},
        {23, 0, 27, {"d1", "d1-1"}, "2026-06-11T08:00:00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.h) + ":" + std::to_string(c.m));
        Rig rig(LocalEpoch(2026, 6, 10, c.h, c.m));
        rig.RunFor(1.9);
        EXPECT_TRUE(rig.service->Pending().empty());  // 2 s after the scene start
        // 1.9 s plus 0.2 s steps over the 2 s mark at which the calendar is made.
        rig.RunFor(0.2);
        std::vector<std::string> ids = rig.Ids();
        ASSERT_EQ(ids.size(), c.total);
        EXPECT_EQ(std::vector<std::string>(ids.begin(), ids.begin() + long(c.first.size())),
                  c.first);
        EXPECT_EQ(LocalTimeText(rig.service->Pending()[0].fireTime), c.firstFires);
        EXPECT_EQ(std::set<std::string>(ids.begin(), ids.end()).size(), ids.size());  // one id each
        // Sixty days after 10 June: 20 reach the end of June, 31 more July, and the last 9 give 9
        // August.
        const auto& last = rig.service->Pending().back();
        EXPECT_EQ(last.intentData, "d60-2");
        EXPECT_EQ(LocalTimeText(last.fireTime), "2026-08-09T20:00:00");
    }
}

TEST(Notifications, EveryNotificationCarriesItsPoolsTextAndTheChannel) {
    Rig rig(LocalEpoch(2026, 6, 10, 7, 30));
    rig.RunFor(2.1);
    ASSERT_EQ(rig.service->Channels().size(), 1u);
    EXPECT_EQ(rig.service->Channels()[0].id, "default_channel");
    EXPECT_EQ(rig.service->Channels()[0].importance, 3);
    for (const auto& n : rig.service->Pending()) {
        EXPECT_EQ(n.title, "Streetline");
        EXPECT_EQ(n.channel, "default_channel");
        EXPECT_EQ(n.smallIcon, "smallicon");
        // The suffix of the id picks the pool: d1-1 is a noon text, d0-2 an evening one, and a
        // plain d1 falls through to the morning pool.
        const auto& pool = n.intentData.find("-1") != std::string::npos   ? rig.control->txt12h
                           : n.intentData.find("-2") != std::string::npos ? rig.control->txt20h
                                                                          : rig.control->txt8h;
        EXPECT_NE(std::find(pool.begin(), pool.end(), n.text), pool.end()) << n.intentData;
    }
    // A new scene start replaces the whole calendar.
    rig.service->Schedule({"x", "y", "", "", "old", "default_channel", 0});
    // The clock still says 7:30, so the rebuilt calendar has 29 entries again; if "old" had
    // survived there would be 30.
    rig.control->Start();
    rig.RunFor(2.1);
    EXPECT_EQ(rig.Ids().size(), 29u);
    EXPECT_EQ(rig.Ids()[0], "d0-1");
}

TEST(Notifications, AnEmptyPoolLeavesItsRemindersOutAndTheRestGoes) {
    Rig rig(LocalEpoch(2026, 6, 10, 7, 30));
    // The pool is emptied after Rig has loaded the texts and before the 2 s are up, because texts
    // are drawn only when the calendar is made.
    rig.control->txt12h.clear();
    LogCapture log;
    rig.RunFor(2.1);
    EXPECT_EQ(rig.Ids().size(), 29u - 9u);  // the nine noon reminders
    EXPECT_TRUE(log.Contains("notifications: no text for d0-1, not scheduled"));
}

}  // namespace
}  // namespace sl
