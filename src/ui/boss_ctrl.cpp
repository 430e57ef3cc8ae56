/*
 * Runs the guide's showing from slide-in to hiding. OpenAnim places the banner, portrait and
 * tutorial camera, SetText fills in the words, and MoveCamToCheckPoint plays the timed camera turn
 * that ends in DisableTutorial. That hands drawing back to the chase camera and calls CloseAnim,
 * which slides everything out and deactivates the object. Parts are held as Refs and checked
 * before use, so a layout lacking one of them still runs through to the end.
 */
#include "ui/boss_ctrl.h"

#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/render/camera.h"
#include "platform/tween/tween_engine.h"
#include "platform/ui/alpha_group.h"
#include "platform/ui/animator.h"
#include "platform/ui/graphic.h"
#include "platform/ui/rect_transform.h"
#include "state/the_manager.h"
#include "vehicle/vehicle_camera.h"
#include "vehicle/vehicle_controller.h"

namespace sl {

namespace {
// The chase-camera rig and the tutorial camera take turns: only one of them draws.
void SwitchCameras(BossCtrl& b, bool tutorial) {
    // The rig and its camera are switched together, as are the tutorial object and the camera
    // below it, so both sides change in the same call.
    if (VehicleCamera* vc = TheManager::vehicleCamera.get()) {
        vc->SetEnabled(!tutorial);
        if (Camera* c = vc->cam.get()) c->SetEnabled(!tutorial);
    }
    if (GameObject* cm = b.cameraMission.get()) {
        cm->SetActive(tutorial);
        if (Camera* c = cm->GetComponentInChildren<Camera>()) c->SetEnabled(tutorial);
    }
}
}  // namespace

// Null has two causes here, firstOpen and a value outside the enumeration; SetText tells them
// apart through TalkText, which is null only for the second.
const char* BossCtrl::BannerText(BossStart s) {
    switch (s) {
        case BossStart::firstOpen:
            return nullptr;
        case BossStart::firstParkua:
            return "PARKOUR CHALLENGE";
        case BossStart::firtsTime:
            return "TIME TRIAL";
        case BossStart::firstDrift:
            return "DRIFT-X";
    }
    return nullptr;
}

const char* BossCtrl::TalkText(BossStart s) {
    switch (s) {
        case BossStart::firstOpen:
            return "Go around the city, find mission and complete it.";
        case BossStart::firstParkua:
            return "Overcome all obstacles.";
        case BossStart::firtsTime:
            return "Go through the checkpoints in the shortest time.";
        case BossStart::firstDrift:
            return "Drift through the checkpoint.";
    }
    return nullptr;
}

void BossCtrl::OpenAnim() {
    gameObject().SetActive(true);
    TweenEngine& tw = TweenEngine::Of(engine());
    if (GameObject* banner = nameMissionRect.get()) {
        RectTransform& r = EnsureRect(*banner);
        // The start position is set at once and the tween covers the rest, so a repeated opening
        // slides in from the side again.
        r.SetAnchoredX(3000);
        tw.AnchoredX(*banner, 25, 0.5f).SetEase(Ease::InOutBack);
    }
    if (AlphaGroup* g = bgCanvas.get()) g->alpha = 0;
    if (GameObject* talk = talkObj.get()) talk->SetActive(false);
    if (GameObject* portrait = rect.get()) {
        RectTransform& r = EnsureRect(*portrait);
        r.SetAnchoredPosition({-500, -200});
        // The callback keeps a Ref and looks the bubble up when the slide ends, because it may be
        // gone by then. The bubble was hidden above and appears only once the portrait has
        // arrived.
        Ref<GameObject> talk = talkObj;
        tw.AnchoredX(*portrait, 200, 0.3f).SetEase(Ease::InOutBack).OnComplete([talk] {
            if (GameObject* t = talk.get()) t->SetActive(true);
        });
    }
    SwitchCameras(*this, true);
    tutorialCameraOn_ = true;
    carTrs = TheManager::carObject;
    if (GameObject* cm = cameraMission.get()) {
        camTrs = *cm;
        if (GameObject* car = carTrs.get()) {
            // The camera takes the car's ground position and heading but a fixed height of 1,
            // whatever the car's own height is.
            const Vec3 p = car->transform().Position();
            cm->transform().SetPosition({p.x, 1, p.z});
            cm->transform().SetRotation(car->transform().Rotation());
        }
    }
    if (AlphaGroup* g = bgCanvas.get()) g->alpha = 1;
}

void BossCtrl::SetText(BossStart s) {
    const char* talk = TalkText(s);
    // Returning before the first assignment leaves bossStart and both texts as they were.
    if (!talk) return;  // outside the enumeration
    bossStart = s;
    if (Text* t = textTalk.get()) t->text = talk;
    // For firstOpen the bubble changes while the banner keeps its text.
    if (const char* banner = BannerText(s))
        if (Text* t = nameMissionTxt.get()) t->text = banner;
}

// Plays the camera turn under a cover that fades out from 1 s to 3 s, back in from 3.5 s to 4 s,
// and out again until 4.5 s. The cameras are swapped at 4 s, when the cover is full, so the cut is
// hidden.
void BossCtrl::MoveCamToCheckPoint() {
    TweenEngine& tw = TweenEngine::Of(engine());
    if (AlphaGroup* g = bgCanvas.get()) {
        tw.Alpha(*g, 0, 2).SetDelay(1).SetEase(Ease::InOutBack);
        Ref<BossCtrl> self = *this;
        tw.Alpha(*g, 1, 0.5f).SetDelay(3.5f).SetEase(Ease::InOutBack).OnComplete([self] {
            if (BossCtrl* b = self.get()) b->DisableTutorial();
        });
        tw.Alpha(*g, 0, 0.5f).SetDelay(4).SetEase(Ease::InOutBack);
    } else {
        // Without a cover, a plain timer ends the tutorial at the same 4 s mark, when the camera's
        // own motion is done too.
        Ref<BossCtrl> self = *this;
        Invoke(
            [self] {
                if (BossCtrl* b = self.get()) b->DisableTutorial();
            },
            4);
    }
    if (GameObject* cm = cameraMission.get()) {
        const float yaw = cm->transform().EulerAngles().y;
        // The turn is worked out from the camera's current yaw, so OpenAnim must have placed it
        // first. A yaw of 90 gives a target of -70, reached between 2 s and 4 s.
        if (GameObject* pivot = camPivot.get()) tw.Rotate(*pivot, {0, yaw - 160, 0}, 2).SetDelay(2);
        tw.MoveY(*cm, 1.5f, 2).SetDelay(2);
    }
}

void BossCtrl::DisableTutorial() {
    SwitchCameras(*this, false);
    tutorialCameraOn_ = false;
    // OpenAnim places cameraMission but leaves the pivot alone, so the turn is undone here for the
    // next showing.
    if (GameObject* pivot = camPivot.get()) pivot->transform().SetLocalEulerAngles({0, 0, 0});
    CloseAnim();
}

void BossCtrl::CloseAnim() {
    if (Animator* a = animTalk.get())
        if (a->HasState("Close")) a->Play("Close");
    TweenEngine& tw = TweenEngine::Of(engine());
    if (GameObject* banner = nameMissionRect.get())
        tw.AnchoredX(*banner, 3000, 0.5f).SetEase(Ease::InOutBack);
    if (GameObject* portrait = rect.get()) {
        // The portrait's slide decides when the object is deactivated, after 0.3 s; with no
        // portrait to wait for, it happens at once.
        Ref<BossCtrl> self = *this;
        tw.AnchoredX(*portrait, -500, 0.3f).SetEase(Ease::InOutBack).OnComplete([self] {
            if (BossCtrl* b = self.get()) b->Disable();
        });
    } else {
        Disable();
    }
}

void BossCtrl::Disable() {
    gameObject().SetActive(false);
}

void BossCtrl::Update() {
    // The car waits while the guide explains.
    if (VehicleController* vc = TheManager::vehicleController.get()) vc->handbrakeInput = 1;
}

void BossCtrl::VisitFields(FieldVisitor& v) const {
    v("bossStart", bossStart);
    v("tutorialCameraOn", tutorialCameraOn_);
    // A missing text is reported as an empty string.
    v("talk", textTalk ? textTalk->text : std::string());
    v("banner", nameMissionTxt ? nameMissionTxt->text : std::string());
}

}  // namespace sl
