// The lap race as a keyboard player meets it: the shipped scene on the real physics layer, the
// shipped key bindings, and a test-side driver that can only press and release the keys a
// keyboard has (W, S, A, D), reading the route as a player reads the road.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>

#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/transform.h"
#include "platform/input/input.h"
#include "platform/input/input_bindings.h"
#include "platform/physics/physics_system.h"
#include "race/car_engine.h"
#include "race/track_manager.h"
#include "race/ui_manager.h"
#include "race/waypoint_manager.h"
#include "scenes/race_scene.h"

namespace sl {
namespace {

constexpr float kFrame = 1.0f / 60;

struct KeyboardRace {
    Engine engine;
    RaceSceneObjects race;
    KeyboardRace() {
        engine.AddSystem<PhysicsSystem>();
        engine.AddSystem<InputBindings>(
            InputBindings::LoadFile(std::filesystem::path(SL_TEST_ASSETS) / "input.json"));
        Engine::BuildScope scope(engine);
        race = BuildRaceWorld(engine, SL_TEST_ASSETS, RaceSceneOptions{});
    }
    CarEngine& player() { return *race.cars.front().get(); }
    void Run(float seconds) {
        for (int i = 0; i < static_cast<int>(seconds / kFrame + 0.5f); ++i) engine.Frame(kFrame);
    }
};

// How a keyboard player drives: which point of the road to look at and how hard to trust the
// tyres. Everything it does goes through four keys.
struct Line {
    const char* what;
    float lookAheadM;       // steer at the road this far ahead ...
    float lookAheadPerMps;  // ... and this much further per m/s of speed
    float deadBandDegrees;  // the steering key goes down past this angle to the aim point
    float cornerAccel;      // m/s² of cornering the player dares
    float brakeDecel;       // m/s² the player counts on when braking for a corner
};

class KeyboardDriver {
  public:
    KeyboardDriver(const Line& line, const WaypointRoute& route) : line_(line), route_(route) {}

    // Sets the keys for the coming frame from what the player sees now.
    void Drive(InputState& input, const CarEngine& car, float progress) {
        const Transform& t = car.transform();
        const float v = car.GetCurrentMPS();  // m/s, forward
        const Vec3 aim =
            route_.GetRoutePosition(progress + line_.lookAheadM + line_.lookAheadPerMps * v);
        const Vec3 local = glm::inverse(t.Rotation()) * (aim - t.Position());
        const float angle = std::atan2(local.x, local.z) * kRad2Deg;
        Press(input, "d", angle > line_.deadBandDegrees);
        Press(input, "a", angle < -line_.deadBandDegrees);

        // The fastest speed from which every bend within sight can still be taken.
        float allowed = 1e9f;
        for (float d = 0; d <= 160; d += 4) {
            const float bend = std::sqrt(line_.cornerAccel * Radius(progress + d));
            allowed = std::min(allowed, std::sqrt(bend * bend + 2 * line_.brakeDecel * d));
        }
        Press(input, "s", v > allowed + 1.0f);
        Press(input, "w", v < allowed - 0.5f);
    }

  private:
    float Radius(float dist) const {
        const Vec3 a = route_.GetRoutePosition(dist - 6);
        const Vec3 b = route_.GetRoutePosition(dist);
        const Vec3 c = route_.GetRoutePosition(dist + 6);
        const float cross = std::abs((b.x - a.x) * (c.z - a.z) - (b.z - a.z) * (c.x - a.x));
        if (cross < 1e-4f) return 1e6f;
        return glm::length(b - a) * glm::length(c - b) * glm::length(c - a) / (2 * cross);
    }
    static void Press(InputState& input, const char* key, bool down) { input.SetKey(key, down); }

    Line line_;
    const WaypointRoute& route_;
};

struct RaceResult {
    int place = 0;                    // 0: the player did not finish
    float seconds = 0;                // game time when the player finished
    float longestOffRoadSeconds = 0;  // the longest spell off the road and its verge
};

// The whole-race helpers run only where the race tests below do (not under the sanitizer).
[[maybe_unused]] bool AComputerDriverFinished(const KeyboardRace& t) {
    for (size_t i = 1; i < t.race.trackers.size(); ++i)
        if (t.race.trackers[i]->CurrentLap() > t.race.ui->totalLaps) return true;
    return false;
}

// The computer drivers' own pace: the time the first of them finishes with the player's car
// parked on the grid, out of their way (they steer round it).
[[maybe_unused]] float ComputerDriversPace() {
    KeyboardRace t;
    for (int frame = 0; frame < 60 * 600 && !AComputerDriverFinished(t); ++frame)
        t.engine.Frame(kFrame);
    return static_cast<float>(t.engine.time().time);
}

[[maybe_unused]] RaceResult RaceWithKeyboard(const Line& line) {
    KeyboardRace t;
    const WaypointRoute& route = t.race.circuit->route();
    KeyboardDriver driver(line, route);
    std::vector<Vec3> samples;
    for (float d = 0; d < route.Length(); d += 2) samples.push_back(route.GetRoutePosition(d));
    RaceResult r;
    float offSince = -1;
    for (int frame = 0; frame < 60 * 600 && !t.race.ui->raceEnded; ++frame) {
        driver.Drive(t.engine.input(), t.player(), t.race.trackers.front()->_progressDistance);
        t.engine.Frame(kFrame);
        if (frame % 15) continue;
        const float now = static_cast<float>(t.engine.time().time);
        float off = 1e9f;
        for (const Vec3& s : samples)
            off = std::min(off, glm::length(s - t.player().transform().Position()));
        if (off > 8) {
            if (offSince < 0) offSince = now;
            r.longestOffRoadSeconds = std::max(r.longestOffRoadSeconds, now - offSince);
        } else {
            offSince = -1;
        }
    }
    r.place = t.race.ui->raceEnded ? t.race.ui->finishPosition : 0;
    r.seconds = static_cast<float>(t.engine.time().time);
    std::printf("%s: place %d after %.1f s, longest off the road %.1f s\n", line.what, r.place,
                r.seconds, r.longestOffRoadSeconds);
    return r;
}

TEST(RaceKeyboard, OneFrameTapOfTheCameraKeySwitchesTheCamera) {
    KeyboardRace t;
    t.engine.Frame(kFrame);
    t.race.ui->IniciaStartGird();  // as the grid camera does on arrival: the camera button shows
    t.engine.Frame(kFrame);
    ASSERT_EQ(t.race.ui->currentActiveCam, 0);
    // Down and up between two frames, as a quick tap at a low frame rate arrives.
    t.engine.input().SetKey("c", true);
    t.engine.input().SetKey("c", false);
    t.engine.Frame(kFrame);
    EXPECT_EQ(t.race.ui->currentActiveCam, 1);
    t.Run(0.5f);
    EXPECT_EQ(t.race.ui->currentActiveCam, 1);  // one tap, one change
}

// Nothing pressed: the player's car stays on its slot while the others drive round it.
TEST(RaceKeyboard, WithNoInputThePlayersCarStaysOnItsGridSlot) {
    KeyboardRace t;
    t.Run(1);
    const Vec3 slot = t.player().transform().Position();
    t.Run(70);  // the lights, then a minute of racing
    const Vec3 moved = t.player().transform().Position() - slot;
    EXPECT_LT(glm::length(moved), 3.0f);
    EXPECT_LT(glm::length(t.player().WorldVelocity()), 0.5f);
    for (size_t i = 1; i < t.race.trackers.size(); ++i)
        EXPECT_GT(t.race.trackers[i]->_progressDistance, 1000) << i;  // they went on racing
}

// A computer driver that ends up nose to tail behind the parked player backs off until it
// has room and drives round, without pushing it.
TEST(RaceKeyboard, ComputerDriverStuckBehindTheParkedPlayerBacksOffAndDrivesRound) {
    KeyboardRace t;
    CarEngine& keller = *t.race.cars[2].get();
    keller.transform().SetPosition(t.player().transform().Position() + Vec3(0.2f, 0.02f, -4.5f));
    t.engine.Frame(kFrame);
    const Vec3 slot = t.player().transform().Position();
    t.Run(30);
    EXPECT_LT(glm::length(t.player().transform().Position() - slot), 0.5f);
    EXPECT_GT(t.race.trackers[2]->_progressDistance, 200);
}

#if !defined(__SANITIZE_ADDRESS__)  // whole races of four cars are slow under the sanitizer
// A good line on the keyboard (firm braking points, confident cornering, steering keys tapped
// as soon as the car drifts off the line) wins on pace: it finishes before the computer drivers
// would on an empty road, not only by holding them up. A sloppy line (braking early and hard,
// steering late and in big corrections) is beaten.
TEST(RaceKeyboard, AGoodLineWinsAndASloppyOneLoses) {
    const float computerPace = ComputerDriversPace();
    std::printf("computer drivers: first home after %.1f s\n", computerPace);
    const RaceResult good = RaceWithKeyboard({"good line", 6, 0.45f, 0.8f, 9.0f, 6.0f});
    EXPECT_EQ(good.place, 1);
    EXPECT_LT(good.seconds, computerPace);
    EXPECT_LT(good.longestOffRoadSeconds, 1.0f);
    const RaceResult sloppy = RaceWithKeyboard({"sloppy line", 3, 0.1f, 4.0f, 3.5f, 3.0f});
    EXPECT_GT(sloppy.place, 1);
}
#endif

}  // namespace
}  // namespace sl
