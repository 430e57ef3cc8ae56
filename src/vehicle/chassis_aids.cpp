// Body helpers: steering and traction helpers, anti-roll, airborne righting, drift forces and
// the automatic reset.
#include "vehicle/chassis_aids.h"

#include <cmath>

#include "platform/core/mathf.h"
#include "vehicle/vehicle_wheel.h"

namespace sl {

namespace {
// AngleAxis about the unit up axis, without its check of the axis's length (the same result).
Quat TurnAboutUp(float degrees) {
    return glm::angleAxis(degrees * kDeg2Rad, kVecUp);
}
}  // namespace

void SteeringHelperStep(SteeringHelperState& s, BodyReading& body, BodyCommand& out,
                        float frontLeftSteerDeg, bool allWheelsGrounded, float stepSeconds) {
    // Leaves the stored yaw untouched, so the first grounded step after a jump compares with the
    // yaw from before it.
    if (!allWheelsGrounded) return;
    const Vec3 localAngular = body.ToLocal(body.angularVelocity);
    const float v = body.forwardSpeed;
    // The speed factor fades the angle out near standstill and flips it in reverse. A yaw rate of
    // 1 rad/s at 10 m/s gives 57.3 degrees, of which a third, 19.1, is aimed for below.
    s.velocityAngle = localAngular.y * Mathf::Clamp(v, -1.0f, 1.0f) * kRad2Deg;
    const Quat wanted = TurnAboutUp(Mathf::Clamp(s.velocityAngle / 3, -45.0f, 45.0f));
    s.velocityDirection = QuatSlerp(s.velocityDirection, wanted, Mathf::Clamp01(stepSeconds * 20));
    s.steeringDirection = TurnAboutUp(frontLeftSteerDeg);

    // QuatAngle gives no sign, so the side is read from the y parts, which grow with the angle for
    // turns about the up axis in this range.
    const float sigma = s.steeringDirection.y > s.velocityDirection.y ? 1.0f : -1.0f;
    float delta = QuatAngle(s.steeringDirection, s.velocityDirection);
    // The angle between two nearly equal rotations comes out of acos as a number, or not.
    if (!(delta >= 1e-3f)) delta = 0;
    // With 10 degrees between the directions, 10 m/s or more and a strength of 0.1, this is 10 *
    // 10 / 500 * 0.1 = 0.02 rad/s per step.
    const float turn =
        delta * sigma * Mathf::Clamp(v, -10.0f, 10.0f) / 500 * s.steerHelperAngularVelStrength;
    if (turn != 0) out.angularVelocityChange += body.ToWorld(Vec3(0, turn, 0));

    const float yaw = QuatToEuler(body.rotation).y;
    if (s.oldRotationKnown) {
        // The wrapped difference makes 359 to 1 a change of 2 degrees. At a strength of 0.1 the
        // velocity then turns by 2 * 0.1 * 0.5 = 0.1 degrees; jumps of 10 or more, such as a
        // teleport, are left out.
        const float change = Mathf::DeltaAngle(s.oldRotation, yaw);
        if (std::fabs(change) < 10) {
            const Quat t = TurnAboutUp(change * s.steerHelperLinearVelStrength * 0.5f);
            body.velocity = t * body.velocity;
            out.velocity = body.velocity;
        }
    }
    s.oldRotation = yaw;
    s.oldRotationKnown = true;
}

// Measures the slide for TractionHelpedStiffness, so it has to run before that function in a step.
// The vertical part of the velocity is removed first, and near standstill the zero direction
// yields an angle of 0.
void TractionHelperStep(TractionHelperState& s, const BodyReading& body) {
    const Vec3 up = body.Up();
    Vec3 vel = body.velocity;
    vel -= up * glm::dot(vel, up);
    const float len = glm::length(vel);
    const Vec3 dir = len > 0.00001f ? vel / len : Vec3(0);
    // Rounding can push the product of unit vectors just past 1, where asin would return NaN.
    const float d = Mathf::Clamp(glm::dot(glm::cross(body.Forward(), dir), up), -1.0f, 1.0f);
    s.angle = -std::asin(d);
    s.angularVelo = body.ToLocal(body.angularVelocity).y;
}

float TractionHelpedStiffness(const TractionHelperState& s, float steerDeg) {
    const bool against = (s.angle > 0 && steerDeg < 0) || (s.angle < 0 && steerDeg > 0);
    if (!s.tractionHelper || !against) return 1;
    // At a strength of 0.1, a yaw rate of 3 rad/s leaves a factor of 0.7, and 10 rad/s or more
    // leaves 0.
    return 1 - Mathf::Clamp01(s.tractionHelperStrength * std::fabs(s.angularVelo));
}

void ApplyAntiRoll(VehicleWheel* fl, VehicleWheel* fr, VehicleWheel* rl, VehicleWheel* rr,
                   float frontHorizontal, float rearHorizontal, float vertical) {
    // A missing or airborne wheel counts as travel 1, so its grounded partner is still pushed
    // while it gets no force itself.
    auto travel = [](VehicleWheel* w) {
        return w && w->isGrounded() ? w->reading.suspensionTravel : 1.0f;
    };
    auto push = [](VehicleWheel* w, float f) {
        if (w && w->isGrounded()) w->command.upForce += f;
    };
    // With travels of 0.4 and 0.7 and k = 1000, f is -300: the first wheel gains 300 and the
    // second loses 300. The forces add to the commands, so a wheel collects those of both its
    // bars.
    auto bar = [&](VehicleWheel* a, VehicleWheel* b, float k) {
        const float f = (travel(a) - travel(b)) * k;
        push(a, -f);
        push(b, f);
    };
    bar(fl, fr, frontHorizontal);
    bar(rl, rr, rearHorizontal);
    if (vertical != 0) {
        bar(fl, rl, vertical);
        bar(fr, rr, vertical);
    }
}

void ApplyAirborneRighting(const BodyReading& body, BodyCommand& out, float stability,
                           float stabilitySpeed, bool applyDownforce) {
    const Vec3 w = body.angularVelocity;
    const float wl = glm::length(w);
    if (stabilitySpeed > 0) {
        Vec3 up = body.Up();
        // Tilts the up vector ahead along the current spin, so the torque also damps the rotation
        // and eases off before the car is upright. Without spin there is no axis to turn about,
        // hence the length check.
        if (wl > 1e-6f) up = AngleAxis(wl * kRad2Deg * stability / stabilitySpeed, w) * up;
        out.torque += glm::cross(up, kVecUp) * stabilitySpeed;
    }
    if (applyDownforce) out.force += body.ToWorld(Vec3(0, 600 * body.gravity.y, 0));
}

// The yaw needs both steering and gas, while the push grows with steering of either sign: half
// steering at 60 km/h gives 0.5 * 60 / 30 = 1 m/s².
void ApplyDriftForces(const BodyReading& body, BodyCommand& out, float steerInput, float gasInput,
                      float speedKmh) {
    out.angularAcceleration += body.ToWorld(Vec3(0, steerInput * gasInput * 1.15f, 0));
    out.acceleration += body.ToWorld(Vec3(0, 0, std::fabs(steerInput) * speedKmh / 30));
}

bool StepAutoReset(AutoResetState& s, const BodyReading& body, BodyCommand& out, float speedKmh,
                   bool autoReset, float frameSeconds) {
    if (!(speedKmh < 5) || body.kinematic || !autoReset) return false;
    const Vec3 euler = QuatToEuler(body.rotation);
    // The roll is compared on a 0 to 360 scale, so this means more than 60 degrees to either side:
    // -90 reads as 270 and counts, -10 reads as 350 and does not.
    if (!(euler.z > 60 && euler.z < 300)) return false;
    s.resetTime += frameSeconds;
    if (s.resetTime <= 3) return false;
    // Lifts the car 3 m and keeps only its heading, dropping pitch and roll.
    out.teleport = BodyPose{body.position + Vec3(0, 3, 0), EulerToQuat(Vec3(0, euler.y, 0))};
    s.resetTime = 0;
    return true;
}

}  // namespace sl
