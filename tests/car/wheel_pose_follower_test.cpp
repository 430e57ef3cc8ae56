// The visual wheels and calipers follow their wheel colliders, wherever they hang under the car.
#include <gtest/gtest.h>

#include "../platform/physics/car_fixture.h"
#include "car/wheel_pose_follower.h"

namespace sl::test {
namespace {

using WheelPoses = PhysicsTest;

void ExpectPose(const Transform& t, const Vec3& p, const Quat& q) {
    EXPECT_LT(glm::length(t.Position() - p), 1e-4f);
    EXPECT_LT(QuatAngle(t.Rotation(), q), 0.05f);  // degrees
}

// What the caliper should show: the body turned by the steer, no spin.
Quat CaliperRotation(const WheelCollider& w) {
    return w.attachedRigidbody()->rotation() * AngleAxis(w.steerAngle(), kVecUp);
}

TEST_F(WheelPoses, RimAndCaliperSitOnTheWheelUnderAnyHierarchy) {
    struct Case {
        const char* name;
        bool underMiddle;   // the visuals hang below a turned, shifted, scaled part
        bool bodyInParent;  // the car itself hangs under a moved object
    };
    for (const Case& c :
         {Case{"under the body", false, false}, Case{"under a turned, scaled part", true, false},
          Case{"the car under a parent", true, true}}) {
        SCOPED_TRACE(c.name);
        Engine& e = engine;
        for (GameObject* o : std::vector<GameObject*>(e.AllObjects())) e.Destroy(*o);
        Step();
        Ground(0, {400, 1, 400});
        GameObject* holder = nullptr;
        if (c.bodyInParent) {
            holder = &e.CreateObject("Holder");
            holder->transform().SetPosition({3, 0, -2});
        }
        TestCar car = MakeCar(e, {0, 0.25f, 0}, EulerToQuat({0, 35, 0}));
        if (holder) car.body->transform().SetParent(&holder->transform());
        Transform* parent = &car.body->transform();
        if (c.underMiddle) {
            GameObject& part = e.CreateObject("Parts", &car.body->gameObject());
            part.transform().SetLocalPosition({0.1f, 0.2f, -0.3f});
            part.transform().SetLocalEulerAngles({0, 90, 5});
            part.transform().SetLocalScale({2, 2, 2});
            parent = &part.transform();
        }
        GameObject& rim = e.CreateObject("Rim", &parent->gameObject());
        rim.AddComponent<WheelPoseFollower>().wheel = car.FL();
        GameObject& caliper = e.CreateObject("Caliper", &parent->gameObject());
        WheelPoseFollower& cf = caliper.AddComponent<WheelPoseFollower>();
        cf.wheel = car.FL();
        cf.spin = false;

        auto expectOnWheel = [&] {
            Vec3 p;
            Quat q;
            car.FL().GetWorldPose(p, q);
            ExpectPose(rim.transform(), p, q);
            ExpectPose(caliper.transform(), p, CaliperRotation(car.FL()));
        };
        car.Motor(400);
        car.Steer(20);
        for (int i = 0; i < 40; ++i) {
            Step();
            expectOnWheel();
            if (HasFailure()) return;
        }
        // Moved by hand, or its part moved: the next frame puts it back on the wheel.
        rim.transform().SetLocalPosition({5, 5, 5});
        if (c.underMiddle) parent->SetLocalEulerAngles({0, -60, 0});
        Step();
        expectOnWheel();
    }
}

TEST_F(WheelPoses, AWheelAtRestLeavesItsVisualsUntouched) {
    Ground(0);
    TestCar car = MakeCar(engine, {0, 0.25f, 0});
    GameObject& rim = engine.CreateObject("Rim", &car.body->gameObject());
    rim.AddComponent<WheelPoseFollower>().wheel = car.RL();
    car.Brake(2000);
    Seconds(6);  // settled and asleep
    ASSERT_TRUE(car.RL().isGrounded());
    const uint64_t v = rim.transform().Version();
    Step(5);
    // Nothing under the body moved: the rim was not set again (the drawing keeps its caches).
    EXPECT_EQ(rim.transform().Version(), v);
    Vec3 p;
    Quat q;
    car.RL().GetWorldPose(p, q);
    ExpectPose(rim.transform(), p, q);
    // Moved by hand while the wheel rests: put back all the same.
    rim.transform().SetLocalPosition({5, 5, 5});
    Step();
    ExpectPose(rim.transform(), p, q);
    car.RL().SetSteerAngle(10);  // a rear wheel that steers: the pose changes
    Step();
    EXPECT_NE(rim.transform().Version(), v);
    car.RL().GetWorldPose(p, q);
    ExpectPose(rim.transform(), p, q);
}

}  // namespace
}  // namespace sl::test
