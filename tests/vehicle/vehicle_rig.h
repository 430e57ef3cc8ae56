#pragma once
// A vehicle component on plain data: no physics runs, the test writes the wheels' and the body's
// readings and reads back the commands the car gives.
#include <array>

#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "vehicle/vehicle_controller.h"

namespace sl::test {

// A wheel standing on the ground, half way into its travel, with the default tyre curves.
inline VehicleWheel& AddGroundedWheel(Engine& engine, GameObject& car) {
    VehicleWheel& w = engine.CreateObject("Wheel", &car).AddComponent<VehicleWheel>();
    w.reading.grounded = true;
    w.reading.suspensionTravel = 0.5f;
    w.command.forwardFriction = w.command.sidewaysFriction = WheelFrictionCurve{};
    w.command.forceAppPointDistance = 0.1f;
    return w;
}

// Four such wheels as the car's front-left, front-right, rear-left and rear-right, on a body of
// 1,200 kg.
inline std::array<VehicleWheel*, 4> AddFourWheels(Engine& engine, VehicleController& vc) {
    std::array<VehicleWheel*, 4> wheels{};
    Ref<VehicleWheel>* slots[] = {&vc.FrontLeftWheelCollider, &vc.FrontRightWheelCollider,
                                  &vc.RearLeftWheelCollider, &vc.RearRightWheelCollider};
    for (size_t i = 0; i < 4; ++i) {
        wheels[i] = &AddGroundedWheel(engine, vc.gameObject());
        *slots[i] = *wheels[i];
    }
    vc.bodyReading.mass = 1200;
    return wheels;
}

}  // namespace sl::test
