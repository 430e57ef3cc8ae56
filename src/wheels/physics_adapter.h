#pragma once
// The one place where a car's plain-data exchange meets the physics layer: a wheel collider's
// last step into a WheelReading and a WheelCommand out to it, and the same for the car's
// Rigidbody. Cars call Read before their rules run and Write/Apply after.
#include "wheels/wheel_exchange.h"

namespace sl {

class Rigidbody;
class WheelCollider;

// The wheel's last completed step. In the air the slips are 0, the ground is empty and the
// travel is 1.
void ReadWheel(const WheelCollider& wheel, WheelReading& out);
// The command's inputs onto the wheel; the one-step push goes to the wheel's body and is cleared.
void WriteWheel(WheelCollider& wheel, WheelCommand& command);
// What the wheel holds now, as a command (no push): where a car takes over a configured wheel.
WheelCommand CommandOf(const WheelCollider& wheel);

void ReadBody(const Rigidbody& body, BodyReading& out);
// Adds the forces and torques, sets what the command sets, and clears the command.
void ApplyBody(Rigidbody& body, BodyCommand& command);

}  // namespace sl
