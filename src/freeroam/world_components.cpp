/*
 * Runs the small moving, hiding and self-removing parts of the world's objects. Some components do
 * their work once in Start, handing a tween or a destroy call to the engine; others act on each
 * frame or physics step, and the day and night switch only when called. The distance checks share
 * the camera held in TheManager and cope with its absence.
 */
#include "freeroam/world_components.h"

#include <algorithm>
#include <utility>

#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/physics/rigidbody.h"
#include "platform/render/light.h"
#include "platform/render/material.h"
#include "platform/store/preference_store.h"
#include "platform/tween/tween_engine.h"
#include "state/the_manager.h"

namespace sl {

// The first point is the fallback, returned when no live point lies within 1000000 m. Points whose
// object is gone are skipped, so the result is null when none is left.
GameObject* NearestRestartPoint(const std::vector<Ref<GameObject>>& points, const Vec3& car) {
    GameObject* best = points.empty() ? nullptr : points.front().get();
    float bestDistance = 1000000;
    for (const Ref<GameObject>& p : points) {
        GameObject* g = p.get();
        if (!g) continue;
        const float d = glm::length(g->transform().Position() - car);
        if (d < bestDistance) {
            bestDistance = d;
            best = g;
        }
    }
    return best;
}

void DiamondProperties::Start() {
    if (engine().prefs().getInt(TheManager::PlayerKey("DiamondCollected" + diamondID)) == 1)
        engine().Destroy(gameObject());
}

// The force acts along the body's own z axis, so the push follows the car's heading and not the
// booster's.
void SpeedBooster::FixedUpdate() {
    if (Rigidbody* rb = carRigidbody.get()) rb->AddRelativeForce({0, 0, kForceN});
}

void Spinner::Update() {
    // Nobody sees a pickup turn from across the map; a far one waits where it is.
    if (GameObject* cam = TheManager::cameraPosition.get()) {
        const Vec3 d = cam->transform().Position() - gameObject().transform().Position();
        // Comparing squares avoids a root: 200 m becomes 40000. Without a camera the object keeps
        // turning.
        if (glm::dot(d, d) > kVisibleMetres * kVisibleMetres) return;
    }
    gameObject().transform().Rotate({0, degreesPerSecond * engine().time().deltaTime, 0});
}

void TimedDestroyer::Start() {
    engine().Destroy(gameObject(), time);
}

// Each swing takes 3 seconds and the loop is endless. The target repeats the starting y angle, so
// the heading is kept.
void HammerMover::Start() {
    TweenEngine::Of(engine())
        .Rotate(gameObject(), {0, gameObject().transform().EulerAngles().y, rotateZ}, 3)
        .SetLoops(-1, LoopType::PingPong)
        .SetEase(Ease::InOutQuad);
}

// The path is relative to the parent. One way takes 1.5 times movingTime, so the default 2 gives 3
// seconds.
void PlatformMover::Start() {
    const Vec3 start = gameObject().transform().LocalPosition();
    TweenEngine::Of(engine())
        .MoveLocal(gameObject(), start + moveDistance, movingTime * 1.5f)
        .SetLoops(-1, LoopType::PingPong)
        .SetEase(Ease::InOutCubic);
}

void RigidbodyRotator::FixedUpdate() {
    Rigidbody* body = rb.get();
    if (!body) return;
    // Only 0.7 of velocity is applied: 60 turns the body at 42 degrees a second.
    dr = EulerToQuat(velocity * 0.7f * engine().time().deltaTime);
    body->MoveRotation(body->rotation() * dr);
}

void DistanceDisableObject::Update() {
    GameObject* target = objectToDisable.get();
    GameObject* cam = TheManager::cameraPosition.get();
    if (!target || !cam) return;
    const float d = glm::length(cam->transform().Position() - gameObject().transform().Position());
    const bool shown = Shown(d, distance);
    if (target->activeSelf() != shown) target->SetActive(shown);
}

std::vector<size_t> StreetLightPool::Choose(const std::vector<Vec3>& positions, const Vec3& camera,
                                            int count, float reach) {
    std::vector<std::pair<float, size_t>> near;
    for (size_t i = 0; i < positions.size(); ++i) {
        const Vec3 d = positions[i] - camera;
        const float d2 = glm::dot(d, d);
        if (d2 < reach * reach) near.push_back({d2, i});
    }
    // Pairs sort by squared distance and then by index, so equally near lamps come out in list
    // order.
    std::sort(near.begin(), near.end());
    std::vector<size_t> out;
    for (size_t k = 0; k < near.size() && int(k) < count; ++k) out.push_back(near[k].second);
    return out;
}

void StreetLightPool::Start() {
    if (lights.empty())
        for (Light* l : gameObject().GetComponentsInChildren<Light>(true)) lights.push_back(*l);
    nextChoice_ = 0;
}

void StreetLightPool::Update() {
    const float now = engine().time().unscaledTime;
    if (now < nextChoice_) return;
    // Set before the camera check, so a missing camera is also looked for again only after
    // refreshSeconds.
    nextChoice_ = now + refreshSeconds;
    GameObject* cam = TheManager::cameraPosition.get();
    if (!cam) return;
    std::vector<Vec3> at;
    at.reserve(lights.size());
    // A lamp that is gone still takes a slot, far beyond the default reach, so the indices from
    // Choose keep matching lights.
    for (const Ref<Light>& l : lights)
        at.push_back(l ? l->transform().Position() : Vec3(1e9f, 1e9f, 1e9f));
    std::vector<bool> on(lights.size(), false);
    for (size_t i : Choose(at, cam->transform().Position(), realLights, reachMetres)) on[i] = true;
    for (size_t i = 0; i < lights.size(); ++i)
        if (Light* l = lights[i].get(); l && l->enabled() != on[i]) l->SetEnabled(on[i]);
}

void CityEnviCtrl::Day() {
    // Every material gets the shader, but one with no texture at its index keeps the texture it
    // has.
    for (size_t i = 0; i < materials.size(); ++i) {
        materials[i]->shader = dayShader;
        if (i < listMaterialDay.size()) materials[i]->SetMainTexture(listMaterialDay[i]);
    }
    night = false;
}

void CityEnviCtrl::Night() {
    for (size_t i = 0; i < materials.size(); ++i) {
        materials[i]->shader = nightShader;
        if (i < listMaterialNight.size()) materials[i]->SetMainTexture(listMaterialNight[i]);
    }
    night = true;
}

void CityEnviCtrl::DescribeActions(ActionList& a) const {
    a.Add("Day", &CityEnviCtrl::Day);
    a.Add("Night", &CityEnviCtrl::Night);
}

void CityEnviCtrl::VisitFields(FieldVisitor& v) const {
    v("night", night);
    // Day and Night give all materials the same shader, so the first one speaks for the rest.
    v("shader", materials.empty() ? std::string() : materials.front()->shader);
}

}  // namespace sl
