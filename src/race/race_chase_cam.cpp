/*
 * Eases the camera towards a point behind and above the target after each frame's updates, then
 * aims it; without a target it stays still.
 */
#include "race/race_chase_cam.h"

#include <cmath>

#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/transform.h"

namespace sl {

void RaceChaseCam::OnEnable() {
    Follow(0);
}

void RaceChaseCam::LateUpdate() {
    Follow(engine().time().deltaTime);
}

void RaceChaseCam::Follow(float frameSeconds) {
    GameObject* car = target.get();
    if (!car) return;
    const Transform& t = car->transform();
    Vec3 back = -t.Forward();
    back.y = 0;
    // A car pointing straight up or down has no level heading to normalise.
    if (glm::length(back) < 1e-3f) back = -kVecForward;
    back = glm::normalize(back);
    const Vec3 goal = t.Position() + back * distance + kVecUp * height;
    Transform& self = transform();
    // At rate 6, a 1/60 s frame covers 1 - exp(-0.1), about 9.5% of the gap.
    const float share = frameSeconds > 0 ? 1 - std::exp(-followRate * frameSeconds) : 1;
    self.SetPosition(self.Position() + (goal - self.Position()) * share);
    const Vec3 look = t.Position() + kVecUp * lookHeight - self.Position();
    if (glm::length(look) > 1e-3f) self.LookAt(t.Position() + kVecUp * lookHeight);
}

}  // namespace sl
