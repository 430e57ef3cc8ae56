// The map list, the popups the garage opens by itself, the bank seam and the selector's dots,
// on the real garage scene.
#include "garage_fixture.h"

#include "garage/garage_widgets.h"
#include "platform/core/game_object.h"
#include "platform/render/material.h"
#include "platform/render/texture.h"
#include "platform/sdk/permission_service.h"
#include "platform/tween/tween_engine.h"
#include "platform/ui/controls.h"
#include "platform/ui/graphic.h"
#include "platform/ui/scroll_list.h"
#include "services/storage_permission.h"

namespace sl {
namespace {

struct PopupsFixture : GarageFixture {
    bool Shown(const std::string& path) { return Widget(path).activeInHierarchy(); }
    bool Interactable(const std::string& path) {
        return Widget(path).GetComponent<Button>()->interactable;
    }
    // One tap of the back control (Backspace), as a keyboard gives it.
    void Back() {
        engine.controls().Set("back", 1);
        Frames();
        engine.controls().Set("back", 0);
        Frames();
    }
    // The diamond shop panel the offers put into the scene; here it outlives the scene loads.
    GameObject& AddMarket() {
        GameObject& market = engine.CreateObject("Market");
        engine.DontDestroyOnLoad(market);
        market.SetActive(false);
        TheManager::marketParent = Ref<GameObject>(&market);
        return market;
    }
};

TEST_F(PopupsFixture, TheMapArrowsAdvanceAndStopAtBothEndsAndTheDotsFollow) {
    OpenWith(1000);
    ASSERT_EQ(Click("CarsMenu/ExtraButtons/MapsButton"), "");
    Seconds(0.5f);
    EXPECT_EQ(m->currentMenu, "Maps");
    EXPECT_TRUE(Shown("MapsMenu"));
    EXPECT_FALSE(Shown("CarsMenu"));
    ASSERT_EQ(m->mapParents.size(), 4u);
    EXPECT_FALSE(Interactable("MapsMenu/LeftMapArrow"));
    // Each press of the right arrow goes one map on, up to the last.
    for (int expected : {1, 2, 3}) {
        ASSERT_EQ(Click("MapsMenu/RightMapArrow"), "") << expected;
        Seconds(0.4f);
        EXPECT_EQ(m->currentMapArrayNo, expected);
        EXPECT_TRUE(
            Widget("MapsMenu/Pages/Dot" + std::to_string(expected)).GetComponent<Toggle>()->isOn());
    }
    EXPECT_FALSE(Interactable("MapsMenu/RightMapArrow"));
    m->ClickedMapArrowRight();  // at the end: stays
    EXPECT_EQ(m->currentMapArrayNo, 3);
    EXPECT_EQ(m->mapScroll->CenteredIndex(), 3);
    // A dot chooses its map; the left arrow goes back one.
    ASSERT_EQ(Click("MapsMenu/Pages/Dot1"), "");
    Seconds(0.4f);
    EXPECT_EQ(m->currentMapArrayNo, 1);
    EXPECT_EQ(m->mapScroll->CenteredIndex(), 1);
    ASSERT_EQ(Click("MapsMenu/LeftMapArrow"), "");
    Seconds(0.4f);
    EXPECT_EQ(m->currentMapArrayNo, 0);
    EXPECT_FALSE(Interactable("MapsMenu/LeftMapArrow"));
    EXPECT_TRUE(Interactable("MapsMenu/RightMapArrow"));

    // The back control leaves the list for the car menu.
    Back();
    Seconds(0.8f);
    EXPECT_EQ(m->currentMenu, "Garage");
    EXPECT_FALSE(Shown("MapsMenu"));
    EXPECT_TRUE(Shown("CarsMenu"));
    EXPECT_FALSE(Shown("NextFade"));
}

TEST_F(PopupsFixture, FreeRoamFromTheMapsLeavesOnceWithoutChangingTheCurrentCar) {
    OpenWith(1000);
    Call(*m, "OpenMapsMenu");
    Seconds(0.3f);
    prefs().setString("CurrentCarID", "130");
    ASSERT_EQ(Click("MapsMenu/FreeRoamButton"), "");
    m->OpenMapsButton();
    EXPECT_EQ(SceneLoaderManager::sceneNameToLoad, "Freeroam");
    Frames(2);
    EXPECT_EQ(engine.scenes().ActiveSceneName(), "SceneLoader");
    EXPECT_EQ(prefs().getString("CurrentCarID"), "130");

    // A car in the shop has no way into the maps.
    SceneLoaderManager::sceneNameToLoad.clear();
    MainGarageManager& again = Open();
    again.NextCar();
    Frames();
    again.OpenMapsMenu();
    EXPECT_EQ(again.currentMenu, "Garage");
}

TEST_F(PopupsFixture, TheStartFadeTheWelcomeAndTheBankAdvisorByOpening) {
    // The first opening in a process fades in from black, and then the fade is gone.
    SeenSave(1000);
    prefs().setInt("MainGarageOpenedNew", 5);
    m = &Open();
    EXPECT_TRUE(Shown("FadeStart"));
    EXPECT_FALSE(Shown("NewCareer"));
    EXPECT_FALSE(Shown("BankAdvisor"));  // the first opening of the process
    Seconds(1.5f);
    EXPECT_FALSE(Shown("FadeStart"));

    // The second opening: no fade; the garage's own bank (its diamond shop) brings the advisor
    // from the second opening on.
    m = &Open();
    EXPECT_FALSE(Shown("FadeStart"));
    ASSERT_NE(TheManager::marketParent.get(), nullptr);
    EXPECT_TRUE(Shown("BankAdvisor"));
    prefs().setInt("BankOpened", 1);
    m = &Open();
    EXPECT_FALSE(Shown("BankAdvisor"));
}

TEST_F(PopupsFixture, TheWelcomeComesOnceAndItsOkTellsWhatTheCarIsFor) {
    SeenSave(1000);
    prefs().setInt("MainGarageOpenedNew", 1);  // the first run's opening has been
    m = &Open();
    EXPECT_TRUE(Shown("NewCareer"));
    // The card leaves the garage usable under it.
    EXPECT_EQ(Click("UpBar/HelpButton"), "");
    m->CloseQuestion();
    ASSERT_EQ(Click("NewCareer/OkButton"), "");
    EXPECT_FALSE(Shown("NewCareer"));
    EXPECT_TRUE(Shown("Message"));
    EXPECT_EQ(Widget("Message/Window/MessageLabel").GetComponent<Text>()->text,
              "  This is your test car to help you start driving. Complete the available "
              "challenges and drive to the Car Shop to buy your first car. Good luck!");
    m = &Open();
    EXPECT_FALSE(Shown("NewCareer"));
}

TEST_F(PopupsFixture, TheBankOpensFromItsAdvisorAndClosesBackToTheGarage) {
    SeenSave(1000);
    TheManager::mainGarageOpenedCount = 1;  // not the first opening of the process
    prefs().setInt("MainGarageOpenedNew", 7);
    m = &Open();
    // The garage's own bank: its diamond shop.
    GameObject* market = TheManager::marketParent.get();
    ASSERT_NE(market, nullptr);
    EXPECT_TRUE(Shown("BankAdvisor"));
    EXPECT_TRUE(Shown("CarsMenu/BankButton"));
    ASSERT_EQ(Click("BankAdvisor/OpenButton"), "");
    EXPECT_TRUE(market->activeSelf());
    EXPECT_FALSE(Shown("BankAdvisor"));
    EXPECT_FALSE(Shown("CarsMenu"));
    EXPECT_EQ(prefs().getInt("BankOpened"), 1);
    // What the shop changed shows when it closes (the back control closes it).
    TheManager::cash = 4321;
    Back();
    EXPECT_FALSE(market->activeSelf());
    EXPECT_TRUE(Shown("CarsMenu"));
    EXPECT_EQ(Widget("UpBar/CashPanel/CashLabel").GetComponent<Text>()->text, "4,321");
    EXPECT_EQ(prefs().getInt("Cash"), 4321);
    EXPECT_EQ(m->currentMenu, "Garage");

    // Opened once, the advisor keeps quiet.
    m = &Open();
    EXPECT_FALSE(Shown("BankAdvisor"));
    // A bank left open when the scene starts is closed once the music is on.
    market = TheManager::marketParent.get();
    ASSERT_NE(market, nullptr);
    market->SetActive(true);
    Seconds(0.3f);
    EXPECT_FALSE(market->activeSelf());
}

TEST_F(PopupsFixture, TheSelectorDotsMarkThePositionAndGoWithTheBackButton) {
    OpenWith(100000);
    Call(*m, "OpenVisual");
    Seconds(1.2f);
    Call(*m, "OpenRims");
    Seconds(1.2f);
    const int rims = int(m->showingRims.size());
    ASSERT_GT(rims, 3);
    EXPECT_EQ(int(m->selectorDots.size()), rims);
    EXPECT_TRUE(Shown("VisualPanel/Selector/Dots"));
    GameObject* column = m->partSelectorDots.get();
    ASSERT_NE(column, nullptr);
    m->SelectRims(0);
    Seconds(0.6f);
    for (int i = 0; i < 3; ++i) Call(*m, "SelectorUp");
    Seconds(0.6f);
    EXPECT_EQ(m->currentArrayNumber, 3);
    EXPECT_NEAR(column->transform().LocalPosition().y, 345, 1e-3f);  // 3 × 115
    // A click in the list moves the dots as the arrows do.
    m->SelectRims(1);
    Seconds(0.6f);
    EXPECT_NEAR(column->transform().LocalPosition().y, 115, 1e-3f);
    std::vector<Ref<GameObject>> dots = m->selectorDots;
    Call(*m, "BackButton");
    Frames(2);
    EXPECT_TRUE(m->selectorDots.empty());
    for (const Ref<GameObject>& d : dots) EXPECT_EQ(d.get(), nullptr);
    EXPECT_FALSE(Shown("VisualPanel/Selector/Dots"));
}

TEST_F(PopupsFixture, TheHelpButtonExplainsTheScreenItIsOn) {
    OpenWith(1000);
    ASSERT_EQ(Click("UpBar/HelpButton"), "");
    EXPECT_TRUE(Shown("Question"));
    const std::string garageHelp =
        Widget("Question/Window/QuestionLabel").GetComponent<Text>()->text;
    EXPECT_NE(garageHelp.find("showroom"), std::string::npos);
    Back();
    EXPECT_FALSE(Shown("Question"));
    Call(*m, "OpenUpgrade");
    Seconds(1.2f);
    ASSERT_EQ(Click("UpBar/HelpButton"), "");
    EXPECT_NE(Widget("Question/Window/QuestionLabel").GetComponent<Text>()->text.find("upgrade"),
              std::string::npos);
    // The round button takes a click only on its disc: a corner of its square passes by.
    Image* disc = Widget("UpBar/HelpButton").GetComponent<Image>();
    EXPECT_GT(disc->alphaHitTestMinimumThreshold, 0);
}

TEST_F(PopupsFixture, AWarningShowsItsTextAndCloses) {
    OpenWith(1000);
    m->MainWarning("The car is wrecked.");
    EXPECT_TRUE(Shown("MainWarning"));
    EXPECT_EQ(Widget("MainWarning/Window/WarningLabel").GetComponent<Text>()->text,
              "The car is wrecked.");
    Back();
    EXPECT_FALSE(Shown("MainWarning"));
    EXPECT_EQ(m->currentMenu, "Garage");
}

TEST_F(PopupsFixture, ThePaintReflectsTheShowroomOnlyInTheGarage) {
    OpenWith(1000);
    ASSERT_TRUE(TheManager::carMainMaterial);
    auto reflection = engine.resources().load<CubeTexture>("Garage/Reflection");
    ASSERT_TRUE(reflection);
    for (const auto& m : {TheManager::carMainMaterial, TheManager::hoodMat, TheManager::roofMat}) {
        EXPECT_EQ(m->GetCubeTexture("_Cube"), reflection) << m->name;
        EXPECT_FLOAT_EQ(m->GetFloat("_ReflectStrength1"), 0.8f);
    }
    // Leaving the garage takes the showroom out of the shared paint.
    ASSERT_TRUE(engine.scenes().LoadSceneNow("SceneLoader"));
    Frames(2);
    EXPECT_EQ(TheManager::carMainMaterial->GetCubeTexture("_Cube"), nullptr);
    EXPECT_FLOAT_EQ(TheManager::carMainMaterial->GetFloat("_ReflectStrength1"), 0);
}

TEST_F(PopupsFixture, ALockedGarageShowsOnlyThePermissionPanelAndIgnoresItsKeys) {
    PermissionService* p = engine.GetSystem<PermissionService>();
    ASSERT_NE(p, nullptr);
    p->storageReadableWithout = false;
    p->answer = SandboxPermission::Denied;
    OpenWith(1000);
    EXPECT_FALSE(m->upBarParent->activeInHierarchy());
    EXPECT_FALSE(m->mainMenuParent->transform().Parent()->gameObject().activeSelf());
    auto* check = engine.FindObjectOfType<CheckPermission>();
    ASSERT_NE(check, nullptr);
    EXPECT_TRUE(check->PermissionRequiredParent->activeInHierarchy());
    // The back control has no garage screen to act on.
    Back();
    EXPECT_FALSE(m->exitGameConfirmation->activeSelf());
    EXPECT_EQ(m->currentMenu, "Garage");
}

}  // namespace
}  // namespace sl
