#include <gtest/gtest.h>

#include <cstring>

#include "car_fixture.h"
#include "platform/physics/terrain_collider.h"
#include "platform/physics/wheel_solver.h"

namespace sl::test {
namespace {

using Wheels = PhysicsTest;

// A slope of `degrees` rising towards +z, with its surface through the origin.
GameObject& Slope(Engine& engine, float degrees) {
    auto& o = engine.CreateObject("Slope");
    Quat tilt = AngleAxis(-degrees, kVecRight);  // +z goes up
    o.transform().SetPositionAndRotation(tilt * Vec3(0, -0.5f, 0), tilt);
    o.AddComponent<BoxCollider>().SetSize({40, 1, 200});
    return o;
}

void ExpectAtTarget(const TestCar& car) {
    for (auto* w : car.wheels) {
        SCOPED_TRACE(w->gameObject().name());
        EXPECT_TRUE(w->isGrounded());
        EXPECT_NEAR(w->compression(), car.targetCompression, 0.05f * car.targetCompression);
    }
}

TEST_F(Wheels, ACarSettlesAtTheTargetWithinTwoSecondsAndDoesNotCreepOnTheFlat) {
    Ground(0);
    TestCar car = MakeCar(engine, {0, 0.25f, 0});
    Seconds(2);
    ExpectAtTarget(car);
    // The springs carry the body: the loads add up to its weight.
    float load = 0;
    for (auto* w : car.wheels) load += w->groundHit().force;
    EXPECT_NEAR(load, 1200 * 9.81f, 0.02f * 1200 * 9.81f);

    Vec3 start = car.body->transform().Position();
    Seconds(10);
    EXPECT_LT(glm::length(car.body->transform().Position() - start), 0.01f);
    ExpectAtTarget(car);
}

TEST(WheelsAlone, AParkedCarWithTheBrakeHeldHoldsOnATenDegreeSlope) {
    for (float heading : {0.0f, 180.0f, 90.0f}) {
        SCOPED_TRACE(heading);
        Engine e;
        auto& phys = e.AddSystem<PhysicsSystem>();
        (void)phys;
        Slope(e, 10);
        Quat tilt = AngleAxis(-10, kVecRight) * AngleAxis(heading, kVecUp);
        TestCar car = MakeCar(e, AngleAxis(-10, kVecRight) * Vec3(0, 0.16f, 0), tilt);
        car.Brake(3000);
        for (int i = 0; i < 100; ++i) e.Frame(0.02f);
        // The springs carry the body's weight across the slope: on average at the target. The
        // grip that holds the car acts below its centre of mass and shifts load downhill.
        float mean = 0;
        for (auto* w : car.wheels) {
            EXPECT_TRUE(w->isGrounded());
            EXPECT_NEAR(w->compression(), car.targetCompression, 0.1f * car.targetCompression);
            mean += w->compression() / 4;
        }
        EXPECT_NEAR(mean, car.targetCompression, 0.01f * car.targetCompression);
        Vec3 start = car.body->transform().Position();
        for (int i = 0; i < 500; ++i) e.Frame(0.02f);
        EXPECT_LT(glm::length(car.body->transform().Position() - start), 0.01f);
    }
}

TEST_F(Wheels, WithoutTheBrakeTheCarRollsDownTheSlope) {
    Slope(engine, 10);
    Quat tilt = AngleAxis(-10, kVecRight);
    TestCar car = MakeCar(engine, tilt * Vec3(0, 0.16f, 0), tilt);
    Seconds(3);
    EXPECT_LT(car.body->velocity().z, -1.0f);
    EXPECT_LT(car.RL().rpm(), -10.0f);  // rolling backwards
}

TEST_F(Wheels, MotorTorqueSpinsTheDrivenWheelsWithPositiveSlip) {
    Ground(0);
    TestCar car = MakeCar(engine, {0, 0.16f, 0});
    Seconds(1);
    car.Motor(2500);
    Step(5);
    for (WheelCollider* w : {&car.RL(), &car.RR()}) {
        EXPECT_GT(w->groundHit().forwardSlip, 0.05f);
        EXPECT_GT(w->rpm(), 0);
    }
    EXPECT_NEAR(car.FL().groundHit().forwardSlip, 0, 0.05f);
    Seconds(2);
    EXPECT_GT(car.body->velocity().z, 2.0f);
}

TEST_F(Wheels, FullBrakeAtSpeedGivesNegativeSlipDownToMinusOneWhenLocked) {
    Ground(0, {100, 1, 400});
    TestCar car = MakeCar(engine, {0, 0.16f, -150});
    Seconds(1);
    car.body->SetVelocity({0, 0, 20});
    Seconds(1);  // the wheels roll up to road speed
    EXPECT_NEAR(car.FL().rpm() * 6.2831853f / 60 * 0.35f, car.body->velocity().z, 0.5f);
    car.Brake(6000);
    Step(3);
    for (auto* w : car.wheels) {
        SCOPED_TRACE(w->gameObject().name());
        EXPECT_EQ(w->rpm(), 0);
        EXPECT_NEAR(w->groundHit().forwardSlip, -1, 1e-4f);
    }
    // A gentle brake slows the wheel below road speed without locking it.
    car.Brake(0);
    Seconds(1);
    car.Brake(300);
    Step(3);
    float s = car.RL().groundHit().forwardSlip;
    EXPECT_LT(s, 0);
    EXPECT_GT(s, -1);
}

TEST(WheelsAlone, ALockedWheelLetGoSpinsBackUpToRoadSpeedWithinAFewSteps) {
    // The anti-lock rule lets a locked wheel go (no brake, no motor) and waits for it to roll
    // again before it brakes again: the ground must spin it back up within a few steps, light
    // wheels and heavy ones (a car's wheels weigh about a fifteenth of it), after a hard lock
    // or a gentle one.
    struct Case {
        float wheelMassKg;
        float brakeNm;
    };
    for (Case c : {Case{80, 6000}, Case{20, 6000}, Case{80, 2500}}) {
        SCOPED_TRACE(testing::Message() << c.wheelMassKg << " kg, " << c.brakeNm << " N·m");
        Engine e;
        e.AddSystem<PhysicsSystem>();
        auto& g = e.CreateObject("Ground");
        g.transform().SetPosition({0, -0.5f, 0});
        g.AddComponent<BoxCollider>().SetSize({100, 1, 600});
        TestCar car = MakeCar(e, {0, 0.16f, -250});
        for (auto* w : car.wheels) w->SetMass(c.wheelMassKg);
        auto step = [&](int n) {
            for (int i = 0; i < n; ++i) e.Frame(e.time().fixedDeltaTime);
        };
        step(50);
        car.body->SetVelocity({0, 0, 17.5f});  // 63 km/h
        step(50);
        // Lock the fronts.
        car.FL().SetBrakeTorque(c.brakeNm);
        car.FR().SetBrakeTorque(c.brakeNm);
        int locked = 0;
        while (car.FL().rpm() != 0 && locked < 50) step(1), ++locked;
        ASSERT_LT(locked, 50);
        step(2);
        EXPECT_LT(car.FL().groundHit().forwardSlip, -0.3f);
        car.FL().SetBrakeTorque(0);
        car.FR().SetBrakeTorque(0);
        // The ground spins the wheel up as fast as its grip allows: about 0.2 s for the
        // heaviest wheel from a full lock at the curve's asymptote.
        step(12);
        for (auto* w : {&car.FL(), &car.FR()}) {
            SCOPED_TRACE(w->gameObject().name());
            float vLong = glm::dot(car.body->velocity(), w->groundHit().forwardDir);
            EXPECT_NEAR(w->groundHit().forwardSlip, 0, 0.1f);
            EXPECT_NEAR(w->angularVelocity() * w->radius(), vLong, 0.1f * vLong);
        }
    }
}

TEST(WheelsAlone, ASteadyTurnGivesSidewaysSlipWhoseSignFollowsTheTurn) {
    // Positive slip is a patch sliding right; in a right turn the tyres are pushed outwards
    // (left), so their slip is negative and their force points into the turn.
    for (float steer : {12.0f, -12.0f}) {
        SCOPED_TRACE(steer);
        Engine e;
        e.AddSystem<PhysicsSystem>();
        auto& g = e.CreateObject("Ground");
        g.transform().SetPosition({0, -0.5f, 0});
        g.AddComponent<BoxCollider>().SetSize({1000, 1, 1000});
        TestCar car = MakeCar(e, {0, 0.16f, 0});
        for (int i = 0; i < 50; ++i) e.Frame(0.02f);
        car.body->SetVelocity({0, 0, 8});
        car.Steer(steer);
        car.Motor(300);
        for (int i = 0; i < 150; ++i) e.Frame(0.02f);
        float yawRate = car.body->angularVelocity().y;  // +y turns right (z towards x)
        EXPECT_GT(yawRate * steer, 0);
        for (auto* w : car.wheels) {
            SCOPED_TRACE(w->gameObject().name());
            WheelHit hit;
            ASSERT_TRUE(w->GetGroundHit(hit));
            EXPECT_LT(hit.sidewaysSlip * steer, 0);
        }
    }
}

TEST(WheelsAlone, TheSameInputsGiveBitIdenticalPosesAfterTenThousandSteps) {
    auto run = [](float gas) {
        Engine e;
        auto& phys = e.AddSystem<PhysicsSystem>();
        auto& g = e.CreateObject("Ground");
        g.transform().SetPosition({0, -0.5f, 0});
        g.AddComponent<BoxCollider>().SetSize({2000, 1, 2000});
        auto& bump = e.CreateObject("Bump");
        bump.transform().SetPosition({0, -0.3f, 30});
        bump.AddComponent<BoxCollider>().SetSize({10, 0.5f, 2});
        TestCar car = MakeCar(e, {0, 0.16f, 0});
        for (int i = 0; i < 10000; ++i) {
            // Drive a changing circuit: gas, steer both ways, brake now and then.
            float t = float(i) * 0.02f;
            car.Motor(gas * (std::sin(t * 0.3f) > -0.5f ? 1.0f : 0.0f));
            car.Steer(20 * std::sin(t * 0.5f));
            car.Brake(std::fmod(t, 17.0f) < 1.0f ? 2000.0f : 0.0f);
            e.Frame(0.02f);
        }
        struct Pose {
            Vec3 p;
            Quat q;
            Vec3 v;
            float rpm;
        } pose{car.body->transform().Position(), car.body->transform().Rotation(),
               car.body->velocity(), car.RL().rpm()};
        EXPECT_EQ(phys.StepCount(), 10000);
        return std::make_pair(pose, phys.StateHashHex());
    };
    auto a = run(800);
    auto b = run(800);
    EXPECT_EQ(std::memcmp(&a.first, &b.first, sizeof a.first), 0);
    EXPECT_EQ(a.second, b.second);
    auto c = run(801);
    EXPECT_NE(a.second, c.second);
}

TEST(WheelsAlone, RaisingTheForcePointTowardsTheCentreOfMassLessensTheDiveUnderBraking) {
    auto maxDive = [](float appPoint) {
        Engine e;
        e.AddSystem<PhysicsSystem>();
        auto& g = e.CreateObject("Ground");
        g.transform().SetPosition({0, -0.5f, 0});
        g.AddComponent<BoxCollider>().SetSize({50, 1, 400});
        TestCar car = MakeCar(e, {0, 0.16f, -150});
        for (auto* w : car.wheels) w->SetForceAppPointDistance(appPoint);
        for (int i = 0; i < 50; ++i) e.Frame(0.02f);
        car.body->SetVelocity({0, 0, 15});
        for (int i = 0; i < 50; ++i) e.Frame(0.02f);
        car.Brake(2500);
        float dive = 0;
        for (int i = 0; i < 60; ++i) {
            e.Frame(0.02f);
            Vec3 nose = car.body->transform().Forward();
            dive = std::max(dive, -nose.y);
        }
        return dive;
    };
    float atGround = maxDive(0), atCentre = maxDive(0.5f);
    EXPECT_GT(atGround, 0.005f);
    EXPECT_LT(atCentre, atGround * 0.5f);
}

TEST_F(Wheels, AnAirborneWheelReportsNothingAndSpinsOnlyFromItsMotor) {
    TestCar car = MakeCar(engine, {0, 50, 0});
    car.Motor(100);
    Step(10);
    for (auto* w : car.wheels) {
        WheelHit hit;
        EXPECT_FALSE(w->GetGroundHit(hit));
        EXPECT_EQ(hit.force, 0);
        EXPECT_EQ(hit.normal, Vec3(0));
        EXPECT_EQ(w->compression(), 0);
    }
    EXPECT_GT(car.RL().rpm(), 0);
    EXPECT_EQ(car.FL().rpm(), 0);
    // Drawn fully extended below the mount.
    Vec3 pos;
    Quat rot;
    car.FL().GetWorldPose(pos, rot);
    Vec3 mount = car.body->transform().TransformPoint({-0.8f, 0.3f, 1.3f});
    EXPECT_NEAR(glm::length(pos - (mount - Vec3(0, 0.2f, 0))), 0, 1e-3f);
}

TEST_F(Wheels, TheWorldPoseFollowsSteerAndSpin) {
    Ground(0);
    TestCar car = MakeCar(engine, {0, 0.16f, 0});
    Seconds(1);
    car.Steer(30);
    Step();
    Vec3 pos;
    Quat rot;
    car.FL().GetWorldPose(pos, rot);
    Vec3 axle = rot * kVecRight;
    // Steered 30° right: the axle turned 30° about up, whatever the spin.
    EXPECT_NEAR(axle.z, -std::sin(30 * kDeg2Rad), 1e-3f);
    // The centre sits one radius above the ground.
    EXPECT_NEAR(pos.y, 0.35f, 0.01f);
}

TEST_F(Wheels, SprungMassWeightsPutTheirCentreOnTheCentreOfMass) {
    struct Case {
        std::vector<float> x, z;
        float cx, cz;
    };
    const Case cases[] = {
        {{-0.8f, 0.8f, -0.8f, 0.8f}, {1.3f, 1.3f, -1.3f, -1.3f}, 0, 0.1f},
        {{-0.8f, 0.8f, -0.8f, 0.8f}, {1.3f, 1.3f, -1.5f, -1.5f}, 0.2f, -0.3f},
        {{0, 0}, {1, -1}, 0, 0.5f},                              // a line: balance along it only
        {{-1, 1, -1, 1, -1, 1}, {2, 2, 0, 0, -2, -2}, 0, 0.4f},  // six wheels
    };
    for (const Case& c : cases) {
        int n = int(c.x.size());
        std::vector<float> xs(c.x), zs(c.z), w(size_t(n), 0.0f);
        for (int i = 0; i < n; ++i) xs[size_t(i)] -= c.cx, zs[size_t(i)] -= c.cz;
        ShareByCentre(xs.data(), zs.data(), n, w.data());
        float sum = 0, mx = 0, mz = 0;
        for (int i = 0; i < n; ++i) {
            EXPECT_GE(w[size_t(i)], 0);
            sum += w[size_t(i)];
            mx += w[size_t(i)] * c.x[size_t(i)];
            mz += w[size_t(i)] * c.z[size_t(i)];
        }
        EXPECT_NEAR(sum, 1, 1e-5f);
        EXPECT_NEAR(mx, c.cx, 1e-4f);
        EXPECT_NEAR(mz, c.cz, 1e-4f);
    }
}

TEST_F(Wheels, FrictionCurvesRiseToTheExtremumFallToTheAsymptoteAndStayThere) {
    WheelFrictionCurve c{0.4f, 1.0f, 0.8f, 0.5f, 1.0f};
    EXPECT_EQ(c.Evaluate(0), 0);
    EXPECT_NEAR(c.Evaluate(0.4f), 1.0f, 1e-6f);
    EXPECT_NEAR(c.Evaluate(-0.4f), 1.0f, 1e-6f);
    EXPECT_NEAR(c.Evaluate(0.8f), 0.5f, 1e-6f);
    EXPECT_NEAR(c.Evaluate(5.0f), 0.5f, 1e-6f);
    // Flat at the extremum (no kink), monotonic on each side.
    EXPECT_NEAR(c.Evaluate(0.399f), c.Evaluate(0.401f), 1e-4f);
    EXPECT_LT(c.Evaluate(0.2f), c.Evaluate(0.3f));
    EXPECT_GT(c.Evaluate(0.5f), c.Evaluate(0.7f));
}

TEST_F(Wheels, TheGroundHitNamesTheColliderItsMaterialAndTheTerrainTextures) {
    auto data = std::make_shared<TerrainData>();
    data->heightmapResolution = 2;
    data->heights = {0, 0, 0, 0};
    data->size = {40, 1, 40};
    data->alphamapResolution = 2;
    data->layers = 2;
    data->alphamaps = {1, 0, 0, 1, 0.25f, 0.75f, 0, 1};  // the car's left half on asphalt
    auto dirt = std::make_shared<PhysicMaterial>();
    auto& t = engine.CreateObject("Terrain");
    t.transform().SetPosition({-20, 0, -20});
    auto& terrain = t.AddComponent<TerrainCollider>();
    terrain.SetTerrainData(data);
    terrain.SetSharedMaterial(dirt);
    // Straddling the cell border at x = 0: left wheels on cell x0, right wheels on cell x1.
    TestCar car = MakeCar(engine, {0, 0.16f, -5});
    Seconds(1);
    WheelHit left, right;
    ASSERT_TRUE(car.RL().GetGroundHit(left));
    ASSERT_TRUE(car.RR().GetGroundHit(right));
    EXPECT_EQ(left.collider.get(), &terrain);
    EXPECT_EQ(left.material, dirt);
    EXPECT_EQ(left.textureWeights, (std::vector<float>{1, 0}));
    EXPECT_EQ(right.textureWeights, (std::vector<float>{0, 1}));
    EXPECT_NEAR(left.point.y, 0, 1e-3f);
    EXPECT_NEAR(left.normal.y, 1, 1e-4f);
}

TEST_F(Wheels, BadInputsAreRefusedAndNegativeBrakeCountsAsZero) {
    auto& o = engine.CreateObject("W");
    auto& w = o.AddComponent<WheelCollider>();
    EXPECT_THROW(w.SetRadius(0), std::invalid_argument);
    EXPECT_THROW(w.SetSuspensionSpring({1000, 100, 1.5f}), std::invalid_argument);
    EXPECT_THROW(w.SetMotorTorque(NAN), std::invalid_argument);
    EXPECT_THROW(w.SetForwardFriction({-1, 1, 0.8f, 0.5f, 1}), std::invalid_argument);
    w.SetBrakeTorque(-50);
    EXPECT_EQ(w.brakeTorque(), 0);
}

}  // namespace
}  // namespace sl::test
