// The whole race scene on the real physics layer: the shipped circuit's colliders, four cars on
// rigid bodies and wheel colliders, every car handed to a computer driver, over two laps.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "platform/audio/audio_source.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/transform.h"
#include "platform/physics/physics_system.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/particle_system.h"
#include "platform/ui/graphic.h"
#include "race/car_engine.h"
#include "race/race_hud_text.h"
#include "race/track_manager.h"
#include "race/ui_manager.h"
#include "race/waypoint_manager.h"
#include "scenes/race_scene.h"
#include "wheels/skid_effects.h"

namespace sl {
namespace {

// Two laps of four cars take a few seconds in a release build and many times that under
// AddressSanitizer, which the shorter race tests cover well enough; so this one runs without it.
#if defined(__SANITIZE_ADDRESS__)
#define SL_RACE_SLOW_UNDER_ASAN 1
#endif

// Builds the race world on an engine with the physics system added, then steps it frame by frame
// at 1/60 s and judges the cars by their transforms, trackers and the HUD. Each test constructs
// its own fixture, so no race state carries over between them. The tests cover the wait on the
// grid and the launch, the effects wired to the wheels, and a race run until four cars have
// finished or the time cap is reached. Time is simulated: sixty Frame calls make one second,
// however long they take to run.
struct RaceOnRealPhysics {
    // Declared before race, so it is constructed first and destroyed last; whatever race holds is
    // released while the engine still exists.
    Engine engine;
    RaceSceneObjects race;
    RaceOnRealPhysics() {
        engine.AddSystem<PhysicsSystem>();
        // The scope closes when the constructor returns, so the tests' first Frame runs after the
        // build has ended.
        Engine::BuildScope scope(engine);
        race =
            BuildRaceWorld(engine, SL_TEST_ASSETS, RaceSceneOptions{.computerDrivesPlayer = true});
    }
};

TEST(RaceOnRealPhysics, CarsRestOnTheGridUntilTheLightsRelease) {
    RaceOnRealPhysics t;
    std::vector<Vec3> start;
    for (int i = 0; i < 60; ++i) t.engine.Frame(1.0f / 60.0f);
    // Sampled after one second rather than at the build, so the cars' first settling on their
    // wheels does not count as movement against the 0.05 m limit.
    for (const auto& car : t.race.cars) start.push_back(car->transform().Position());
    for (int i = 0; i < 60 * 9; ++i) t.engine.Frame(1.0f / 60.0f);  // 10 s: the lights are still on
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_FALSE(t.race.cars[i]->_start);
        EXPECT_LT(glm::length(t.race.cars[i]->transform().Position() - start[i]), 0.05f) << i;
        // A dot product of 0.999 allows a lean of about 2.6 degrees.
        EXPECT_GT(glm::dot(t.race.cars[i]->transform().Up(), kVecUp), 0.999f) << i;
    }
    // Four more seconds bring the clock to 14 s, and the lights must release early enough in them
    // for each car to cover over 10 m.
    for (int i = 0; i < 60 * 4; ++i) t.engine.Frame(1.0f / 60.0f);
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_TRUE(t.race.cars[i]->_start);
        const Vec3 moved = t.race.cars[i]->transform().Position() - start[i];
        EXPECT_GT(moved.z, 10) << i;  // off the grid, up the start straight
        EXPECT_LT(std::abs(moved.x), 3) << i;
    }
}

TEST(RaceOnRealPhysics, EveryWheelOfEveryCarHasItsSmokeSoundAndMarks) {
    RaceOnRealPhysics t;
    std::vector<const Mesh*> meshes;
    for (const auto& car : t.race.cars) {
        for (const Ref<SkidEffects>& ref : {car->_wheelEffects_Fr, car->_wheelEffects_Fl,
                                            car->_wheelEffects_Rr, car->_wheelEffects_Rl}) {
            SkidEffects* fx = ref.get();
            ASSERT_NE(fx, nullptr) << car->gameObject().name();
            EXPECT_FALSE(fx->slipping());  // no smoke on the grid
            ASSERT_NE(fx->skidSound.get(), nullptr);
            EXPECT_TRUE(fx->skidSound->loop);
            ASSERT_NE(fx->skidMarks.get(), nullptr);
            meshes.push_back(fx->skidMarks->sharedMesh.get());
        }
    }
    // Sixteen marks of their own: one wheel's slide never draws under another.
    std::sort(meshes.begin(), meshes.end());
    // std::unique drops adjacent duplicates only, hence the sort above. Four cars with four wheels
    // give 16 pointers; two wheels sharing a mesh would leave 15.
    EXPECT_EQ(std::unique(meshes.begin(), meshes.end()) - meshes.begin(), 16);
}

#ifndef SL_RACE_SLOW_UNDER_ASAN
TEST(RaceOnRealPhysics, ComputerDriversFinishTwoLapsOnTheCircuit) {
    RaceOnRealPhysics t;
    RaceSceneObjects& race = t.race;
    race.ui->totalLaps = 2;
    const WaypointRoute& route = race.circuit->route();
    std::vector<Vec3> samples;
    // Points 2 m apart put the nearest one at most about 1 m along the road from the car, so the
    // measured distance is barely too long: 7 m to the side reads at most about 7.07 m.
    for (float d = 0; d < route.Length(); d += 2) samples.push_back(route.GetRoutePosition(d));
    auto offRoute = [&](const Vec3& p) {
        float best = 1e9f;
        for (const Vec3& s : samples) best = std::min(best, glm::length(s - p));
        return best;
    };
    const float roadHalf = 7;  // m, half the shipped road's width
    // offSince holds the time the current excursion began, with -1 meaning on the road; longestOff
    // keeps each car's longest single excursion, not their sum.
    std::vector<float> offSince(4, -1), longestOff(4, 0);
    std::vector<int> finishOrder;
    int decidedPlace = 0;
    const float dt = 1.0f / 60.0f;
    for (int frame = 0; frame < 60 * 420; ++frame) {
        t.engine.Frame(dt);
        const float now = static_cast<float>(t.engine.time().time);
        if (frame % 15 == 0) {
            for (size_t i = 0; i < 4; ++i) {
                if (offRoute(race.cars[i]->transform().Position()) > roadHalf + 1) {
                    if (offSince[i] < 0) offSince[i] = now;
                    // The first check off the road adds 0 s. Checks come every 15 frames, so a car
                    // seen off at 10.00, 10.25 and 10.50 s scores 0.5 s.
                    longestOff[i] = std::max(longestOff[i], now - offSince[i]);
                } else {
                    offSince[i] = -1;
                }
            }
        }
        for (int i = 0; i < 4; ++i) {
            // The lap count stays above 2 after the finish, so the search keeps a car from being
            // entered again on later frames. Cars finishing in the same frame are listed by index.
            if (race.trackers[i]->CurrentLap() > 2 &&
                std::find(finishOrder.begin(), finishOrder.end(), i) == finishOrder.end())
                finishOrder.push_back(i);
        }
        // Zero means undecided. The place is latched on the first frame the race has ended, then
        // compared on every later frame, so cars still finishing must not change it.
        if (race.ui->raceEnded && decidedPlace == 0) decidedPlace = race.ui->finishPosition;
        if (decidedPlace) {
            EXPECT_EQ(race.ui->finishPosition, decidedPlace);
        }
        if (frame % 600 == 0) {
            std::printf("t=%5.1f", now);
            for (size_t i = 0; i < 4; ++i)
                std::printf("  %s %.0f m %.0f", race.cars[i]->gameObject().name().c_str(),
                            race.trackers[i]->_progressDistance, race.cars[i]->GetCurrentKPH());
            std::printf("\n");
        }
        // Leaving comes last in the frame, so a place decided on the same frame as the fourth
        // finish is still recorded.
        if (finishOrder.size() == 4) break;
    }
    EXPECT_EQ(finishOrder.size(), 4u) << "not every car completed both laps";
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_LT(longestOff[i], 5.0f) << race.cars[i]->gameObject().name();
        EXPECT_GT(glm::dot(race.cars[i]->transform().Up(), kVecUp), 0.9f)
            << race.cars[i]->gameObject().name();
    }
    EXPECT_TRUE(race.ui->raceEnded);
    // Also fails if the race never ended, since decidedPlace is then still 0.
    EXPECT_GE(decidedPlace, 1);
    EXPECT_LE(decidedPlace, 4);
    EXPECT_EQ(race.ui->txtFinal->text, FinishText(decidedPlace));
    std::printf("race over at %.1f s; finish order", t.engine.time().time);
    for (int i : finishOrder) std::printf(" %s", race.cars[i]->gameObject().name().c_str());
    std::printf("; player placed %d\n", decidedPlace);
}
#endif

}  // namespace
}  // namespace sl
