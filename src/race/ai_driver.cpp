#include "race/ai_driver.h"

#include <cmath>

#include "platform/core/mathf.h"
#include "platform/core/noise.h"
#include "race/car_engine_model.h"

namespace sl {
namespace {

// Angle in degrees between two vectors; 0 when either is (nearly) zero.
float AngleBetween(const Vec3& a, const Vec3& b) {
    const float lengths = std::sqrt(glm::dot(a, a) * glm::dot(b, b));
    if (lengths < 1e-15f) return 0;
    return std::acos(Mathf::Clamp(glm::dot(a, b) / lengths, -1.0f, 1.0f)) * kRad2Deg;
}

Vec3 ToLocal(const AiCarState& car, const Vec3& world) {
    return glm::inverse(car.rotation) * (world - car.position);
}

}  // namespace

float AiCaution(const AiDriverSettings& s, const AiCarState& car, const Vec3& heading,
                const AiTargetPose& target) {
    const float spin = glm::length(car.angularVelocity) * s._cautiousAngularVelocityFactor;
    switch (s._brakeCondition) {
        case BrakeCondition::TargetDirectionDiference: {
            if (s._cautiousMaxAngle == 0) return 0;
            const float approach = AngleBetween(target.forward, heading);
            return Mathf::Clamp01(std::max(spin, approach) / s._cautiousMaxAngle);
        }
        case BrakeCondition::TargetDistance: {
            float distanceTerm = 0, spinTerm = 0;
            if (s._cautiousMaxDistance != 0) {
                const float d = glm::length(target.position - car.position);
                distanceTerm =
                    Mathf::Clamp01((d - s._cautiousMaxDistance) / -s._cautiousMaxDistance);
            }
            if (s._cautiousMaxAngle != 0) spinTerm = Mathf::Clamp01(spin / s._cautiousMaxAngle);
            return std::max(distanceTerm, spinTerm);
        }
        case BrakeCondition::NeverBrake:
        default:
            return 0;
    }
}

AiAvoidance AvoidCarsInTheWay(const AiCarState& car, const Vec3& aim,
                              std::span<const AiOtherCar> others) {
    // Race cars are 1.8 m wide and 4.2 m long: centres closer than this side by side touch,
    // with a little room to spare.
    constexpr float kLaneHalfWidth = 2.3f;   // m, centre to centre
    constexpr float kPassOffset = 3.0f;      // m, beside the other car's centre when passing
    constexpr float kCarLength = 4.4f;       // m, centre to centre nose to tail, with room
    constexpr float kBackOffReading = 5.0f;  // speed-reading units, backing away
    constexpr float kBackOffGap = 3.0f;      // m nose to tail: room to steer out at full lock
    AiAvoidance out;
    const Vec3 forward = car.rotation * kVecForward;
    const float speed = glm::dot(car.velocity, forward);  // m/s along the heading
    // About one and a half seconds of road, and never less than two car lengths.
    const float lookAhead = 2 * kCarLength + 1.5f * std::max(speed, 0.0f);
    // The line to the aim point: a car beside our heading can still be on the way there.
    Vec3 toAim = aim - car.position;
    toAim.y = 0;
    const Vec3 path = glm::length(toAim) > 1e-3f ? glm::normalize(toAim) : forward;
    const AiOtherCar* nearest = nullptr;
    Vec3 nearestLocal{0, 0, 0};
    for (const AiOtherCar& other : others) {
        const Vec3 local = ToLocal(car, other.position);
        Vec3 rel = other.position - car.position;
        rel.y = 0;
        const float along = glm::dot(rel, path);
        const bool onTheLine =
            along > 0 && glm::length(rel - path * along) < kLaneHalfWidth && along <= lookAhead;
        const bool inTheLane =
            std::abs(local.x) < kLaneHalfWidth && local.z > -kCarLength && local.z <= lookAhead;
        if (!inTheLane && !onTheLine) continue;
        // Further ahead, only a car we are catching is in the way; alongside or nearly nose to
        // tail, any car is.
        const float closing = speed - glm::dot(other.velocity, forward);
        if (local.z > kCarLength + kBackOffGap && closing <= 0.5f) continue;
        if (!nearest || std::abs(local.z) < std::abs(nearestLocal.z)) {
            nearest = &other;
            nearestLocal = local;
        }
    }
    if (!nearest) return out;
    out.active = true;
    const Vec3 aimLocal = ToLocal(car, aim);
    // Pass on the side we are already on, which needs the least steering and does not change
    // from step to step; from straight behind, on the side the road goes.
    float side = nearestLocal.x < 0 ? 1.0f : -1.0f;
    if (std::abs(nearestLocal.x) < 0.3f) side = aimLocal.x >= nearestLocal.x ? 1.0f : -1.0f;
    const float besideX = nearestLocal.x + side * kPassOffset;
    Vec3 goal = aimLocal;
    goal.x = side > 0 ? std::max(aimLocal.x, besideX) : std::min(aimLocal.x, besideX);
    // Ahead, steer for the point beside it; alongside, keep to our side of it.
    if (nearestLocal.z > 0) goal.z = std::max(nearestLocal.z, 1.0f);
    out.aim = car.position + car.rotation * goal;
    // Too close to steer round in time: no faster than the other car until there is room.
    // Stopped nose to tail, back off until there is room to steer out at full lock, rather
    // than wait behind it for good.
    const float gap = nearestLocal.z - kCarLength;
    const float otherSpeed = std::max(glm::dot(nearest->velocity, forward), 0.0f);
    const bool overlapping = nearestLocal.z > 0 && std::abs(nearestLocal.x) < kLaneHalfWidth - 0.3f;
    const bool backOff = speed < 0.5f && otherSpeed < 0.5f && gap < kBackOffGap;
    if (overlapping && (backOff || gap < 2 + 0.5f * std::max(speed, 0.0f))) {
        out.capped = true;
        out.maxSpeed = backOff ? -kBackOffReading : otherSpeed * kMphPerMps;
    }
    return out;
}

AiDecision DecideAiInput(const AiDriverSettings& s, const AiGiveWay& giveWay, float randomPerlin,
                         const AiCarState& car, const AiTargetPose& target, double timeSeconds,
                         std::span<const AiOtherCar> others) {
    AiDecision out;
    const float t = static_cast<float>(timeSeconds);

    Vec3 heading = car.rotation * kVecForward;
    if (glm::length(car.velocity) > car.topSpeed * 0.1f) heading = car.velocity;

    const float caution = AiCaution(s, car, heading, target);
    float desired = car.topSpeed + caution * (car.topSpeed * s._cautiousSpeedFactor - car.topSpeed);

    Vec3 offset;
    if (t < giveWay._avoidOtherCarTime) {
        desired *= giveWay._avoidOtherCarSlowdown;
        offset = target.right * giveWay._avoidPathOffset;
    } else {
        const float wander = 2 * PerlinNoise(t * s._lateralWanderSpeed, randomPerlin) - 1;
        offset = target.right * (wander * s._lateralWanderDistance);
    }
    Vec3 aim = target.position + offset;
    if (const AiAvoidance avoid = AvoidCarsInTheWay(car, aim, others); avoid.active) {
        aim = avoid.aim;
        if (avoid.capped) desired = std::min(desired, avoid.maxSpeed);
    }
    out.desiredSpeed = desired;

    const float speed = car.currentSpeed;
    const float sensitivity = desired < speed ? s._brakeSensitivity : s._accelSensitivity;
    const float noise = PerlinNoise(t * s._accelWanderSpeed, randomPerlin);
    const float pedal = Mathf::Clamp((desired - speed) * sensitivity, -1.0f, 1.0f) *
                        ((1 - s._accelWanderAmount) + noise * s._accelWanderAmount);

    const Vec3 local = ToLocal(car, aim);
    out.targetAngle = std::atan2(local.x, local.z) * kRad2Deg;
    // Reversing turns the car the other way for the same wheel angle. The speed reading is a
    // magnitude and never negative, so the heading-signed speed decides.
    const float direction = car.forwardSpeed >= 0 ? 1.0f : -1.0f;
    const float steer =
        Mathf::Clamp(out.targetAngle * s._steerSensitivity, -1.0f, 1.0f) * direction;

    out.control = DriverInput::FromPedal(pedal, steer, 0);
    out.reachedTarget = s._StopWhenTargetReached && glm::length(local) < s._reachTargetThreshold;
    return out;
}

AiGiveWay GiveWayTo(const AiDriverSettings& s, const AiCarState& car, const Vec3& otherPosition,
                    double timeSeconds) {
    AiGiveWay g;
    g._avoidOtherCarTime = static_cast<float>(timeSeconds) + 1.0f;
    const Vec3 forward = car.rotation * kVecForward;
    const Vec3 toOther = otherPosition - car.position;
    const bool degenerate = glm::length(forward) < 1e-5f || glm::length(toOther) < 1e-5f;
    g._avoidOtherCarSlowdown = (degenerate || AngleBetween(forward, toOther) < 90.0f) ? 0.5f : 1.0f;
    const Vec3 local = ToLocal(car, otherPosition);
    const bool onTheRight = std::atan2(local.x, local.z) >= 0;
    g._avoidPathOffset = s._lateralWanderDistance * (onTheRight ? -1.0f : 1.0f);
    return g;
}

}  // namespace sl
