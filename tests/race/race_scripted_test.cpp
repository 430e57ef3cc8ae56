// A whole race on the shipped circuit, the cars' bodies replaced by a scripted model: wheels that
// roll without slip and a grip limit on cornering. It checks that the drivers, the trackers and
// the HUD work together over full laps, apart from the wheel colliders and rigid bodies.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/transform.h"
#include "platform/json/json.h"
#include "platform/ui/graphic.h"
#include "race/ai_control.h"
#include "race/car_engine.h"
#include "race/race_hud_text.h"
#include "race/race_scene_objects.h"
#include "race/track_manager.h"
#include "race/ui_manager.h"
#include "race/waypoint_manager.h"

namespace sl {
namespace {

// Moves a car as a point with a heading, in place of a rigid body: Write turns the wheel commands
// into a new speed and yaw rate and moves the transform, and Read reports that speed and yaw rate
// back as sensor values. The two values kept between calls are the whole motion state. The test
// gives one such body to each car before the first frame, then steps the engine and follows laps,
// excursions, the final camera and the player's place until four cars finish or 600 simulated
// seconds pass.
class ScriptedCarBody : public RaceCarPhysics {
  public:
    static constexpr float kRadius = 0.34f;     // m
    static constexpr float kWheelbase = 2.6f;   // m
    static constexpr float kMaxLateral = 9.0f;  // m/s², the tyres' cornering limit

    ScriptedCarBody(Transform& t, float massKg) : t_(t), mass_(massKg) {}
    // Nothing to configure: the model runs on its own constants and the mass given at
    // construction.
    void SetUp(const CarEngineModel&, RaceCarIo&) override {}
    void Read(RaceCarIo& io, Vec3& worldAngularVelocity) override {
        // Velocity is purely along the heading, so the car never reports a sideways slide.
        io.localVelocity = {0, 0, v_};
        io.mass = mass_;
        // Rolling without slip: speed over radius gives rad/s, and 60/2π turns it into rpm. At 10
        // m/s that is 29.4 rad/s, or about 281 rpm.
        for (WheelReading& w : io.wheels) w.rpm = v_ / kRadius * 60.0f / 6.2831853f;
        worldAngularVelocity = {0, yawRate_, 0};
    }
    void Write(RaceCarIo& io) override {
        // Each call advances the car by 0.02 s whatever the frame time, so speeds and distances
        // hold only if Write is called fifty times per simulated second.
        const float dt = 0.02f;
        float drive = 0, brake = 0;
        for (const WheelCommand& w : io.commands) {
            // Torque over radius is the force at the road, summed over the wheels.
            drive += w.motorTorque / kRadius;
            brake += std::max(w.brakeTorque, 0.0f) / kRadius;
        }
        v_ += (drive + io.localForce.z) / mass_ * dt;
        const float brakeDv = brake / mass_ * dt;
        // Brakes can stop the car but not push it backwards: with brakeDv 0.1, a speed of 3
        // becomes 2.9, -3 becomes -2.9, and 0.05 becomes 0.
        v_ = std::abs(v_) <= brakeDv ? 0 : v_ - (v_ > 0 ? brakeDv : -brakeDv);
        // The turn follows from wheelbase and the steering angle of wheel 0 alone. At 10 m/s and
        // 20 degrees it is about 1.4 rad/s, which the clamp below cuts to 9/10 = 0.9, so the car
        // runs wide.
        yawRate_ = v_ / kWheelbase * std::tan(io.commands[0].steerAngle * kDeg2Rad);  // rad/s
        // The guard keeps the division away from zero speed.
        if (std::abs(v_) > 0.5f)
            yawRate_ =
                std::clamp(yawRate_, -kMaxLateral / std::abs(v_), kMaxLateral / std::abs(v_));
        // Turned before it is moved, so the step goes along the new heading.
        t_.SetRotation(AngleAxis(yawRate_ * dt * kRad2Deg, kVecUp) * t_.Rotation());
        t_.SetPosition(t_.Position() + t_.Forward() * (v_ * dt));
    }

  private:
    Transform& t_;
    float mass_;
    float v_ = 0;        // m/s along the heading
    float yawRate_ = 0;  // rad/s
};

TEST(ScriptedRace, FourComputerDriversFinishTwoLapsOnTheCircuit) {
    const RaceCircuitData circuit = LoadRaceCircuit(SL_TEST_ASSETS);
    const std::vector<RaceCarData> cars = LoadRaceCars(SL_TEST_ASSETS);
    Engine e;
    RaceSceneObjects race;
    {
        Engine::BuildScope scope(e);
        race = BuildRaceObjects(
            e, circuit, cars,
            JsonReader::FromFile(std::string(SL_TEST_ASSETS) + "/race/race_hud.json"),
            RaceSceneOptions{.computerDrivesPlayer = true});
        // Bodies are matched to the content by index, so cars must list the same cars in the same
        // order as race.cars.
        for (size_t i = 0; i < race.cars.size(); ++i)
            race.cars[i]->physics =
                std::make_unique<ScriptedCarBody>(race.cars[i]->transform(), cars[i].massKg);
    }
    race.ui->totalLaps = 2;
    const WaypointRoute& route = race.circuit->route();
    std::vector<Vec3> samples;
    for (float d = 0; d < route.Length(); d += 2) samples.push_back(route.GetRoutePosition(d));
    auto offRoute = [&](const Vec3& p) {
        float best = 1e9f;
        for (const Vec3& s : samples) best = std::min(best, glm::length(s - p));
        return best;
    };
    const float allowed = circuit.roadWidth * 0.5f + 4;  // the road plus its run-off
    std::vector<float> offSince(4, -1), longestOff(4, 0);
    std::vector<int> finishOrder;
    int decidedPlace = 0;
    bool dollyArrived = false;
    const float dt = 1.0f / 60.0f;
    for (int frame = 0; frame < 60 * 600; ++frame) {
        e.Frame(dt);
        const float now = static_cast<float>(e.time().time);
        if (frame % 15 == 0) {
            for (size_t i = 0; i < 4; ++i) {
                if (offRoute(race.cars[i]->transform().Position()) > allowed) {
                    if (offSince[i] < 0) offSince[i] = now;
                    longestOff[i] = std::max(longestOff[i], now - offSince[i]);
                } else {
                    offSince[i] = -1;
                }
            }
        }
        for (int i = 0; i < 4; ++i) {
            const bool finished = race.trackers[i]->CurrentLap() > 2;
            if (finished &&
                std::find(finishOrder.begin(), finishOrder.end(), i) == finishOrder.end())
                finishOrder.push_back(i);
        }
        // Latched because the state is passing: by the end btoCams must be inactive again, so a
        // check after the loop would miss it.
        dollyArrived =
            dollyArrived || (race.ui->cameras[0]->activeSelf() && race.ui->btoCams->activeSelf());
        if (race.ui->raceEnded && decidedPlace == 0) decidedPlace = race.ui->finishPosition;
        if (decidedPlace) {
            // Goes on checking while the others finish, so a place that shifts after the player's
            // race is over fails here.
            EXPECT_EQ(race.ui->finishPosition, decidedPlace);
        }
        if (finishOrder.size() == 4) break;
    }
    EXPECT_EQ(finishOrder.size(), 4u) << "not every car completed both laps";
    for (size_t i = 0; i < 4; ++i)
        EXPECT_LT(longestOff[i], 5.0f) << race.cars[i]->gameObject().name();
    EXPECT_TRUE(race.ui->raceEnded);
    EXPECT_GE(decidedPlace, 1);
    EXPECT_LE(decidedPlace, 4);
    EXPECT_TRUE(dollyArrived);
    EXPECT_TRUE(race.ui->finalMenu->activeSelf());
    EXPECT_FALSE(race.ui->btoCams->activeSelf());
    EXPECT_EQ(race.ui->txtFinal->text, FinishText(decidedPlace));
    std::printf("race over at %.1f s; finish order", e.time().time);
    for (int i : finishOrder) std::printf(" %s", race.cars[i]->gameObject().name().c_str());
    std::printf("; player placed %d\n", decidedPlace);
}

}  // namespace
}  // namespace sl
