/*
 * Plays the opening scene, from the guide's talk to the drive out and the load of scene 1.
 * UIGaraCtrl fades out the cover, steps through the lines on taps and brings in the button for the
 * car; EnterCar then hands over to PlayerCtrl, which moves the camera and walks the character to
 * the car. The door steps and MoveToCity are registered as named actions and are not called from
 * the code here. Skip and CloseAndLoad share the loading flag of PlayerCtrl, so whichever comes
 * first loads the scene.
 */
#include "garage/story_intro.h"

#include <cmath>

#include "garage/garage_internal.h"
#include "platform/core/engine.h"
#include "platform/ui/alpha_group.h"
#include "platform/ui/animator.h"
#include "platform/ui/graphic.h"

namespace sl {

using garage::Tweens;

// ---- dialogue ----

void UIGaraCtrl::Start() {
    engine().time().targetFrameRate = 60;
    if (GameObject* b = bg.get()) {
        b->SetActive(true);
        if (AlphaGroup* g = b->GetComponent<AlphaGroup>()) g->alpha = 1;
        // Two seconds of delay and one of fading end together with the three-second wait in
        // Opening, so the guide slides in once the cover is gone.
        Tweens().Alpha(*b, 0, 1).SetDelay(2).OnComplete([this] { Show(bg, false); });
    }
    numTalk = 0;
    SetText(talkText, talk.empty() ? std::string() : talk[0]);
    StartSequence(Opening());
}

Sequence UIGaraCtrl::Opening() {
    co_await WaitScaled{3};
    if (GameObject* boss = bossRec.get())
        Tweens().AnchoredX(*boss, 140, 0.3f).SetEase(Ease::InOutBack);
    // Waits out the 0.3 second slide and one second more before the bubble appears.
    co_await WaitScaled{0.3f + 1.0f};
    Show(talkObj, true);
    if (GameObject* c = continueObj.get()) {
        c->SetActive(true);
        Tweens().AnchoredY(*c, 0, 0.3f).SetDelay(0.5f).SetEase(Ease::InOutBack);
    }
}

void UIGaraCtrl::TapToContinue() {
    // Once the closing has begun, further taps must not restart its animation and tweens.
    if (closing_) return;
    if (numTalk < int(talk.size()) - 1) {
        numTalk += 1;
        SetText(talkText, talk[size_t(numTalk)]);
        return;
    }
    // The last line: the bubble closes, the guide steps aside and the "get car" button comes.
    closing_ = true;
    if (Animator* a = talkAnim.get()) a->Play("Close");
    Show(continueObj, false);
    if (GameObject* boss = bossRec.get())
        Tweens()
            .AnchoredX(*boss, -500, 0.3f)
            .SetDelay(0.5f)
            .SetEase(Ease::InOutBack)
            .OnComplete([this] {
                // The button is looked up when the guide has finished moving, 0.8 seconds after
                // the tap, and not when the tween is set up.
                if (GameObject* g = getCarObj.get()) {
                    g->SetActive(true);
                    Tweens().AnchoredX(*g, 0, 0.3f).SetEase(Ease::InOutBack);
                }
            });
}

void UIGaraCtrl::HideTalk() {
    Show(talkObj, false);
}

void UIGaraCtrl::EnterCar() {
    if (entering_) return;  // one walk to the car
    entering_ = true;
    if (GameObject* g = getCarObj.get()) Tweens().AnchoredX(*g, 500, 0.3f).SetEase(Ease::InOutBack);
    if (PlayerCtrl* p = playerCtrl.get()) p->RotPlayer();
}

void UIGaraCtrl::Skip() {
    if (PlayerCtrl* p = playerCtrl.get()) {
        // A load already under way is not started again; setting the flag here also makes a
        // waiting CloseAndLoad end without loading.
        if (p->loading) return;
        p->loading = true;
    }
    engine().scenes().LoadScene(1);
}

void UIGaraCtrl::DescribeActions(ActionList& a) const {
    a.Add("TapToContinue", &UIGaraCtrl::TapToContinue)
        .Add("EnterCar", &UIGaraCtrl::EnterCar)
        .Add("Skip", &UIGaraCtrl::Skip)
        .Add("HideTalk", &UIGaraCtrl::HideTalk);
}

void UIGaraCtrl::VisitFields(FieldVisitor& v) const {
    v("numTalk", numTalk);
    v("lines", int(talk.size()));
}

// ---- camera ----

namespace {
// Position and angles are local, so the object matches the pose on screen only if both have
// parents with the same placement.
void PoseTo(GameObject& obj, const GameObject& pose, float seconds) {
    Tweens().MoveLocal(obj, pose.transform().LocalPosition(), seconds).SetEase(Ease::InOutQuad);
    Tweens()
        .RotateLocal(obj, pose.transform().LocalEulerAngles(), seconds)
        .SetEase(Ease::InOutQuad);
}
}  // namespace

void CameraGaraCtrl::Awake() {
    if (GameObject* p = camera_1.get()) {
        transform().SetLocalPosition(p->transform().LocalPosition());
        transform().SetLocalEulerAngles(p->transform().LocalEulerAngles());
    }
}

void CameraGaraCtrl::MoveCamTo() {
    if (GameObject* p = camera_2.get()) PoseTo(gameObject(), *p, 0.5f);
}

void CameraGaraCtrl::MoveToCity() {
    if (GameObject* p = camera_3.get()) PoseTo(gameObject(), *p, 1);
}

// ---- the character ----

void PlayerCtrl::RotPlayer() {
    // The camera moves even when a walk marker is missing and the walk itself does not take place.
    if (CameraGaraCtrl* c = cam.get()) c->MoveCamTo();
    GameObject* a = player_1.get();
    GameObject* b = player_2.get();
    if (!a || !b) return;
    transform().SetLocalEulerAngles(a->transform().LocalEulerAngles());
    if (Animator* an = anim.get()) an->Play("Walking");
    // The final angles are copied now and captured by value, so the callback four seconds later
    // does not need the marker.
    const Vec3 turn = b->transform().LocalEulerAngles();
    // The character walks at an even pace for 4 seconds, turns in 0.2 and then starts the
    // "EnterCar" animation; nesting the callbacks keeps that order.
    Tweens()
        .Move(gameObject(), b->transform().Position(), 4)
        .SetEase(Ease::Linear)
        .OnComplete([this, turn] {
            Tweens().RotateLocal(gameObject(), turn, 0.2f).OnComplete([this] {
                if (Animator* an = anim.get()) an->Play("EnterCar");
            });
        });
}

void PlayerCtrl::OpenWindown() {
    if (GameObject* d = windown.get()) Tweens().RotateLocal(*d, {0, 48, 0}, 1);
}

void PlayerCtrl::CloseWindown() {
    if (GameObject* d = windown.get()) Tweens().RotateLocal(*d, {0, 0, 0}, 0.67f);
    // Seated: the character is inside the car now.
    for (Transform* c : transform().Children()) c->gameObject().SetActive(false);
}

void PlayerCtrl::MoveToCity() {
    if (CameraGaraCtrl* c = cam.get()) c->MoveToCity();
    StartSequence(CloseAndLoad());
}

Sequence PlayerCtrl::CloseAndLoad() {
    // The first second lets the camera move of MoveToCity finish and the second covers the fade,
    // so the scene loads about two seconds after the call.
    co_await WaitScaled{1};
    if (GameObject* b = bg.get()) {
        b->SetActive(true);
        if (AlphaGroup* g = b->GetComponent<AlphaGroup>()) g->alpha = 0;
        Tweens().Alpha(*b, 1, 1);
    }
    co_await WaitScaled{1};
    // Tested after the waits because Skip may have set the flag in the meantime.
    if (loading) co_return;
    loading = true;
    engine().scenes().LoadScene(1);
}

void PlayerCtrl::Update() {
    // The legs swing while the character walks.
    Animator* an = anim.get();
    const bool walking = an && an->currentState() == "Walking";
    // The phase grows by 9 radians a second, so a full stride takes about 0.7 seconds. Outside the
    // "Walking" state it returns to 0, which sets the legs straight and starts the next walk from
    // rest.
    walkPhase_ = walking ? walkPhase_ + engine().time().deltaTime * 9 : 0;
    const float swing = walking ? 28 * std::sin(walkPhase_) : 0;
    // The legs take opposite signs and swing up to 28 degrees each way.
    if (GameObject* l = legL.get()) l->transform().SetLocalEulerAngles({swing, 0, 0});
    if (GameObject* r = legR.get()) r->transform().SetLocalEulerAngles({-swing, 0, 0});
}

void PlayerCtrl::DescribeActions(ActionList& a) const {
    a.Add("RotPlayer", &PlayerCtrl::RotPlayer)
        .Add("OpenWindown", &PlayerCtrl::OpenWindown)
        .Add("CloseWindown", &PlayerCtrl::CloseWindown)
        .Add("MoveToCity", &PlayerCtrl::MoveToCity);
}

void PlayerCtrl::VisitFields(FieldVisitor& v) const {
    v("loading", loading);
}

}  // namespace sl
