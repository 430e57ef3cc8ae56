/*
 * Follows the pause panel and the garage settings panel through opening, switching and closing,
 * with most checks about which clock a wait runs on. The pause panel opens, changes tabs and plays
 * its close while the time scale is 0, but its final deactivation needs game time. The garage
 * panel's waits run on game time, so they stand still with it. For both, opening again before the
 * deactivation is due must cancel it.
 */
#include <gtest/gtest.h>

#include "platform/core/game_object.h"
#include "platform/store/preference_store.h"
#include "platform/ui/graphic.h"
#include "state/the_manager.h"
#include "ui/pause_parent_ctrl.h"
#include "ui/setting_parent_gara.h"
#include "uikit_fixture.h"

namespace sl {
namespace {

struct PausePanelTest : UiKitFixture {
    GameObject* panel = nullptr;
    PauseParentCtrl* pause = nullptr;
    // Common start of the paths to the tabs and pages inside the panel layout.
    const std::string page = "Bg/ImageBg/";

    PausePanelTest() {
        panel = &Layout("pause_panel", &Canvas());
        pause = &panel->AddComponent<PauseParentCtrl>();
        pause->BindLayout(*panel);
    }
    bool Shown(const std::string& rest) { return Active(*panel, page + rest); }
};

TEST_F(PausePanelTest, OpensOnRealTimeWhilePausedAndShowsTheCarsTotals) {
    // The totals are stored under keys that begin with the car's id, so the id has to be set
    // before Open reads them. It is a static and keeps this value after the test.
    TheManager::currentCarID = "130";
    engine.prefs().setFloat("130TotalDrive", 3.14159f);
    engine.prefs().setFloat("130TotalJump", 1234.5f);
    SetTimeScale(0);
    pause->Open();
    EXPECT_TRUE(panel->activeSelf());
    EXPECT_EQ(pause->anim->currentState(), "Open");
    EXPECT_TRUE(pause->bg->IsAnimating());
    EXPECT_EQ(At(*panel, page + "GeneralPage/DriveValue").GetComponent<Text>()->text, "3.14");
    // No drift total was stored, and a missing one shows as zero with the same two decimals.
    EXPECT_EQ(At(*panel, page + "GeneralPage/DriftValue").GetComponent<Text>()->text, "0.00");
    EXPECT_EQ(At(*panel, page + "GeneralPage/JumpValue").GetComponent<Text>()->text, "1234.50");
    // A tab has an On and an Off version, and exactly one of the two shows. Here General is the
    // selected one.
    EXPECT_TRUE(Shown("Tabs/GeneralButtonOn"));
    EXPECT_TRUE(Shown("Tabs/SettingButtonOff"));
    EXPECT_FALSE(Shown("Tabs/GeneralButtonOff"));
    EXPECT_FALSE(Shown("Tabs/SettingButtonOn"));
    EXPECT_FALSE(Shown("GeneralPage"));  // appears after the tab switch time
    RealSeconds(0.2f);
    EXPECT_FALSE(Shown("GeneralPage"));
    RealSeconds(0.1f);
    EXPECT_TRUE(Shown("GeneralPage"));
    EXPECT_FALSE(Shown("SettingPage"));
}

TEST_F(PausePanelTest, SettingsTabSwitchesAfterAQuarterSecondAndASecondPressChangesNothing) {
    SetTimeScale(0);
    pause->Open();
    // Lets the General page appear first, so that the switch has an open page to close.
    RealSeconds(0.5f);
    ASSERT_EQ(Click(*panel, page + "Tabs/SettingButtonOff"), "");
    EXPECT_EQ(pause->generalAnim->currentState(), "Close");
    EXPECT_TRUE(Shown("Tabs/SettingButtonOn"));
    EXPECT_TRUE(Shown("Tabs/GeneralButtonOff"));
    EXPECT_FALSE(Shown("Tabs/SettingButtonOff"));
    RealSeconds(0.3f);
    EXPECT_FALSE(Shown("GeneralPage"));
    EXPECT_TRUE(Shown("SettingPage"));

    // The Off button is hidden by now, so the repeated press is made by calling the handler
    // directly.
    pause->Setting();
    EXPECT_EQ(pause->settingAnim->currentState(), "Open");  // the shown page does not close
    RealSeconds(0.3f);
    EXPECT_FALSE(Shown("GeneralPage"));
    EXPECT_TRUE(Shown("SettingPage"));
}

TEST_F(PausePanelTest, CloseEndsInDeactiveAnimButThePanelLeavesOnlyOnGameTime) {
    SetTimeScale(0);
    pause->Open();
    RealSeconds(0.5f);
    pause->Close();
    EXPECT_EQ(pause->anim->currentState(), "Close");
    EXPECT_EQ(pause->generalAnim->currentState(), "Close");
    RealSeconds(0.25f);
    // The end of the "Close" animation called DeactiveAnim: the background closes...
    EXPECT_TRUE(pause->bg->IsAnimating());
    // With the time scale at 0 these two seconds add nothing to the wait for deactivation.
    RealSeconds(2);
    EXPECT_TRUE(panel->activeSelf());  // ...but the panel waits for play to resume
    SetTimeScale(1);
    // Counted from the moment play resumes, the panel is still there at 0.2 s and gone by 0.3 s.
    RealSeconds(0.2f);
    EXPECT_TRUE(panel->activeSelf());
    RealSeconds(0.1f);
    EXPECT_FALSE(panel->activeSelf());
}

TEST_F(PausePanelTest, PausingAgainBeforeThePanelLeftKeepsItOpen) {
    SetTimeScale(0);
    pause->Open();
    RealSeconds(0.5f);
    pause->Close();
    RealSeconds(0.3f);  // DeactiveAnim has run; its deactivation waits on game time
    SetTimeScale(1);
    // Uses up part of the deactivation wait without reaching its end, so Open meets a wait that is
    // already running.
    RealSeconds(0.1f);
    SetTimeScale(0);
    pause->Open();
    SetTimeScale(1);
    // Much longer than what was left of the old wait, which would have taken the panel away by now
    // had Open not cancelled it.
    RealSeconds(1);
    EXPECT_TRUE(panel->activeSelf());
    EXPECT_TRUE(Shown("GeneralPage"));
}

struct GarageSettingsTest : UiKitFixture {
    GameObject* panel = nullptr;
    SettingParentGara* settings = nullptr;

    GarageSettingsTest() {
        panel = &Layout("garage_settings", &Canvas());
        settings = &panel->AddComponent<SettingParentGara>();
        settings->BindLayout(*panel);
    }
    bool GroupsShown() {
        return settings->controler->activeSelf() && settings->graphic->activeSelf() &&
               settings->unit->activeSelf();
    }
    // Not the same as !GroupsShown(): with one group active and another not, both functions return
    // false, so a half-switched state fails either check.
    bool GroupsHidden() {
        return !settings->controler->activeSelf() && !settings->graphic->activeSelf() &&
               !settings->unit->activeSelf();
    }
};

TEST_F(GarageSettingsTest, GroupsAppearAfterTheDashAndClosingDeactivatesOnGameTime) {
    settings->Open();
    EXPECT_TRUE(panel->activeSelf());
    EXPECT_TRUE(GroupsHidden());
    EXPECT_TRUE(settings->bg->IsAnimating());
    // The groups are due between 0.15 s and 0.25 s after opening.
    RealSeconds(0.15f);
    EXPECT_TRUE(GroupsHidden());
    RealSeconds(0.1f);
    EXPECT_TRUE(GroupsShown());

    settings->ClosePopUp();
    EXPECT_EQ(settings->contrlAnim->currentState(), "Closectrl");
    EXPECT_EQ(settings->grapAnim->currentState(), "Closegrap");
    RealSeconds(0.2f);
    EXPECT_FALSE(settings->bg->IsAnimating());  // the dash waits for the groups to close
    RealSeconds(0.1f);
    EXPECT_TRUE(settings->bg->IsAnimating());
    // Half a second after ClosePopUp, short of the 0.55 s total; the last 0.1 s go past it.
    RealSeconds(0.2f);
    EXPECT_TRUE(panel->activeSelf());
    RealSeconds(0.1f);
    EXPECT_FALSE(panel->activeSelf());  // 0.25 s + 0.3 s of game time
}

TEST_F(GarageSettingsTest, WaitsCountGameTimeAndAReopenCancelsAPendingClose) {
    SetTimeScale(0);
    settings->Open();
    RealSeconds(1);
    EXPECT_TRUE(GroupsHidden());  // game time stands still
    SetTimeScale(1);
    RealSeconds(0.25f);
    EXPECT_TRUE(GroupsShown());

    settings->ClosePopUp();
    // Past the 0.25 s at which the background starts to close and before the deactivation at 0.55
    // s, so the reopening has to undo a close that is well under way.
    RealSeconds(0.4f);
    settings->Open();
    RealSeconds(1);
    EXPECT_TRUE(panel->activeSelf());
    EXPECT_TRUE(GroupsShown());
}

}  // namespace
}  // namespace sl
