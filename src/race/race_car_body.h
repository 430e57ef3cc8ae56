#pragma once
// A race car's solid parts on the physics layer: the rigid body, the shell collider, the four
// wheel colliders and the drawn body and wheels, bound to the car's CarEngine through
// RaceCarWheels. Wheels are indexed 0 front-right, 1 front-left, 2 rear-right, 3 rear-left.
#include <array>

#include "platform/core/math_types.h"
#include "race/car_engine_model.h"

namespace sl {

class CarEngine;
class Engine;
class GameObject;
class Rigidbody;
class WheelCollider;

struct RaceCarBodyShape {
    Vec3 shellSize{1.8f, 0.5f, 4.2f};  // m
    Vec3 shellCenter{0, 0.6f, 0};      // m, in the car's axes
    float halfTrack = 0.8f;            // m, wheel mount from the centre line
    float halfWheelbase = 1.3f;        // m, wheel mount from the middle
    // The mounts sit inside the shell: a mount below the shell's bottom can pass under the road
    // after a hard landing and lose the ground for good.
    float mountHeight = 0.5f;   // m
    float wheelRadius = 0.34f;  // m
    float wheelWidth = 0.26f;   // m, drawing only
    // Low, so the tyres' cornering grip does not roll the car over.
    Vec3 centerOfMass{0, 0.2f, 0.1f};  // m, in the car's axes
};

struct RaceCarBody {
    Rigidbody* body = nullptr;
    std::array<WheelCollider*, 4> wheels{};
    std::array<GameObject*, 4> wheelMeshes{};
};

// How far the tyres' contact points lie below the car's origin when the car rests on its springs
// at the target compression (negative: above).
float RestContactDepth(const RaceCarBodyShape& shape, const CarEngineSettings& settings);

// Gives `car` its body, shell, wheels and drawn parts, and lifts it so that, standing where it
// stands now on a surface at its current height, the tyres touch that surface at rest. Call
// inside a build scope, before the car starts.
RaceCarBody AttachRaceCarBody(Engine& engine, CarEngine& car, float massKg, const Color& colour,
                              const RaceCarBodyShape& shape = {});

}  // namespace sl
