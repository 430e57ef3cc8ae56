/*
 * Runs the pause panel from opening to removal. Open() activates the object, starts the background
 * and panel animations, goes to the general tab and fills the three statistics of the current car
 * from the preferences. General() and Setting() mirror each other: the tab buttons swap at once,
 * the pages after a short wait. Leaving takes two stages: Close() only plays animations, and
 * DeactiveAnim(), called when the panel's own "Close" ends, closes the background and starts the
 * delayed deactivation. Its handle, deactivate_, is kept so that a new Open() can cancel it.
 */
#include "ui/pause_parent_ctrl.h"

#include "platform/core/engine.h"
#include "platform/core/format.h"
#include "platform/core/game_object.h"
#include "platform/store/preference_store.h"
#include "platform/ui/layout.h"
#include "state/the_manager.h"

namespace sl {
namespace {

// An empty reference counts as not showing. Callers use this to play "Close" only on a page that
// is active.
bool Showing(const Ref<GameObject>& obj) {
    GameObject* o = obj.get();
    return o && o->activeSelf();
}
void PlayState(const Ref<Animator>& anim, std::string_view state) {
    if (Animator* a = anim.get()) a->Play(state);
}

}  // namespace

void PauseParentCtrl::Open() {
    // A deactivation still pending from the last resume must not take the reopened panel away.
    deactivate_.Stop();
    gameObject().SetActive(true);
    if (AnimDash* d = bg.get()) d->OpenAnim();
    if (AnimDash* d = imageBg.get()) d->OpenAnim();
    PlayState(anim, "Open");
    // Hidden first, so the page comes in with General()'s delay even if it was the tab left open
    // last time.
    Show(generalPopUp, false);
    General();
    PreferenceStore& prefs = engine().prefs();
    const std::string& car = TheManager::currentCarID;
    auto statText = [&](const Ref<Text>& label, std::string_view suffix) {
        if (Text* t = label.get())
            t->text = FormatNumber(prefs.getFloat(TheManager::CarKey(car, suffix)), "0.00");
    };
    statText(driveText, "TotalDrive");
    statText(driftText, "TotalDrift");
    statText(jumpText, "TotalJump");
}

void PauseParentCtrl::General() {
    Show(generalButtonOn, true);
    Show(settingButtonOff, true);
    Show(generalButtonOff, false);
    Show(settingButtonOn, false);
    // Has to be asked before HideLater() runs out, while the old page is still active and can play
    // its "Close".
    if (Showing(settingPopUp)) PlayState(settingAnim, "Close");
    // Both sequences wait the same 0.25 real seconds, so the old page goes when the new one comes.
    // A scaled wait would never finish here, since the time scale is 0 during the pause.
    StartSequence(HideLater(settingPopUp));
    StartSequence(ShowLater(generalPopUp));
}

void PauseParentCtrl::Setting() {
    Show(generalButtonOff, true);
    Show(settingButtonOn, true);
    Show(generalButtonOn, false);
    Show(settingButtonOff, false);
    if (Showing(generalPopUp)) PlayState(generalAnim, "Close");
    StartSequence(HideLater(generalPopUp));
    StartSequence(ShowLater(settingPopUp));
}

Sequence PauseParentCtrl::HideLater(Ref<GameObject> page) {
    co_await WaitReal{kTabSwitchSeconds};
    Show(page, false);
}

Sequence PauseParentCtrl::ShowLater(Ref<GameObject> page) {
    co_await WaitReal{kTabSwitchSeconds};
    Show(page, true);
}

void PauseParentCtrl::Close() {
    if (Showing(generalPopUp)) PlayState(generalAnim, "Close");
    if (Showing(settingPopUp)) PlayState(settingAnim, "Close");
    // Nothing is deactivated here: the object has to stay active for this animation to reach its
    // end and call DeactiveAnim().
    PlayState(anim, "Close");
}

void PauseParentCtrl::DeactiveAnim() {
    if (AnimDash* d = bg.get()) d->CloseAnim();
    if (AnimDash* d = imageBg.get()) d->CloseAnim();
    // Stopping the earlier wait leaves one pending deactivation at most, the one that Open() can
    // cancel through the handle.
    deactivate_.Stop();
    deactivate_ = StartSequence(DeactivateLater());
}

Sequence PauseParentCtrl::DeactivateLater() {
    // Game time: while the game is still paused the panel stays; it goes once play resumes.
    co_await WaitScaled{kDeactivateSeconds};
    gameObject().SetActive(false);
}

void PauseParentCtrl::BindLayout(GameObject& panel) {
    // The shade opens from a thin centre line in two steps; the window slides in from the right.
    AnimDash& shade = AttachAnimDash(panel, "Bg");
    shade.move = MoveFrom::center;
    shade.twoStep = true;
    shade.minusW = 60;
    shade.minusH = 3;
    shade.timeStepH = 0.15f;
    shade.timeStepW = 0.2f;
    bg = &shade;
    AnimDash& window = AttachAnimDash(panel, "Bg/ImageBg");
    window.move = MoveFrom::right;
    window.timeStepW = 0.3f;
    window.delayStart = 0.1f;
    imageBg = &window;
    BindWidget(panel, "", anim);
    BindWidget(panel, "Bg/ImageBg/Tabs/GeneralButtonOn", generalButtonOn);
    BindWidget(panel, "Bg/ImageBg/Tabs/GeneralButtonOff", generalButtonOff);
    BindWidget(panel, "Bg/ImageBg/Tabs/SettingButtonOn", settingButtonOn);
    BindWidget(panel, "Bg/ImageBg/Tabs/SettingButtonOff", settingButtonOff);
    // Each page is bound twice, here as the object to show or hide and below as the animator that
    // plays its "Close".
    BindWidget(panel, "Bg/ImageBg/GeneralPage", generalPopUp);
    BindWidget(panel, "Bg/ImageBg/SettingPage", settingPopUp);
    BindWidget(panel, "Bg/ImageBg/GeneralPage", generalAnim);
    BindWidget(panel, "Bg/ImageBg/SettingPage", settingAnim);
    BindWidget(panel, "Bg/ImageBg/GeneralPage/DriveValue", driveText);
    BindWidget(panel, "Bg/ImageBg/GeneralPage/DriftValue", driftText);
    BindWidget(panel, "Bg/ImageBg/GeneralPage/JumpValue", jumpText);
}

void PauseParentCtrl::DescribeActions(ActionList& a) const {
    a.Add("Open", &PauseParentCtrl::Open);
    a.Add("General", &PauseParentCtrl::General);
    a.Add("Setting", &PauseParentCtrl::Setting);
    a.Add("Close", &PauseParentCtrl::Close);
    a.Add("DeactiveAnim", &PauseParentCtrl::DeactiveAnim);
}

}  // namespace sl
