// Game state: key scheme, money paths and the progression rules.
#include <gtest/gtest.h>

#include <string>

#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/store/pref_text_forms.h"
#include "platform/store/preference_store.h"
#include "state/singleton_abstract.h"
#include "state/the_manager.h"

namespace sl {
namespace {

class StateTest : public ::testing::Test {
  protected:
    StateTest() {
        TheManager::ResetForTests();
        engine.SetPrefs(PreferenceStore::InMemory());
    }
    ~StateTest() override { TheManager::ResetForTests(); }
    PreferenceStore& prefs() { return engine.prefs(); }
    Engine engine;
};

TEST_F(StateTest, PlayerScopedKeysAreTheirSuffixWithAnEmptyName) {
    TheManager::currentPlayerName = "";
    prefs().setInt(TheManager::PlayerKey("Cash"), 321);
    EXPECT_EQ(prefs().getInt("Cash"), 321);
    prefs().setInt("Diamond", 7);
    EXPECT_EQ(prefs().getInt(TheManager::PlayerKey("Diamond")), 7);
    EXPECT_EQ(TheManager::CarKey("130", "CurrentEngineLevel"), "130CurrentEngineLevel");
}

TEST_F(StateTest, UnwrittenValuesReadAsTheirDefaults) {
    Color c = prefs().getColor("130CurrentBodyColor");
    EXPECT_EQ(c.r, 0);
    EXPECT_EQ(c.a, 0);
    EXPECT_EQ(prefs().getInt("Cash"), 0);
    // A string list whose length bytes promise more than its text holds is read as empty,
    // never past the end of the text.
    const uint8_t header[] = {3, 10, 2};
    prefs().setString("MyCarsID", pref_text::EncodeBase64(header) + "|abc");
    EXPECT_TRUE(prefs().getStringArray("MyCarsID").empty());
}

TEST_F(StateTest, SaveMoneyWritesMemoryOverDirectStoreWrites) {
    // The store-level behaviour the game keeps: GetMoney picks up a direct write, a SaveMoney
    // before it replaces the written amount with the balance in memory.
    prefs().setInt("Cash", 1000);
    TheManager::GetMoney();
    prefs().setInt("Cash", 1500);
    TheManager::GetMoney();
    EXPECT_EQ(TheManager::cash, 1500);
    prefs().setInt("Cash", 2000);
    TheManager::SaveMoney();
    EXPECT_EQ(prefs().getInt("Cash"), 1500);
}

TEST_F(StateTest, AddMoneyMovesMemoryAndStoreTogether) {
    prefs().setInt("Cash", 500);
    prefs().setInt("Diamond", 20);
    // Not loaded yet in this process: the saved balance is the starting point, not 0.
    TheManager::AddCash(250);
    EXPECT_EQ(TheManager::cash, 750);
    EXPECT_EQ(prefs().getInt("Cash"), 750);
    TheManager::AddDiamond(-5);
    EXPECT_EQ(TheManager::diamond, 15);
    // A later save neither loses the reward nor brings back the spent diamonds.
    TheManager::SaveMoney();
    EXPECT_EQ(prefs().getInt("Cash"), 750);
    EXPECT_EQ(prefs().getInt("Diamond"), 15);
}

TEST_F(StateTest, LeaguesFollowCups) {
    struct Case {
        int cups;
        const char* league;
        int level;
    };
    const Case cases[] = {{-3, "UNRANKED", 0},   {0, "UNRANKED", 0},     {4, "UNRANKED", 0},
                          {5, "NOVICE", 1},      {230, "COMPETITOR", 3}, {4499, "SUPERIOR", 7},
                          {7899, "CHAMPION", 9}, {7900, "LEGEND", 10},   {1000000, "LEGEND", 10}};
    for (const Case& c : cases) {
        std::string league = TheManager::currentLeague(c.cups);
        EXPECT_EQ(league, c.league) << c.cups;
        EXPECT_EQ(TheManager::currentEventLevel(league), c.level) << c.cups;
    }
    LogCapture log;
    EXPECT_EQ(TheManager::currentEventLevel("BRONZE"), 0);
    EXPECT_TRUE(log.Contains("BRONZE"));
}

TEST_F(StateTest, BetFollowsStoredCups) {
    struct Case {
        int cups, bet;
    };
    const Case cases[] = {{0, 100}, {5, 100}, {50, 200}, {230, 500}, {2000, 2000}, {7900, 10000}};
    for (const Case& c : cases) {
        prefs().setInt("Cup", c.cups);
        EXPECT_EQ(TheManager::desiredCashBet(), c.bet) << c.cups;
    }
}

TEST_F(StateTest, PartAndPaintPrices) {
    TheManager::currentCarLevel = 3;
    EXPECT_EQ(TheManager::partPrice(150), 5400);
    EXPECT_EQ(TheManager::paintPrice(150), 450);
    TheManager::currentCarLevel = 0;
    EXPECT_EQ(TheManager::partPrice(1), 0);
    TheManager::currentCarLevel = 10;
    EXPECT_EQ(TheManager::paintPrice(300), 3000);
    // The product passes through single precision: above 2^24 it is no longer exact.
    TheManager::currentCarLevel = 1;
    EXPECT_EQ(TheManager::paintPrice(16777217), 16777216);
}

TEST_F(StateTest, LevelPointsRoundHalfToEven) {
    TheManager::currentCarID = "130";
    prefs().setFloat("130CurrentCarPointMultiplier", 1.5f);
    EXPECT_FLOAT_EQ(TheManager::currentLevelPointMultiplier(), 1.5f);  // no attraction stored
    TheManager::AddLevelPoints(5);                                     // 7.5 -> 8
    EXPECT_EQ(prefs().getInt("LevelPoint"), 8);
    TheManager::AddLevelPoints(3);  // 4.5 -> 4
    EXPECT_EQ(prefs().getInt("LevelPoint"), 12);
    prefs().setFloat("130CurrentCarAttraction", 50);
    TheManager::AddLevelPoints(2);  // 1.5 * 1.5 * 2 = 4.5 -> 4
    EXPECT_EQ(prefs().getInt("LevelPoint"), 16);
}

class Registered : public SingletonAbstract<Registered> {
  public:
    int lateAwakes = 0;

  protected:
    void LateAwake() override { ++lateAwakes; }
    void LateStart() override {}
};

TEST_F(StateTest, SingletonRegistersTheFirstInstanceOnly) {
    Registered& first = engine.CreateObject("A").AddComponent<Registered>();
    Registered& second = engine.CreateObject("B").AddComponent<Registered>();
    EXPECT_EQ(Registered::Instance.get(), &first);
    EXPECT_EQ(first.lateAwakes, 1);
    EXPECT_EQ(second.lateAwakes, 0);
    engine.Destroy(second.gameObject());
    engine.Frame(1.0f / 60);
    EXPECT_EQ(Registered::Instance.get(), &first);
    engine.Destroy(first.gameObject());
    engine.Frame(1.0f / 60);
    EXPECT_FALSE(Registered::Instance);
}

}  // namespace
}  // namespace sl
