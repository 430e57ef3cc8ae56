#pragma once
// The test drive ("testdrive"): the current car on a flat lot of asphalt with a ramp, a slope, a
// dirt patch, grass and a few boxes to hit, driven by the named controls with the chase camera
// behind it. The quickest way to feel a car.
#include "platform/core/math_types.h"

namespace sl {

class Engine;

void BuildTestDriveScene(Engine& engine);

// The lot itself (sun, grounds, ramp, slope, boxes), for scenes that drive on it until their
// own world exists.
void BuildDrivingLot(Engine& engine);
// The current car at `position`, driven by the named controls, with its sounds on. False (and
// logged) when the car cannot be built.
bool PlaceCurrentCar(Engine& engine, const Vec3& position);
// Speed, gear and engine speed of the player's car in the bottom corner of the screen.
void AddDrivingHud(Engine& engine);

}  // namespace sl
