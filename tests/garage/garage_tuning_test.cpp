// Upgrades, the customisation checkout, the back button and the tuning sub-menus on the real
// garage scene.
#include "garage_fixture.h"

#include "car/car_keepers.h"
#include "garage/garage_widgets.h"
#include "garage/mode_carousel.h"
#include "garage/story_intro.h"
#include "garage/tuning_color_setter.h"
#include "platform/render/material.h"
#include "platform/ui/controls.h"
#include "platform/ui/graphic.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/scroll_list.h"

namespace sl {
namespace {

// Helpers for tests that walk through the menus by action name. Do dereferences m, so a garage
// must be open before it is called.
struct TuningFixture : GarageFixture {
    void Do(std::initializer_list<const char*> actions) {
        for (const char* a : actions) {
            Call(*m, a);
            // The pause after each action gives timed menu moves a chance to finish before the
            // next action, which may depend on the menu it opened.
            Seconds(1.2f);
        }
    }
    std::string Text(const std::string& path) {
        // The sl:: prefix is needed because inside this struct the plain name Text means the
        // method, which hides the widget type.
        return Widget(path).GetComponent<sl::Text>()->text;
    }
};

TEST_F(TuningFixture, UpgradeLevelsFromNoneToTheMaximum) {
    OpenWith(1000000);
    Do({"OpenUpgrade"});
    EXPECT_EQ(m->currentMenu, "Upgrade");
    EXPECT_EQ(Text("UpgradePanel/NitroItem/Row/Level"), "LEVEL 1 / 20");  // nitro starts at 1
    EXPECT_EQ(Text("UpgradePanel/NitroItem/Row/Price"), "$1,000");        // 500 × 2 × level 1
    int64_t paid = 0;
    for (int level = 0; level < 20; ++level) {
        // The price is measured as the drop in cash around each call, so the test checks what was
        // really charged and not what a label says.
        const int32_t before = TheManager::cash;
        Call(*m, "UpgradeEngine");
        paid += before - TheManager::cash;
        // The price grows with the level bought: the first costs 400, the second 800 and the
        // twentieth 8,000.
        EXPECT_EQ(before - TheManager::cash, 400 * (level + 1)) << level;
    }
    // The levels 1 to 20 add up to 210, so the full engine costs 400 × 210 = 84,000.
    EXPECT_EQ(paid, 400 * 210);
    EXPECT_EQ(prefs().getInt("130CurrentEngineLevel"), 20);
    Call(*m, "UpgradeEngine");  // past the maximum: nothing is sold
    EXPECT_EQ(prefs().getInt("130CurrentEngineLevel"), 20);
    EXPECT_EQ(TheManager::cash, 1000000 - 84000);
    // At the maximum the buy button gives way to the Max mark. The check after reopening shows
    // that this comes from the stored level and not only from the last purchase.
    EXPECT_FALSE(Widget("UpgradePanel/EngineItem/Row/Button").activeSelf());
    EXPECT_TRUE(Widget("UpgradePanel/EngineItem/Row/Max").activeSelf());
    // Reopening keeps it so.
    Do({"BackButton", "OpenUpgrade"});
    EXPECT_TRUE(Widget("UpgradePanel/EngineItem/Row/Max").activeSelf());
    EXPECT_EQ(prefs().getInt("Cash"), 1000000 - 84000);
}

TEST_F(TuningFixture, AnUpgradeWithExactlyTheCashLeavesNothing) {
    // The first engine level costs exactly this much. The second would cost 800, so the second
    // call must leave the level at 1 and show the notice.
    OpenWith(400);
    Do({"OpenUpgrade"});
    Call(*m, "UpgradeEngine");
    EXPECT_EQ(TheManager::cash, 0);
    Call(*m, "UpgradeEngine");
    EXPECT_EQ(prefs().getInt("130CurrentEngineLevel"), 1);
    EXPECT_TRUE(Widget("NotCash").activeSelf());
}

// The back button, one step at a time, from every sub-state of the menus.
TEST_F(TuningFixture, BackFromEverySubState) {
    // With no cash at the start, the balance check at the end shows that no route through the
    // menus charged or paid anything.
    OpenWith(0);
    struct Path {
        std::vector<const char*> open;
        // Each pair describes the state after one press of back. An empty sub-state means that
        // currentCustomizationMenu is not compared for that step.
        std::vector<std::pair<std::string, std::string>> backs;  // menu, sub-state after a back
    };
    const Path paths[] = {
        {{"OpenUpgrade"}, {{"Garage", ""}}},
        {{"OpenVisual"}, {{"Garage", ""}}},
        {{"OpenVisual", "OpenPaint", "OpenFullPaint"},
         {{"Visual", "PaintMain"}, {"Visual", "Main"}, {"Garage", ""}}},
        {{"OpenVisual", "OpenMetal", "OpenHoodMetal"},
         {{"Visual", "MetalMain"}, {"Visual", "Main"}}},
        {{"OpenVisual", "OpenVinyls", "OpenPlainVinyls"},
         {{"Visual", "VinylsMain"}, {"Visual", "Main"}}},
        {{"OpenVisual", "OpenLeds"}, {{"Visual", "Main"}}},
        {{"OpenVisual", "OpenWindowTint"}, {{"Visual", "Main"}}},
        {{"OpenVisual", "OpenRims"}, {{"Visual", "Main"}}},
        {{"OpenVisual", "OpenTuningStance"}, {{"Visual", "Main"}, {"Garage", ""}}},
        {{"OpenParts", "OpenSpoilers"}, {{"Parts", ""}, {"Garage", ""}}},
        {{"LookButton"}, {{"Garage", ""}}},
        {{"OpenSettings"}, {{"Garage", ""}}},
    };
    for (const Path& p : paths) {
        // The actions run in order because each deeper menu is reached from the one before:
        // OpenVisual, then OpenPaint, then OpenFullPaint.
        for (const char* a : p.open) Do({a});
        for (const auto& [menu, sub] : p.backs) {
            Do({"BackButton"});
            EXPECT_EQ(m->currentMenu, menu) << p.open.back();
            if (!sub.empty()) {
                EXPECT_EQ(m->currentCustomizationMenu, sub) << p.open.back();
            }
            // Coming back to the parts list must also clear the chosen kind, or the screen would
            // still count as being inside the spoilers.
            if (menu == "Parts") {
                EXPECT_EQ(m->currentPartKind, "") << p.open.back();
            }
        }
        while (m->currentMenu != "Garage") Do({"BackButton"});
        // Some paths stop short of the garage: the LED path ends on Visual / Main. The loop above
        // backs out the rest of the way so that each path starts from the same place.
        EXPECT_TRUE(m->currentAltMenu.empty());
    }
    EXPECT_EQ(TheManager::cash, 0);
}

TEST_F(TuningFixture, BackAfterAPreviewRestoresTheStoredLookAndStoresNothing) {
    OpenWith(100000);
    const std::string before = prefs().getString("130CurrentBodyColor");
    Do({"OpenVisual", "OpenPaint", "OpenFullPaint"});
    m->tuningColorSetter->SetHue(0.6f);
    // This shows that the hue really changed the shared material. Without it, the check for the
    // old red after going back would also pass if the preview had done nothing.
    EXPECT_NE(TheManager::carMainMaterial->color().b, 0.1f);
    Do({"BackButton"});
    EXPECT_EQ(prefs().getString("130CurrentBodyColor"), before);
    // The stored colour was never altered, so the material itself must be put back as well, here
    // to a red of 0.85.
    EXPECT_NEAR(TheManager::carMainMaterial->color().r, 0.85f, 1e-5f);
    EXPECT_EQ(TheManager::cash, 100000);
}

TEST_F(TuningFixture, APurchaseClearsThePendingItem) {
    OpenWith(100000);
    Do({"OpenVisual", "OpenPaint", "OpenHoodPaint"});
    Call(*m, "ConfirmationAskCustomization");
    // Here the purchase handler is called directly, without ConfirmYes, and the hood paint costs
    // 100.
    Call(*m, "BuyCustomizationYes");
    EXPECT_EQ(TheManager::cash, 100000 - 100);
    EXPECT_EQ(prefs().getInt("Cash"), 100000 - 100);  // the direct checkout saves too
    // Nothing stays pending: asking and confirming again charges nothing.
    Call(*m, "ConfirmationAskCustomization");
    // Both ways of confirming are tried, since either could charge a second time if the item were
    // still pending after the purchase.
    Call(*m, "ConfirmYes");
    Call(*m, "BuyCustomizationYes");
    EXPECT_EQ(TheManager::cash, 100000 - 100);
}

TEST_F(TuningFixture, ThePartsScreenChargesOnlyWhatItPriced) {
    OpenWith(100000);
    // Three backs lead from the full paint through PaintMain and Main to the garage. The name of
    // the paint survives them, which sets up the case below.
    Do({"OpenVisual", "OpenPaint", "OpenFullPaint", "BackButton", "BackButton", "BackButton"});
    EXPECT_EQ(m->currentCustomizationName, "FULL BODY PAINT");  // left pending by the preview
    Do({"OpenParts"});
    // The pending name is still the paint, which the parts screen did not price, so applying here
    // must leave the balance alone.
    m->ApplyChanges();
    EXPECT_EQ(TheManager::cash, 100000);
    // Its own item: a spoiler, bought once and then fitted for nothing.
    Do({"OpenSpoilers", "SelectorUp"});
    EXPECT_EQ(m->currentCustomizationName, "SPOILER");
    const int32_t price = m->currentCustomizationPrice;
    // A price of zero would make the later balance check pass without any charge, so it is ruled
    // out first.
    EXPECT_GT(price, 0);
    Call(*m, "ConfirmationAskCustomization");
    Call(*m, "ConfirmYes");
    Seconds(1);
    EXPECT_EQ(TheManager::cash, 100000 - price);
    // The fitted spoiler and the owned spoiler have separate keys. Both begin with the car's ID,
    // so this ownership belongs to car 130 alone.
    EXPECT_EQ(prefs().getString("130CurrentSpoilerID"), "001");
    EXPECT_EQ(prefs().getInt("130Spoiler001"), 1);
}

TEST_F(TuningFixture, ABoughtRimIsOwnedAndTheFittedRimIsNotSoldAgain) {
    OpenWith(100000);
    Do({"OpenVisual", "OpenRims"});
    // The rim IDs run one ahead of the list index: index 3 is "004" and index 0 is "001".
    m->SelectRims(3);  // "004", 3,000
    EXPECT_EQ(m->currentCustomizationPrice, 3000);
    Call(*m, "ConfirmationAskCustomization");
    Call(*m, "ConfirmYes");
    Seconds(1);
    EXPECT_EQ(TheManager::cash, 97000);
    // Ownership of a rim has no car ID in its key, unlike the fitted rim checked next, which is
    // stored for car 130.
    EXPECT_EQ(prefs().getInt("RimID004"), 1);
    EXPECT_EQ(prefs().getString("130CurrentRimID"), "004");
    // Back on the stock rim: owned, fitted for nothing.
    Do({"OpenRims"});
    m->SelectRims(0);
    EXPECT_TRUE(Widget("VisualPanel/Customization/SelectRim").activeSelf());
    Call(*m, "ConfirmationAskCustomization");
    // For an owned rim, asking already fits it: no question opens and the new rim is stored
    // without ConfirmYes.
    EXPECT_FALSE(m->ConfirmationPending());
    EXPECT_EQ(prefs().getString("130CurrentRimID"), "001");
    EXPECT_EQ(TheManager::cash, 97000);
    // The fitted rim shows as installed.
    Do({"OpenRims"});
    m->SelectRims(0);
    // A rim has three states here: for sale, owned but not fitted (SelectRim), and fitted
    // (Installed). The last must also hide the install button.
    EXPECT_TRUE(Widget("VisualPanel/Customization/Installed").activeSelf());
    EXPECT_FALSE(Widget("VisualPanel/Customization/InstallButton").activeSelf());
}

TEST_F(TuningFixture, TheStoredTireSizeOrTheStockOne) {
    OpenWith(0);
    // The key is written after the garage has opened, so the rims menu has to read it when it is
    // entered. The same holds for the deletion further down.
    prefs().setString("130CurrentTireSizeID", "050");
    Do({"OpenVisual", "OpenRims"});
    EXPECT_EQ(m->selectedTireSizeID, "050");
    // The size is held both as an ID and as a level, and the two must agree: "050" goes with level
    // 2.
    EXPECT_EQ(m->currentRimSizeLevel, 2);
    Do({"BackButton"});
    prefs().deleteKey("130CurrentTireSizeID");
    Do({"OpenRims"});
    EXPECT_EQ(m->selectedTireSizeID, "010");  // car 130's stock size
}

TEST_F(TuningFixture, AVinylIsInstalledOnlyInItsOwnFamily) {
    OpenWith(100000);
    prefs().setString("130CurrentVinylType", "Plain");
    prefs().setString("130CurrentVinylName", "003");
    // The vinyl keys were changed behind the garage's back, so the current car's values are loaded
    // again before the menu uses them.
    TheManager::GetCurrentCarValues(true);
    Do({"OpenVisual", "OpenVinyls", "OpenColorfulVinyls"});
    EXPECT_EQ(m->currentArrayNumber, 0);  // another family opens on its first vinyl
    // This is the same position as the fitted plain vinyl "003", but in another family. Comparing
    // the number without the type would wrongly show it as installed.
    m->SelectVinyl(3);
    EXPECT_FALSE(Widget("VisualPanel/Customization/Installed").activeSelf());
    EXPECT_TRUE(Widget("VisualPanel/Customization/InstallButton").activeSelf());
    Do({"BackButton", "OpenPlainVinyls"});
    // Vinyl "003" sits at index 3 because index 0 is "no vinyl". The rims differ, with "004" at
    // index 3.
    EXPECT_EQ(m->currentArrayNumber, 3);  // its own family opens on it
    EXPECT_TRUE(Widget("VisualPanel/Customization/Installed").activeSelf());
    m->SelectVinyl(0);
    EXPECT_FALSE(Widget("VisualPanel/ColorSetter").activeSelf());  // no tint for "no vinyl"
    m->SelectVinyl(2);
    EXPECT_TRUE(Widget("VisualPanel/ColorSetter").activeSelf());
}

TEST_F(TuningFixture, TheSelectorArrowsHoldAtBothEnds) {
    OpenWith(0);
    Do({"OpenVisual", "OpenVinyls", "OpenCamouflageVinyls"});
    EXPECT_FALSE(Widget("VisualPanel/Selector/Down").GetComponent<Button>()->interactable);
    // The call bypasses the disabled button, so the handler has to keep the index from going below
    // 0.
    Call(*m, "SelectorDown");
    EXPECT_EQ(m->currentArrayNumber, 0);
    for (int i = 0; i < 30; ++i) Call(*m, "SelectorUp");
    // The limit comes from the list on show, so the check holds for whatever number of camouflage
    // textures there is, as long as 30 steps reach the end.
    EXPECT_EQ(m->currentArrayNumber, int(m->currentShowingTextures->size()) - 1);
    EXPECT_FALSE(Widget("VisualPanel/Selector/Up").GetComponent<Button>()->interactable);
    EXPECT_TRUE(Widget("VisualPanel/Selector/Down").GetComponent<Button>()->interactable);
}

TEST_F(TuningFixture, RimGlossPreviewedIsTheGlossStored) {
    OpenWith(100000);
    Do({"OpenVisual", "OpenPaint", "OpenRimPaint"});
    TuningColorSetter& tcs = *m->tuningColorSetter;
    tcs.SetSoftness(0.8f);
    tcs.ApplyColor();
    // The gloss is read back from the material and compared with itself after the purchase, so the
    // test does not depend on how a softness of 0.8 is turned into gloss.
    const float previewed = TheManager::rimMat->GetFloat("_Glossiness");
    Call(*m, "ConfirmationAskCustomization");
    Call(*m, "ConfirmYes");
    Seconds(1);
    EXPECT_NEAR(prefs().getFloat("130CurrentRimSoftness"), 0.8f, 1e-6f);
    // A purchase that applied the stored value by a different rule than the preview would change
    // the look at the moment of paying.
    EXPECT_NEAR(TheManager::rimMat->GetFloat("_Glossiness"), previewed, 1e-6f);
}

TEST_F(TuningFixture, OpeningFullPaintLeavesTheLookAndShowsTheStoredGloss) {
    OpenWith(100000);
    Do({"OpenVisual", "OpenPaint", "OpenFullPaint"});
    // The label is not the stored softness as a plain percentage: 0.97 is stored when this is
    // confirmed, yet the slider reads 88%.
    EXPECT_EQ(Text("VisualPanel/Softness/Slider/Value"), "88%");
    EXPECT_NEAR(TheManager::carMainMaterial->color().r, 0.85f, 1e-5f);
    // The colour is kept as text and compared exactly, so buying without touching the controls
    // must give back the very same string.
    const std::string color = prefs().getString("130CurrentBodyColor");
    Call(*m, "ConfirmationAskCustomization");
    Call(*m, "ConfirmYes");
    Seconds(1);
    // Confirming untouched stores the present colour, softness 0.97 and no metal.
    EXPECT_EQ(prefs().getString("130CurrentBodyColor"), color);
    EXPECT_NEAR(prefs().getFloat("130CurrentBodySoftness"), 0.97f, 1e-6f);
    EXPECT_EQ(prefs().getFloat("130CurrentRoofMetallic"), 0.0f);
}

TEST_F(TuningFixture, MetalOffersNothingToBuyUntilAPresetIsChosen) {
    OpenWith(100000);
    Do({"OpenVisual", "OpenMetal", "OpenRimMetal"});
    // Until a preset is picked there is no choice to price, so the button stays hidden and nothing
    // can be bought by accident.
    EXPECT_FALSE(Widget("VisualPanel/Customization/InstallButton").activeSelf());
    m->ChooseMetalPreset(Color(0.9f, 0.75f, 0.25f, 1), 1, 2);
    EXPECT_EQ(m->currentCustomizationPrice, 60);  // 30 × 2 × level 1
    EXPECT_TRUE(Widget("VisualPanel/Customization/InstallButton").activeSelf());
}

TEST_F(TuningFixture, TheDriveButtonAndTheModeCardsLeaveOnce) {
    OpenWith(0);
    m->DriveButton(DriveMode::drift);
    // The first request wins. Neither the second mode nor the Drive call may replace it while the
    // garage is already leaving, so the mode stays drift.
    m->DriveButton(DriveMode::parkour);
    Call(*m, "Drive");
    Seconds(3.5f);
    EXPECT_EQ(TheManager::driveMode, DriveMode::drift);
    EXPECT_EQ(SceneLoaderManager::sceneNameToLoad, "Freeroam");
}

TEST_F(TuningFixture, TheModeRowSnapsToTheNearestCard) {
    OpenWith(0);
    ScrollModeCtrl& row = *m->scrollModeCtrl;
    // Offsets count from originX, and dragging right leads to lower cards: 150 is still nearest to
    // card 1, 250 is nearest to card 0, and -260 to card 2.
    for (const auto& [offset, card] : {std::pair{150.0f, 1}, {250.0f, 0}, {-260.0f, 2}}) {
        // StartMove and EndMove stand in for a finger. The position is set directly in between,
        // and EndMove picks the card from where the row was left.
        row.StartMove();
        row.contentRect->SetAnchoredX(row.originX + offset);
        row.EndMove();
        Seconds(0.3f);
        EXPECT_EQ(row.point, card) << offset;
        // The chosen card alone is not enough: the row must also have come to rest on that card's
        // position, within half a unit.
        EXPECT_NEAR(row.contentRect->anchoredPosition().x, row.originX + ModeCardX(card), 0.5f);
    }
}

TEST_F(TuningFixture, APagedViewWithFewerPagesOpensOnItsLast) {
    OpenWith(0);
    Do({"OpenParts"});
    CustomScollView* view = engine.FindObjectOfType<CustomScollView>();
    ASSERT_NE(view, nullptr);
    ASSERT_EQ(view->objChil.size(), 2u);
    EXPECT_EQ(view->index, 1);  // asked for page 2 of 2
    view->Next();
    // With two pages index 1 is the last, so Next must hold there, while Previous still works and
    // leads to index 0.
    EXPECT_EQ(view->index, 1);
    view->Previous();
    EXPECT_EQ(view->index, 0);
}

TEST_F(GarageFixture, AOneLineDialogueClosesOnTheFirstTap) {
    ASSERT_TRUE(engine.scenes().LoadSceneNow("StoryIntro"));
    UIGaraCtrl* d = engine.FindObjectOfType<UIGaraCtrl>();
    ASSERT_NE(d, nullptr);
    // The lines are replaced before any time passes, so the dialogue plays with a single one.
    d->talk = {"Only line."};
    Seconds(5);
    d->TapToContinue();
    Seconds(1.5f);
    // The only line has index 0. The tap must end the dialogue and bring up GetCar without moving
    // the index past the end of the list.
    EXPECT_EQ(d->numTalk, 0);
    EXPECT_TRUE(FindWidgetObject(*engine.Find("IntroCanvas"), "GetCar").activeSelf());
}

}  // namespace
}  // namespace sl

namespace sl {
namespace {

TEST_F(TuningFixture, TheWheelScrollsTheRimListAndADragGlides) {
    OpenWith(0);
    Do({"OpenVisual", "OpenRims"});
    ScrollList* list = Widget("VisualPanel/RimsList").GetComponent<ScrollList>();
    ASSERT_NE(list, nullptr);
    RectTransform* content = Widget("VisualPanel/RimsList/Content").GetComponent<RectTransform>();
    // The starting offset is taken as a baseline, so the checks measure movement and do not depend
    // on the layout.
    const float top = content->anchoredPosition().y;
    UiSystem& ui = *engine.GetSystem<UiSystem>();
    // The wheel is aimed at an item inside the list, so the scroll has to find its way from the
    // child up to the ScrollList.
    EXPECT_EQ(ui.Scroll(engine, Widget("VisualPanel/RimsList/Content/Item01"), -2), "");
    // Two notches of 159 units move the content by 318. Its y grows as the list moves down,
    // although the wheel value is negative.
    EXPECT_NEAR(content->anchoredPosition().y, top + 2 * 159, 0.5f);  // down the list
    // Up past the first item: the list stops at its start.
    ui.Scroll(engine, Widget("VisualPanel/RimsList/Content/Item02"), 20);
    const float first = content->anchoredPosition().y;
    EXPECT_LE(first, top + 0.5f);
    // A flick: the content glides on after the release and comes to rest.
    PointerData d;
    list->OnBeginDrag(d);
    // A frame runs after each step so that the list can work out a speed from movement over time.
    // Three steps of 40 units make the flick.
    for (int i = 0; i < 3; ++i) {
        d.delta = {0, 40};
        list->OnDrag(d);
        Frames(1);
    }
    list->OnEndDrag(d);
    const float released = content->anchoredPosition().y;
    // The release must keep the speed of the drag, because the glide checked below is driven by
    // it.
    EXPECT_GT(list->velocity(), 0);
    Frames(10);
    EXPECT_GT(content->anchoredPosition().y, released);
    Seconds(4);
    // The speed must become exactly zero. A glide that merely shrank forever would keep the list
    // moving by tiny amounts.
    EXPECT_EQ(list->velocity(), 0);
}

}  // namespace
}  // namespace sl

namespace sl {
namespace {

TEST_F(TuningFixture, LedsAndWindowTintStoreTheirOwnKeys) {
    OpenWith(100000);
    prefs().setColor("130CurrentWindowColor", Color(0.05f, 0.05f, 0.08f, 0.5f));
    Do({"OpenVisual", "OpenWindowTint"});
    // As with the softness, the label is not the raw value: an alpha of 0.5 reads 55%, while the
    // setter holds 0.5.
    EXPECT_EQ(Text("VisualPanel/Tint/Slider/Value"), "55%");
    EXPECT_NEAR(m->tuningColorSetter->transparency, 0.5f, 1e-5f);
    m->tuningColorSetter->SetTransparency(0.3f);
    m->tuningColorSetter->ApplyColor();
    Call(*m, "ConfirmationAskCustomization");
    Call(*m, "ConfirmYes");
    Seconds(1);
    // The tint strength is stored in the alpha of the window colour, so the transparency of 0.3
    // must turn up there.
    EXPECT_NEAR(prefs().getColor("130CurrentWindowColor").a, 0.3f, 1e-5f);
    EXPECT_EQ(TheManager::cash, 100000 - 200);

    Do({"OpenLeds"});
    m->tuningColorSetter->SetHue(0.33f);
    Call(*m, "ConfirmationAskCustomization");
    Call(*m, "ConfirmYes");
    Seconds(1);
    // The LEDs have an enabled flag besides their colour, so buying a colour must switch them on
    // too.
    EXPECT_EQ(prefs().getInt("130CarLedEnabled"), 1);
    // A hue of 0.33 is green, so a high green channel shows that the chosen colour was the one
    // stored.
    EXPECT_GT(prefs().getColor("130CurrentCarLedColor").g, 0.5f);
    // The tint took 200 and the LEDs 2,000, which leaves 97,800.
    EXPECT_EQ(TheManager::cash, 100000 - 200 - 2000);
    EXPECT_TRUE(m->carKeeper->ledProjector->activeSelf());
    // A car without LEDs puts the shadow back to its own size.
    m->NextCar();
    EXPECT_FALSE(m->carKeeper->ledProjector->activeSelf());
}

}  // namespace
}  // namespace sl

namespace sl {
namespace {

TEST_F(TuningFixture, TheOrbitTurnsWithTheDragAndComesBackToRestOnReset) {
    OpenWith(0);
    CameraRotateAroundObject& orbit = *m->cameraRotateAround;
    orbit.Drag({200, 0});
    orbit.EndDrag();
    Frames(1);
    const float yaw = orbit.yaw();
    EXPECT_GE(yaw, 200 * orbit.degreesPerUnit);
    // The turn must cover the whole drag, plus at most one frame of glide: 360 degrees a second
    // over 60 frames is 6 degrees, with 0.1 of slack.
    EXPECT_LE(yaw, 200 * orbit.degreesPerUnit + 360.0f / 60 + 0.1f);
    Frames(20);
    EXPECT_GT(orbit.yaw(), yaw);  // glides on after the release
    orbit.Drag({0, 1000});        // pitch is held within its range
    // A drag of 1,000 units is meant to overshoot the range, so the pitch must be cut to its
    // limits already during the drag.
    EXPECT_GE(orbit.pitch(), orbit.minPitch);
    EXPECT_LE(orbit.pitch(), orbit.maxPitch);
    orbit.EndDrag();
    Do({"OpenCars"});  // a menu move sets the reset flag
    Seconds(3);
    // The return must end on exactly zero and then clear its own flag, or the reset would go on
    // after the camera is back.
    EXPECT_EQ(orbit.yaw(), 0);
    EXPECT_EQ(orbit.pitch(), 0);
    EXPECT_FALSE(orbit.reset);
}

}  // namespace
}  // namespace sl
