/*
 * Sets flare brightness from the camera's distance and switches traffic glows by where the player
 * is. AttachCarLensFades sets the pivots, one shared by all instances of each class, and adds a
 * component per flare; Start then records the built brightness and Update recomputes from it.
 * HeadLightAICtrl has no Update and acts when Refresh is called.
 */
#include "freeroam/lens_flares.h"

#include <algorithm>

#include "car/car_keepers.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/render/lens_flare.h"
#include "state/the_manager.h"

namespace sl {

float FlareBrightnessAt(float sb, float distance) {
    // Falls with the square of the distance: sb 1 at 7 m gives 1 - 49/70 = 0.3, and 0 from about
    // 8.4 m. The inner max keeps the upper bound from dropping below the lower one, which
    // std::clamp requires.
    return std::clamp(sb - distance * distance / 70, 0.0f, std::max(0.0f, sb));
}

namespace {
// Distance from the scene's camera to `pivot`; false while either is missing.
bool CameraDistance(const Ref<GameObject>& pivot, float& out) {
    const GameObject* p = pivot.get();
    const GameObject* cam = TheManager::cameraPosition.get();
    if (!p || !cam) return false;
    out = glm::length(cam->transform().Position() - p->transform().Position());
    return true;
}
}  // namespace

void FrontLens::Start() {
    if (LensFlare* f = lf.get()) sb = f->brightness;
}

void FrontLens::Update() {
    LensFlare* f = lf.get();
    if (!f || !CameraDistance(pivot, distance)) return;
    // Computed from sb, not from the current brightness, so the fade does not compound over
    // frames; the strength applies after the clamp.
    f->brightness = FlareBrightnessAt(sb, distance) * headFlareStrength;
}

void RearLensFlare::Start() {
    if (LensFlare* f = lf.get()) sb = f->brightness;
}

void RearLensFlare::Update() {
    LensFlare* f = lf.get();
    if (!f || !CameraDistance(pivot, distance)) return;
    f->brightness = FlareBrightnessAt(sb, distance);
}

void HeadLightAICtrl::Refresh() {
    const GameObject* centre = centerTrs.get();
    const GameObject* player = TheManager::carObject.get();
    if (!centre || !player) return;
    const Vec3 p = player->transform().Position();
    distanceCar2Car = glm::length(centre->transform().Position() - p);
    for (const Ref<GameObject>& light : {leftLight, rightLight}) {
        GameObject* l = light.get();
        if (!l) continue;
        LensFlare* glow = l->GetComponent<LensFlare>();
        if (!glow) continue;
        // With the centre 20 m away, a lamp at 19 m glows and one at 21 m does not.
        const bool shown =
            Shown(glm::length(l->transform().Position() - p), distanceCar2Car, range);
        if (glow->enabled() != shown) glow->SetEnabled(shown);
    }
}

void AttachCarLensFades(GameObject& car) {
    if (CarKeeper* k = car.GetComponent<CarKeeper>()) {
        FrontLens::pivot = k->headLensPivot;
        RearLensFlare::pivot = k->rearLensPivot;
    }
    // lf has to be set before Start runs, or sb stays 0 and Update turns the flare dark.
    for (const Ref<LensFlare>& f : TheManager::headLensFlares)
        if (LensFlare* l = f.get()) l->gameObject().AddComponent<FrontLens>().lf = *l;
    for (const auto* group : {&TheManager::brakeLensFlares, &TheManager::backLensFlares,
                              &TheManager::reverseLensFlares})
        for (const Ref<LensFlare>& f : *group)
            if (LensFlare* l = f.get()) l->gameObject().AddComponent<RearLensFlare>().lf = *l;
}

}  // namespace sl
