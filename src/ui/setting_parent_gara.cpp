/*
 * Opens and closes the garage settings panel in timed steps. Open() shows the background first and
 * the setting groups 0.2 s later; ClosePopUp() plays the group animations, then closes the
 * background, then deactivates the object. The handles open_ and close_ hold the two running
 * sequences, and each entry point stops whichever one would undo its work.
 */
#include "ui/setting_parent_gara.h"

#include "platform/core/game_object.h"
#include "platform/ui/layout.h"

namespace sl {

void SettingParentGara::ShowGroups(bool on) {
    for (const Ref<GameObject>* g : {&controler, &graphic, &unit})
        if (GameObject* o = g->get()) o->SetActive(on);
}

void SettingParentGara::Open() {
    // Reopened while a close was still under way: that close must not hide the new panel.
    close_.Stop();
    // A reveal left from an earlier Open() would show the groups too soon, before this opening's
    // own wait is over.
    open_.Stop();
    gameObject().SetActive(true);
    // The groups may still be active from the last time, so they are hidden until the background
    // has had its time to open.
    ShowGroups(false);
    if (AnimDash* d = bg.get()) d->OpenAnim();
    if (AnimDash* d = imageBg.get()) d->OpenAnim();
    open_ = StartSequence(ShowGroupsLater());
}

Sequence SettingParentGara::ShowGroupsLater() {
    co_await WaitScaled{kShowGroupsSeconds};
    ShowGroups(true);
}

void SettingParentGara::ClosePopUp() {
    if (close_.IsRunning()) return;  // a second back press while closing changes nothing
    // Without this, closing within 0.2 s of opening would let the pending reveal show the groups
    // again during the close.
    open_.Stop();
    if (Animator* a = contrlAnim.get()) a->Play("Closectrl");
    if (Animator* a = grapAnim.get()) a->Play("Closegrap");
    close_ = StartSequence(CloseLater());
}

Sequence SettingParentGara::CloseLater() {
    // The waits add up: the background starts closing after 0.25 s and the object is deactivated
    // after 0.25 + 0.3 = 0.55 s.
    co_await WaitScaled{kCloseDashSeconds};
    if (AnimDash* d = bg.get()) d->CloseAnim();
    if (AnimDash* d = imageBg.get()) d->CloseAnim();
    co_await WaitScaled{kDeactivateSeconds};
    gameObject().SetActive(false);
}

void SettingParentGara::BindLayout(GameObject& panel) {
    AnimDash& shade = AttachAnimDash(panel, "Bg");
    shade.move = MoveFrom::center;
    shade.minusW = 40;
    shade.minusH = 540;
    shade.timeStepW = 0.25f;
    bg = &shade;
    AnimDash& window = AttachAnimDash(panel, "Bg/ImageBg");
    window.move = MoveFrom::center;
    window.twoStep = true;
    window.minusW = 100;
    window.minusH = 4;
    window.timeStepH = 0.12f;
    window.timeStepW = 0.18f;
    imageBg = &window;
    BindWidget(panel, "Bg/ImageBg/Controller", controler);
    BindWidget(panel, "Bg/ImageBg/Graphics", graphic);
    BindWidget(panel, "Bg/ImageBg/Unit", unit);
    BindWidget(panel, "Bg/ImageBg/Controller", contrlAnim);
    BindWidget(panel, "Bg/ImageBg/Graphics", grapAnim);
}

void SettingParentGara::DescribeActions(ActionList& a) const {
    a.Add("Open", &SettingParentGara::Open);
    a.Add("ClosePopUp", &SettingParentGara::ClosePopUp);
}

}  // namespace sl
