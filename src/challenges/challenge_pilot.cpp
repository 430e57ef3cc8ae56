/*
 * Each update turns the live checkpoint's position into gas, brake and steer values, using the
 * bearing to it, the distance and the car's speed. Recovery comes before normal driving: a running
 * reverse timer takes over the controls and returns early.
 */
#include "challenges/challenge_pilot.h"

#include <algorithm>
#include <cmath>

#include "challenges/challenge_run.h"
#include "freeroam/menu_controller.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "vehicle/vehicle_controller.h"

namespace sl {

void ChallengePilot::Update() {
    MenuController* m = mc.get();
    if (cruiseKmh <= 0 || !m || !m->challenge) return;
    Controls& c = engine().controls();
    ChallengeRun& run = *m->challenge;
    ChallengeFamily* f = run.Current();
    GameObject* target = f ? f->LiveCheckpoint() : nullptr;
    VehicleController* vc = m->playerVehicle.get();
    // With nothing to drive at, the controls are zeroed, since the last values set would otherwise
    // stay held.
    if (!vc || !target || !target->activeInHierarchy() ||
        !run.machine.Is(ChallengeState::running)) {
        c.Set("gas", 0);
        c.Set("steer", 0);
        c.Set("brake", 0);
        return;
    }
    const float dt = engine().time().deltaTime;
    Transform& car = vc->gameObject().transform();
    const Vec3 to = target->transform().Position() - car.Position();
    const Vec3 fwd = car.Forward();
    const float want = std::atan2(to.x, to.z), have = std::atan2(fwd.x, fwd.z);
    // The wrap picks the shorter turn: want 170 and have -170 give 340, which becomes -20.
    float angle = (want - have) * 57.29578f;
    while (angle > 180) angle -= 360;
    while (angle < -180) angle += 360;
    const float dist = std::sqrt(to.x * to.x + to.z * to.z);
    const float speed = vc->speed;
    if (reverseSeconds_ > 0) {
        reverseSeconds_ -= dt;
        c.Set("gas", 0);
        c.Set("brake", 1);
        // Steering is mirrored because backing up swings the nose the other way.
        c.Set("steer", angle > 0 ? -1.0f : 1.0f);
        return;
    }
    // Gas still holds the previous update's value here, so only a car that was told to drive
    // counts as stuck.
    if (std::fabs(speed) < 3 && c.Get("gas") > 0.5f)
        stuckSeconds_ += dt;
    else
        stuckSeconds_ = 0;
    if (stuckSeconds_ > 2) {
        stuckSeconds_ = 0;
        reverseSeconds_ = 1.5f;
    }
    // The lowest cap wins: cruising at 80, 50 degrees off and 30 from the checkpoint gives 28, not
    // cornerKmh's 40.
    float target_kmh = cruiseKmh;
    if (std::fabs(angle) > 35) target_kmh = std::min(target_kmh, 28.0f);
    if (dist < 45) target_kmh = std::min(target_kmh, cornerKmh);
    c.Set("steer", std::clamp(angle / 25.0f, -1.0f, 1.0f));
    if (speed < target_kmh) {
        c.Set("gas", 1);
        c.Set("brake", 0);
    } else if (speed > target_kmh + 12) {
        // Between the target and 12 above it the car coasts, which keeps gas and brake from
        // alternating.
        c.Set("gas", 0);
        c.Set("brake", 1);
    } else {
        c.Set("gas", 0);
        c.Set("brake", 0);
    }
}

void ChallengePilot::VisitFields(FieldVisitor& v) const {
    v("cruiseKmh", cruiseKmh);
}

}  // namespace sl
