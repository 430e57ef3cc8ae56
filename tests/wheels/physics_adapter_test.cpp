// The wheel layer's one adapter on a real car of wheel colliders and a rigid body.
#include <gtest/gtest.h>

#include <memory>

#include "platform/physics/car_fixture.h"
#include "platform/physics/physic_material.h"
#include "wheels/physics_adapter.h"

namespace sl::test {
namespace {

using WheelAdapter = PhysicsTest;

TEST_F(WheelAdapter, ReadsTheGroundUnderTheWheelAndNothingInTheAir) {
    auto asphalt = std::make_shared<PhysicMaterial>();
    asphalt->name = "Asphalt";
    Ground(0).GetComponent<BoxCollider>()->SetSharedMaterial(asphalt);
    TestCar car = MakeCar(engine, {0, 0.25f, 0});
    Seconds(1);
    WheelReading r;
    r.groundMaterial = "stale";
    ReadWheel(car.FL(), r);
    EXPECT_TRUE(r.grounded);
    EXPECT_EQ(r.groundMaterial, "Asphalt");
    EXPECT_FLOAT_EQ(r.radius, 0.35f);
    EXPECT_NEAR(r.suspensionTravel, 0.5f, 0.05f);  // at rest on the spring's target
    EXPECT_NEAR(r.contactPoint.y, 0, 0.01f);       // on the road
    EXPECT_NEAR(r.center.y - r.contactPoint.y, r.radius, 0.01f);

    car.body->transform().SetPosition({0, 5, 0});  // lifted clear of the ground
    Step();
    r.forwardSlip = r.sidewaysSlip = 0.7f;
    ReadWheel(car.FL(), r);
    EXPECT_FALSE(r.grounded);
    EXPECT_EQ(r.forwardSlip, 0);
    EXPECT_EQ(r.sidewaysSlip, 0);
    EXPECT_TRUE(r.groundMaterial.empty());
    EXPECT_EQ(r.suspensionTravel, 1);
    EXPECT_NEAR(r.center.y - r.contactPoint.y, r.radius, 1e-4f);
}

TEST_F(WheelAdapter, WritesEveryInputAndUsesThePushOnce) {
    Ground(0);
    TestCar car = MakeCar(engine, {0, 0.25f, 0});
    Seconds(1);
    WheelCommand c = CommandOf(car.FL());
    EXPECT_FLOAT_EQ(c.mass, 80);
    WriteWheel(car.FL(), c);  // what the wheel holds goes back unchanged
    EXPECT_FLOAT_EQ(car.FL().mass(), 80);
    EXPECT_FLOAT_EQ(car.FL().wheelDampingRate(), 1);

    c.motorTorque = 300;
    c.brakeTorque = 50;
    c.steerAngle = -12;
    c.forwardFriction.stiffness = 0.6f;
    c.sidewaysFriction.extremumSlip = 0.3f;
    c.mass = 60;
    c.dampingRate = 2;
    c.forceAppPointDistance = 0.1f;
    c.upForce = 20000;
    const Vec3 before = car.body->velocity();
    WriteWheel(car.FL(), c);
    EXPECT_FLOAT_EQ(car.FL().motorTorque(), 300);
    EXPECT_FLOAT_EQ(car.FL().brakeTorque(), 50);
    EXPECT_FLOAT_EQ(car.FL().steerAngle(), -12);
    EXPECT_FLOAT_EQ(car.FL().forwardFriction().stiffness, 0.6f);
    EXPECT_FLOAT_EQ(car.FL().sidewaysFriction().extremumSlip, 0.3f);
    EXPECT_FLOAT_EQ(car.FL().mass(), 60);
    EXPECT_FLOAT_EQ(car.FL().wheelDampingRate(), 2);
    EXPECT_FLOAT_EQ(car.FL().forceAppPointDistance(), 0.1f);
    EXPECT_EQ(c.upForce, 0);  // used up
    for (WheelCollider* w : car.wheels) w->SetBrakeTorque(5000);
    Step();
    EXPECT_GT(car.body->velocity().y, before.y + 0.05f);  // 20 kN up lifts a 1,200 kg car
}

TEST_F(WheelAdapter, BodyCommandsActOnceInTheBodysFrameAndTeleportStopsIt) {
    Ground(0);
    TestCar car = MakeCar(engine, {0, 0.25f, 0}, AngleAxis(90, kVecUp));  // facing +x
    Seconds(1);
    BodyReading r;
    ReadBody(*car.body, r);
    EXPECT_FLOAT_EQ(r.mass, 1200);
    EXPECT_NEAR(glm::dot(r.Forward(), kVecRight), 1, 1e-4f);

    BodyCommand c;
    c.relativeForce = {0, 0, 1200 * 50};  // 50 m/s² along the car's own forward axis
    c.drag = 0.5f;
    ApplyBody(*car.body, c);
    EXPECT_EQ(c.relativeForce, Vec3(0));  // used up
    EXPECT_FALSE(c.drag);
    EXPECT_FLOAT_EQ(car.body->drag(), 0.5f);
    Step();
    ReadBody(*car.body, r);
    EXPECT_GT(r.velocity.x, 0.5f);
    EXPECT_NEAR(r.forwardSpeed, glm::dot(r.velocity, r.Forward()), 1e-5f);
    Step();
    ReadBody(*car.body, r);
    EXPECT_GT(r.velocity.x, 0.5f);  // the push acted for one step, the car rolls on

    c.teleport = BodyPose{{10, 3, 10}, QuatIdentity()};
    ApplyBody(*car.body, c);
    EXPECT_EQ(car.body->velocity(), Vec3(0));
    EXPECT_NEAR(car.body->transform().Position().x, 10, 1e-5f);
}

}  // namespace
}  // namespace sl::test
