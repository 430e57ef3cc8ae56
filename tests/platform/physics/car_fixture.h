#pragma once
// A 1,200 kg car on four wheel colliders: a box body and heavy wheels (about body mass / 15),
// the layout the vehicle Parts use.
#include <array>

#include "physics_fixture.h"
#include "platform/physics/wheel_collider.h"

namespace sl::test {

struct TestCar {
    Rigidbody* body = nullptr;
    std::array<WheelCollider*, 4> wheels{};  // front left, front right, rear left, rear right
    float targetCompression = 0;             // m

    WheelCollider& FL() const { return *wheels[0]; }
    WheelCollider& FR() const { return *wheels[1]; }
    WheelCollider& RL() const { return *wheels[2]; }
    WheelCollider& RR() const { return *wheels[3]; }
    void Motor(float nm) const {
        RL().SetMotorTorque(nm);
        RR().SetMotorTorque(nm);
    }
    void Brake(float nm) const {
        for (auto* w : wheels) w->SetBrakeTorque(nm);
    }
    void Steer(float deg) const {
        FL().SetSteerAngle(deg);
        FR().SetSteerAngle(deg);
    }
};

// The car's origin is at the mounts' height minus 0.3 m; placed at `position` with `rotation`.
inline TestCar MakeCar(Engine& engine, Vec3 position, Quat rotation = QuatIdentity(),
                       const char* name = "Car") {
    TestCar car;
    auto& root = engine.CreateObject(name);
    root.transform().SetPositionAndRotation(position, rotation);
    auto& shell = root.AddComponent<BoxCollider>();
    shell.SetSize({1.8f, 0.5f, 4.2f});
    shell.SetCenter({0, 0.6f, 0});
    car.body = &root.AddComponent<Rigidbody>();
    car.body->SetMass(1200);
    car.body->SetCenterOfMass({0, 0.35f, 0.1f});
    const Vec3 mounts[4] = {
        {-0.8f, 0.3f, 1.3f}, {0.8f, 0.3f, 1.3f}, {-0.8f, 0.3f, -1.3f}, {0.8f, 0.3f, -1.3f}};
    const char* names[4] = {"FL", "FR", "RL", "RR"};
    for (int i = 0; i < 4; ++i) {
        auto& o = engine.CreateObject(names[i], &root);
        o.transform().SetLocalPosition(mounts[i]);
        auto& w = o.AddComponent<WheelCollider>();
        w.SetRadius(0.35f);
        w.SetMass(80);
        w.SetSuspensionDistance(0.2f);
        w.SetSuspensionSpring({35000, 4500, 0.5f});
        w.SetWheelDampingRate(1);
        car.wheels[size_t(i)] = &w;
    }
    car.targetCompression = 0.5f * 0.2f;
    return car;
}

}  // namespace sl::test
