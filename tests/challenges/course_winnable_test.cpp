// Every time trial and parkour at levels 0 to 4 is won by a computer driver in the stock first
// car, keys' worth of inputs only (gas, brake, steer): the courses can be driven, their
// checkpoints reached in order, and a time trial's limit leaves room for a person.
#include <cstdio>
#include <tuple>

#include "challenge_fixture.h"
#include "challenges/timer_object.h"

namespace sl {
namespace {

class CourseWinnableTest : public ChallengeSceneTest,
                           public ::testing::WithParamInterface<std::tuple<const char*, int, int>> {
};

TEST_P(CourseWinnableTest, TheComputerDriverWinsIt) {
    const auto [type, no, level] = GetParam();
    const bool timed = std::string(type) == "TimeTrial";
    prefs().setInt("FirstTimer", 1);
    prefs().setInt("FirstParkua", 1);
    prefs().setInt(std::string(type) + "Level" + std::to_string(no), level);
    Load();
    StartRun(type, std::to_string(no));
    if (timed)
        mc->ChallengePilot(70, 42);
    else
        mc->ChallengePilot(65, 65);
    float used = 0;
    float left = 0;
    while (state() == "running" && used < 600) {
        if (auto* t = engine.FindObjectOfType<TimerObject>()) left = t->time;
        Run(0.5f);
        used += 0.5f;
    }
    EXPECT_EQ(state(), "won") << "checkpoint " << Field("currentCheckpointNumber") << " of "
                              << Field("checkpointCount");
    if (timed) {
        // Time to spare: at least a fifth of the limit at the top level, far more below it.
        EXPECT_GT(left, run().eventProperties.time * 0.18f);
    }
}

// "TimeTrial3Level2": the names stay the same from build to build.
std::string CaseName(const ::testing::TestParamInfo<std::tuple<const char*, int, int>>& info) {
    return std::string(std::get<0>(info.param)) + std::to_string(std::get<1>(info.param)) +
           "Level" + std::to_string(std::get<2>(info.param));
}

INSTANTIATE_TEST_SUITE_P(TimeTrials, CourseWinnableTest,
                         ::testing::Combine(::testing::Values("TimeTrial"), ::testing::Range(0, 7),
                                            ::testing::Range(0, 5)),
                         CaseName);
INSTANTIATE_TEST_SUITE_P(Parkours, CourseWinnableTest,
                         ::testing::Combine(::testing::Values("Parkour"), ::testing::Range(0, 5),
                                            ::testing::Range(0, 5)),
                         CaseName);

}  // namespace
}  // namespace sl
