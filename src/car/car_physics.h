#pragma once
// How a car's body and wheels are tuned: mass, centre of mass, suspension, tyre grip and the
// drive-train numbers its template gives the vehicle component before the garage's performance
// values arrive. Read from the "physics" section of the car's file.
#include <string>

#include "platform/core/math_types.h"
#include "platform/physics/friction_curve.h"

namespace sl {

class JsonReader;

struct CarPhysics {
    float massKg = 1200;
    Vec3 centerOfMass{0, 0.45f, 0};      // m, in the car's frame
    float spring = 35000;                // N/m per wheel
    float damper = 3000;                 // N·s/m per wheel
    float targetPosition = 0.5f;         // 0 extended .. 1 compressed
    float wheelDampingRate = 1;          // N·m·s/rad
    float forceAppPointDistance = 0.1f;  // m above the contact patch
    WheelFrictionCurve forwardFriction{0.4f, 1, 0.8f, 0.5f, 1};
    WheelFrictionCurve sidewaysFriction{0.25f, 1, 0.5f, 0.75f, 1};
    float maxEngineRPM = 7000;
    float minEngineRPM = 1000;
    int totalGears = 6;
    float steerAngle = 40;           // degrees at low speed
    float highspeedsteerAngle = 15;  // degrees
    float antiRoll = 5000;           // N per unit of travel difference, front and rear
    float angularDrag = 0.05f;       // 1/s
};

// The "physics" section of a car file. A missing, misspelt or out-of-range field throws a
// JsonError naming the file (the car) and the field.
CarPhysics ReadCarPhysics(const JsonReader& car);

}  // namespace sl
