// Body helpers: steering and traction helpers, anti-roll, airborne righting, drift forces and
// the automatic reset.
#include "vehicle/chassis_aids.h"

#include <cmath>

#include "platform/core/mathf.h"
#include "vehicle/vehicle_wheel.h"
#include "vehicle/wheel_link.h"

namespace sl {

namespace {
bool Finite(const Vec3& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}
float Yaw(const VehicleBodyLink& b) {
    return QuatToEuler(b.rotation()).y;
}
}  // namespace

void SteeringHelperStep(SteeringHelperState& s, VehicleBodyLink& body, float frontLeftSteerDeg,
                        bool allWheelsGrounded, float stepSeconds) {
    if (!allWheelsGrounded) return;
    const Vec3 localAngular = ToBodyFrame(body, body.angularVelocity());
    const float v = body.forwardSpeedMs();
    if (!std::isfinite(v) || !Finite(localAngular)) return;
    s.velocityAngle = localAngular.y * Mathf::Clamp(v, -1.0f, 1.0f) * kRad2Deg;
    const Quat wanted = AngleAxis(Mathf::Clamp(s.velocityAngle / 3, -45.0f, 45.0f), kVecUp);
    s.velocityDirection = QuatSlerp(s.velocityDirection, wanted, Mathf::Clamp01(stepSeconds * 20));
    s.steeringDirection =
        AngleAxis(std::isfinite(frontLeftSteerDeg) ? frontLeftSteerDeg : 0, kVecUp);

    const float sigma = s.steeringDirection.y > s.velocityDirection.y ? 1.0f : -1.0f;
    float delta = QuatAngle(s.steeringDirection, s.velocityDirection);
    if (!std::isfinite(delta) || delta < 1e-3f) delta = 0;
    const float turn =
        delta * sigma * Mathf::Clamp(v, -10.0f, 10.0f) / 500 * s.steerHelperAngularVelStrength;
    if (turn != 0 && std::isfinite(turn))
        body.AddTorque(FromBodyFrame(body, Vec3(0, turn, 0)), LinkForceMode::VelocityChange);

    const float yaw = Yaw(body);
    if (s.oldRotationKnown) {
        const float change = Mathf::DeltaAngle(s.oldRotation, yaw);
        if (std::fabs(change) < 10) {
            const Quat t = AngleAxis(change * s.steerHelperLinearVelStrength * 0.5f, kVecUp);
            const Vec3 turned = t * body.velocity();
            if (Finite(turned)) body.SetVelocity(turned);
        }
    }
    s.oldRotation = yaw;
    s.oldRotationKnown = true;
}

void TractionHelperStep(TractionHelperState& s, const VehicleBodyLink& body) {
    const Vec3 up = BodyUp(body);
    Vec3 vel = body.velocity();
    vel -= up * glm::dot(vel, up);
    const float len = glm::length(vel);
    const Vec3 dir = len > 0.00001f && std::isfinite(len) ? vel / len : Vec3(0);
    const float d = Mathf::Clamp(glm::dot(glm::cross(BodyForward(body), dir), up), -1.0f, 1.0f);
    s.angle = -std::asin(d);
    const float w = ToBodyFrame(body, body.angularVelocity()).y;
    s.angularVelo = std::isfinite(w) ? w : 0.0f;
}

float TractionHelpedStiffness(const TractionHelperState& s, float steerDeg) {
    const bool against = (s.angle > 0 && steerDeg < 0) || (s.angle < 0 && steerDeg > 0);
    if (!s.tractionHelper || !against) return 1;
    return 1 - Mathf::Clamp01(s.tractionHelperStrength * std::fabs(s.angularVelo));
}

void ApplyAntiRoll(VehicleWheel* fl, VehicleWheel* fr, VehicleWheel* rl, VehicleWheel* rr,
                   float frontHorizontal, float rearHorizontal, float vertical) {
    auto travel = [](VehicleWheel* w) {
        if (!w || !w->link() || !w->isGrounded()) return 1.0f;
        const float t = w->link()->suspensionTravel();
        return std::isfinite(t) ? t : 1.0f;
    };
    auto push = [](VehicleWheel* w, float f) {
        if (w && w->link() && w->isGrounded() && std::isfinite(f) && f != 0)
            w->link()->AddForceAlongUp(f);
    };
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

void ApplyAirborneRighting(VehicleBodyLink& body, float stability, float stabilitySpeed,
                           bool applyDownforce) {
    const Vec3 w = body.angularVelocity();
    const float wl = glm::length(w);
    if (stabilitySpeed > 0 && std::isfinite(wl)) {
        Vec3 up = BodyUp(body);
        if (wl > 1e-6f) up = AngleAxis(wl * kRad2Deg * stability / stabilitySpeed, w) * up;
        const Vec3 torque = glm::cross(up, kVecUp) * stabilitySpeed;
        if (Finite(torque)) body.AddTorque(torque, LinkForceMode::Force);
    }
    if (applyDownforce) {
        const Vec3 f = FromBodyFrame(body, Vec3(0, 600 * body.gravity().y, 0));
        if (Finite(f)) body.AddForce(f, LinkForceMode::Force);
    }
}

void ApplyDriftForces(VehicleBodyLink& body, float steerInput, float gasInput, float speedKmh) {
    const Vec3 torque = FromBodyFrame(body, Vec3(0, steerInput * gasInput * 1.15f, 0));
    const Vec3 force = FromBodyFrame(body, Vec3(0, 0, std::fabs(steerInput) * speedKmh / 30));
    if (Finite(torque)) body.AddTorque(torque, LinkForceMode::Acceleration);
    if (Finite(force)) body.AddForce(force, LinkForceMode::Acceleration);
}

bool StepAutoReset(AutoResetState& s, VehicleBodyLink& body, float speedKmh, bool autoReset,
                   float frameSeconds) {
    if (!(speedKmh < 5) || body.isKinematic() || !autoReset) return false;
    const Vec3 euler = QuatToEuler(body.rotation());
    if (!(euler.z > 60 && euler.z < 300)) return false;
    s.resetTime += frameSeconds;
    if (s.resetTime <= 3) return false;
    body.Teleport(body.position() + Vec3(0, 3, 0), EulerToQuat(Vec3(0, euler.y, 0)));
    s.resetTime = 0;
    return true;
}

Vec3 BodyForward(const VehicleBodyLink& b) {
    return b.rotation() * kVecForward;
}
Vec3 BodyUp(const VehicleBodyLink& b) {
    return b.rotation() * kVecUp;
}
Vec3 BodyRight(const VehicleBodyLink& b) {
    return b.rotation() * kVecRight;
}
Vec3 ToBodyFrame(const VehicleBodyLink& b, const Vec3& world) {
    return glm::inverse(b.rotation()) * world;
}
Vec3 FromBodyFrame(const VehicleBodyLink& b, const Vec3& local) {
    return b.rotation() * local;
}

}  // namespace sl
