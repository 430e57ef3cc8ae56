// The challenge content: the bundled files load and hold what the game needs, and broken
// files are refused with the file and the field named. Also the lifecycle's transition guard
// and the guide's texts.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

#include <nlohmann/json.hpp>

#include "challenges/challenge_content.h"
#include "challenges/challenge_family.h"
#include "challenges/challenge_state.h"
#include "platform/core/engine.h"
#include "platform/core/resources.h"
#include "platform/json/json.h"
#include "ui/boss_ctrl.h"

namespace sl {
namespace {

// Loads the challenge files from the test assets and holds them to the rules that the courses and
// the reader must keep. The content tests share one loader: it builds a short-lived engine, and
// the shared pointer it returns keeps the content alive after that engine is gone. One group of
// tests walks the loaded levels, comparing payouts, lengths and geometry, partly against the world
// file. Another feeds small JSON texts straight to the reader and inspects the error text. The
// rest look up registered templates, a table of state changes and the guide's strings.
std::shared_ptr<const ChallengeContent> Bundled() {
    Engine engine(EngineOptions{SL_TEST_ASSETS, 1});
    return LoadChallengeContent(engine);
}

// Walks the levels from 0 up and compares each with the one below, so a single level out of line
// is reported with its family, number and level.
TEST(ChallengeContentTest, EveryTimeTrialAndParkourHasFiveLevelsThatGrowHarderAndPayMore) {
    auto c = Bundled();
    struct Family {
        const char* type;
        // How many challenges the family has; they are numbered from 0, so 7 means "0" to "6".
        int numbers;
    } families[] = {{"TimeTrial", 7}, {"Parkour", 5}};
    for (const Family& f : families)
        for (int n = 0; n < f.numbers; ++n) {
            const std::string no = std::to_string(n);
            for (int level = 0; level <= 4; ++level) {
                auto s = c->Find(f.type, no, level);
                // Fatal on purpose: the lines below dereference s, so a missing level must end the
                // test here.
                ASSERT_TRUE(s) << f.type << " " << no << " level " << level;
                EXPECT_GT(s->winCash, s->loseCash);
                EXPECT_FALSE(s->course.checkpoints.empty());
                // Level 0 has no level below it to compare with.
                if (level == 0) continue;
                auto prev = c->Find(f.type, no, level - 1);
                EXPECT_GT(s->winCash, prev->winCash) << f.type << no << " " << level;
                EXPECT_GE(s->loseCash, prev->loseCash);
                // Length is measured in checkpoints passed, not checkpoints placed. A lap count of
                // 0 still means one pass, hence the max: 5 checkpoints with lap 0 count as 5, and
                // with lap 2 as 10.
                const size_t laps = size_t(std::max(1, s->lap)),
                             prevLaps = size_t(std::max(1, prev->lap));
                EXPECT_GE(s->course.checkpoints.size() * laps,
                          prev->course.checkpoints.size() * prevLaps);
                // The time limit must strictly rise from level to level, whereas the number of
                // checkpoints passed may stay equal.
                if (std::string(f.type) == "TimeTrial") {
                    EXPECT_GT(s->time, prev->time);
                }
            }
        }
}

TEST(ChallengeContentTest, TimeTrialCheckpointsLieOnTheCitysStreets) {
    // Street centre lines of the city grid (assets/world/world.json): origin -1100/-500,
    // blocks of 110 with streets of 20.
    auto onStreet = [](float v, float origin) {
        // The first street's centre lies half its width, 10, past the origin, and centres repeat
        // every 110 + 20 = 130. For x with origin -1100 the centres are -1090, -960 and so on:
        // -960 gives 130, remainder 0.
        const float r = std::fmod(v - (origin + 10), 130.0f);
        // A coordinate a hair below a centre line leaves a remainder near 130 instead of near 0,
        // so both ends count as a hit.
        return std::fabs(r) < 0.01f || std::fabs(r - 130) < 0.01f;
    };
    auto c = Bundled();
    // The map is read directly here, so the key has to be the lower-case form; at() throws if it
    // is absent.
    for (const auto& [no, levels] : c->starters.at("timetrial"))
        for (const auto& s : levels) {
            for (const Vec3& p : s->course.checkpoints)
                EXPECT_TRUE(onStreet(p.x, -1100) && onStreet(p.z, -500)) << s->source;
            // Consecutive checkpoints share a street: every leg runs straight down one.
            for (size_t i = 1; i < s->course.checkpoints.size(); ++i) {
                const Vec3 a = s->course.checkpoints[i - 1], b = s->course.checkpoints[i];
                // Exact comparison, with no tolerance: the two checkpoints must carry the very
                // same x or the very same z.
                EXPECT_TRUE(a.x == b.x || a.z == b.z) << s->source << " leg " << i;
            }
        }
}

TEST(ChallengeContentTest, TimeTrialLegsKeepClearOfTheWorldsRampsAndBarrels) {
    // A leg down a street with a ramp or a barrel on it ends the run against the ramp's lip or
    // in the blast: the routes go round them.
    const Json world = LoadJsonFile(std::filesystem::path(SL_TEST_ASSETS) / "world" / "world.json");
    // Points on the ground plane: a Vec2's y holds the world z.
    std::vector<Vec2> obstacles;
    for (const Json& r : world.at("ramps")) {
        const float x = r.at("position")[0], z = r.at("position")[2];
        // The file gives yaw in degrees, and a ramp without one counts as yaw 0.
        const float yaw = r.value("yaw", 0.0f) * 0.0174533f, len = r.at("length");
        obstacles.push_back({x, z});
        // A ramp is entered as two points, its position and the end one length away along its yaw.
        // Yaw 0 points to +z; a ramp of length 10 at yaw 90 ends at (x + 10, z).
        obstacles.push_back({x + std::sin(yaw) * len, z + std::cos(yaw) * len});
    }
    for (const Json& t : world.at("tnt"))
        obstacles.push_back({t.at("position")[0], t.at("position")[2]});
    auto c = Bundled();
    for (const auto& [no, levels] : c->starters.at("timetrial"))
        for (const auto& s : levels) {
            const auto& cps = s->course.checkpoints;
            std::vector<std::pair<Vec3, Vec3>> legs;
            // The drive from the start to the first checkpoint is a leg too. front() needs a
            // non-empty list, which the reader ensures by refusing time trials with fewer than 2
            // checkpoints.
            legs.push_back({s->course.start.position, cps.front()});
            for (size_t i = 1; i < cps.size(); ++i) legs.push_back({cps[i - 1], cps[i]});
            // On a lap course the car also drives from the last checkpoint back to the first.
            if (s->lap > 0) legs.push_back({cps.back(), cps.front()});
            for (const auto& [a, b] : legs)
                for (const Vec2& o : obstacles) {
                    // Equal z means the leg runs along x; any other leg is measured as running
                    // along z.
                    const bool alongX = std::fabs(a.z - b.z) < 0.01f;
                    const float across = alongX ? std::fabs(o.y - a.z) : std::fabs(o.x - a.x);
                    const float lo = alongX ? std::min(a.x, b.x) : std::min(a.z, b.z);
                    const float hi = alongX ? std::max(a.x, b.x) : std::max(a.z, b.z);
                    const float along = alongX ? o.x : o.y;
                    // An obstacle blocks a leg when it is under 12 from its line and strictly
                    // between its ends. For a leg from (-1090, -490) to (-960, -490), one at
                    // (-1000, -480) is 10 across and fails; one at x = -960 is level with the end
                    // and passes.
                    EXPECT_FALSE(across < 12 && along > lo && along < hi)
                        << s->source << ": the leg to (" << b.x << ", " << b.z << ") runs over ("
                        << o.x << ", " << o.y << ")";
                }
        }
}

TEST(ChallengeContentTest, BrokenFilesNameTheFileAndTheField) {
    const std::string good =
        R"({"type":"TimeTrial","starters":[{"no":"0","name":"A","position":[0,0,0],
        "levels":[{"winCash":10,"time":30,"course":{"start":{"position":[0,0,0]},
        "checkpoints":[[0,0,0],[1,0,0]]}}]}]})";
    struct Case {
        std::string text, wanted;
    } cases[] = {
        {R"({"type":"Racing","starters":[]})", "type: no challenge family \"Racing\""},
        {R"({"type":"timetrial","starters":[{"no":"0","name":"A","position":[0,0,0],"levels":[{"winCash":10,"time":30,"tiem":3,"course":{"start":{"position":[0,0,0]},"checkpoints":[[0,0,0],[1,0,0]]}}]}]})",
         "levels[0].tiem: unknown field"},
        {R"({"type":"TimeTrial","starters":[{"no":"0","name":"A","position":[0,0,0],"levels":[{"time":30}]}]})",
         "winCash"},
        {R"({"type":"TimeTrial","starters":[{"no":"0","name":"A","position":[0,0,0],"levels":[{"winCash":10,"time":30,"course":{"start":{"position":[0,0,0]},"checkpoints":[[0,0,0]]}}]}]})",
         "checkpoints: a time trial needs at least 2 checkpoints"},
        {R"({"type":"TimeTrial","starters":[{"no":"0","name":"A","position":[0,0,0],"levels":[{"winCash":10,"course":{"start":{"position":[0,0,0]},"checkpoints":[[0,0,0],[1,0,0]]}}]}]})",
         "a time trial needs a time"},
        {R"({"type":"TimeTrial","starters":[{"no":"x1","name":"A","position":[0,0,0],"levels":[]}]})",
         "starters[0].no: expected a number"},
        {R"({"type":"TimeTrial","starters":[{"no":"0","name":"A","position":[0,0,0],"levels":[{"winCash":-5}]}]})",
         "winCash"},
        {R"({"type":"Parkour","starters":[{"no":"0","name":"A","position":[0,0,0],"levels":[{"winCash":10,"course":{"start":{"position":[0,0,0]},"checkpoints":[[0,0,0]],"pieces":[{"kind":"ramp","position":[0,0,0],"size":[1,1,1]}]}}]}]})",
         "needs a fall zone"},
        {R"({"type":"Parkour","starters":[{"no":"0","name":"A","position":[0,0,0],"levels":[{"winCash":10,"course":{"start":{"position":[0,0,0]},"checkpoints":[[0,0,0]],"pieces":[{"kind":"loop","position":[0,0,0],"size":[1,1,1]}],"fallZones":[{"position":[0,0,0],"size":[1,1,1]}]}}]}]})",
         "pieces[0].kind"},
    };
    {
        ChallengeContent c;
        // The unbroken text must load first; otherwise the refusals below could stem from the
        // shared layout rather than from the field each case breaks.
        EXPECT_NO_THROW(ReadChallengeFile(JsonReader(ParseJson(good, "t.json"), "t.json"), c));
        EXPECT_EQ(c.Count(), 1u);
    }
    // The second case spells its type in lower case yet expects the complaint about "tiem", so
    // that spelling has to get past the family check.
    for (const Case& k : cases) {
        // A new content for each case, so nothing read before a failure reaches the next one.
        ChallengeContent c;
        try {
            ReadChallengeFile(JsonReader(ParseJson(k.text, "broken.json"), "broken.json"), c);
            // Reached only if the reader threw nothing. The failure is not fatal, so the remaining
            // cases still run.
            ADD_FAILURE() << "accepted: " << k.text;
        } catch (const JsonError& e) {
            const std::string what = e.what();
            EXPECT_NE(what.find("broken.json"), std::string::npos) << what;
            EXPECT_NE(what.find(k.wanted), std::string::npos) << what;
        }
    }
    // A starter number given twice.
    const std::string one =
        good.substr(good.find("[{") + 1, good.rfind("]}") - good.find("[{") - 1);
    // The text cut out above is the bare starter object, from its opening brace to just before the
    // bracket that closes the list. Pasted in twice, it gives two starters numbered "0" in one
    // file.
    ChallengeContent twice;
    try {
        ReadChallengeFile(
            JsonReader(ParseJson(R"({"type":"TimeTrial","starters":[)" + one + "," + one + "]}",
                                 "broken.json"),
                       "broken.json"),
            twice);
        ADD_FAILURE() << "a starter given twice was accepted";
    } catch (const JsonError& e) {
        EXPECT_NE(std::string(e.what()).find("given twice"), std::string::npos) << e.what();
    }
}

TEST(ChallengeContentTest, StarterAndCourseResourcesAreFoundWhicheverWayThePathIsSpelt) {
    Engine engine(EngineOptions{SL_TEST_ASSETS, 1});
    // Registration has to come before the loads: it is what makes these paths known to the
    // engine's resources.
    RegisterChallengeTemplates(engine, LoadChallengeContent(engine));
    Resources& r = engine.resources();
    EXPECT_TRUE(r.load<Template>("Events/EventStarters/0/TimeTrial/3"));
    // The letter case differs from the line above in both the folder and the type, and must not
    // matter.
    EXPECT_TRUE(r.load<Template>("Events/Eventstarters/2/Timetrial/3"));
    EXPECT_TRUE(r.load<Template>("Events/Eventstarters/4/Parkour/4"));
    // Only the first number differs from the path above, 5 instead of 4. A path with no template
    // gives a null result, not an exception.
    EXPECT_FALSE(r.load<Template>("Events/Eventstarters/5/Parkour/4"));
    // The second path form has a plural folder and joins the number to the type; 6 is the last of
    // the seven time trials.
    EXPECT_TRUE(r.load<Template>("Events/1/TimeTrials/6_TimeTrial"));
    EXPECT_TRUE(r.load<Template>("Events/3/Parkours/2_Parkour"));
}

// The table pins both directions: a win or loss can only follow a running challenge, and a result
// cannot be swapped for the other, while a lost challenge may start again and starting may be
// entered twice.
TEST(ChallengeStateTest, TheGuardRefusesWhatCannotHappenNow) {
    using S = ChallengeState;
    struct Case {
        S from, to;
        bool allowed;
    } cases[] = {
        {S::freeRoam, S::offerSliding, true},
        {S::freeRoam, S::running, false},
        {S::freeRoam, S::won, false},
        {S::offerSliding, S::starting, true},
        {S::offered, S::offerSliding, false},
        {S::offered, S::starting, true},
        {S::starting, S::starting, true},
        {S::starting, S::won, false},
        {S::running, S::won, true},
        {S::running, S::lost, true},
        {S::won, S::lost, false},
        {S::lost, S::won, false},
        {S::lost, S::starting, true},
        {S::won, S::freeRoam, true},
        {S::speedCamera, S::offerSliding, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ChallengeTransitionAllowed(c.from, c.to), c.allowed)
            << ChallengeStateName(c.from) << " -> " << ChallengeStateName(c.to);
    ChallengeStateMachine m;
    // A refused Enter returns false and must leave the state as it was, here the freeRoam a new
    // machine begins in.
    EXPECT_FALSE(m.Enter(S::won, "a win"));
    EXPECT_TRUE(m.Is(S::freeRoam));
}

TEST(BossCtrlTest, TheGuidesTexts) {
    EXPECT_STREQ(BossCtrl::TalkText(BossStart::firstOpen),
                 "Go around the city, find mission and complete it.");
    // The first opening has a talk text but no banner, and the missing one is null, not an empty
    // string, so a caller has to check before using it.
    EXPECT_EQ(BossCtrl::BannerText(BossStart::firstOpen), nullptr);
    EXPECT_STREQ(BossCtrl::BannerText(BossStart::firstParkua), "PARKOUR CHALLENGE");
    EXPECT_STREQ(BossCtrl::TalkText(BossStart::firstParkua), "Overcome all obstacles.");
    EXPECT_STREQ(BossCtrl::BannerText(BossStart::firtsTime), "TIME TRIAL");
    EXPECT_STREQ(BossCtrl::TalkText(BossStart::firtsTime),
                 "Go through the checkpoints in the shortest time.");
    EXPECT_STREQ(BossCtrl::BannerText(BossStart::firstDrift), "DRIFT-X");
    EXPECT_STREQ(BossCtrl::TalkText(BossStart::firstDrift), "Drift through the checkpoint.");
    // A value with no text of its own gives null as well.
    EXPECT_EQ(BossCtrl::TalkText(BossStart(7)), nullptr);
}

}  // namespace
}  // namespace sl
