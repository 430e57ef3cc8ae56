#include "freeroam/world_components.h"

#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/physics/rigidbody.h"
#include "platform/render/material.h"
#include "platform/store/preference_store.h"
#include "platform/tween/tween_engine.h"
#include "state/the_manager.h"

namespace sl {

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

void SpeedBooster::FixedUpdate() {
    if (Rigidbody* rb = carRigidbody.get()) rb->AddRelativeForce({0, 0, kForceN});
}

void Spinner::Update() {
    // Nobody sees a pickup turn from across the map; a far one waits where it is.
    if (GameObject* cam = TheManager::cameraPosition.get()) {
        const Vec3 d = cam->transform().Position() - gameObject().transform().Position();
        if (glm::dot(d, d) > kVisibleMetres * kVisibleMetres) return;
    }
    gameObject().transform().Rotate({0, degreesPerSecond * engine().time().deltaTime, 0});
}

void TimedDestroyer::Start() {
    engine().Destroy(gameObject(), time);
}

void HammerMover::Start() {
    TweenEngine::Of(engine())
        .Rotate(gameObject(), {0, gameObject().transform().EulerAngles().y, rotateZ}, 3)
        .SetLoops(-1, LoopType::PingPong)
        .SetEase(Ease::InOutQuad);
}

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

void CityEnviCtrl::Day() {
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
    v("shader", materials.empty() ? std::string() : materials.front()->shader);
}

}  // namespace sl
