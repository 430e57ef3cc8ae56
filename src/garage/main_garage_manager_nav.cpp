// MainGarageManager: the menus, the back button, the camera moves, the settings the garage
// writes, repair and rewarded diamonds, messages, quitting and driving out.
#include <algorithm>

#include "ads/ads_manager.h"
#include "car/car_deformation.h"
#include "car/car_keepers.h"
#include "car/car_paint.h"
#include "car/stock_car_properties.h"
#include "garage/garage_internal.h"
#include "garage/garage_widgets.h"
#include "garage/main_garage_manager.h"
#include "garage/mode_carousel.h"
#include "garage/tuning_color_setter.h"
#include "platform/core/engine.h"
#include "platform/core/format.h"
#include "platform/core/log.h"
#include "platform/physics/rigidbody.h"
#include "platform/render/render_settings.h"
#include "platform/store/preference_store.h"
#include "platform/ui/alpha_group.h"
#include "platform/ui/controls.h"
#include "state/scene_loader_manager.h"
#include "state/the_manager.h"
#include "ui/garage_popups.h"
#include "ui/setting_parent_gara.h"
#include "ui/slider_percentage.h"
#include "vehicle/vehicle_controller.h"

namespace sl {

using garage::Tweens;
using Place = AdsManager::PositionAds;

// Takes its arguments in the order rotY, z, y, x, rotX, so TweenCamera(-140, cameraStartZ, 0, 0,
// 5) turns the centre to {5, -140, 0} and slides the camera to the local offset {0, 0,
// cameraStartZ}. The pivot between them goes back to zero so that a turn left on it does not add
// to the pose.
void MainGarageManager::TweenCamera(float rotY, float z, float y, float x, float rotX) {
    if (GameObject* c = cameraCenter.get())
        Tweens().Rotate(*c, {rotX, rotY, 0}, 1).SetEase(Ease::InOutCubic);
    if (GameObject* cam = myCamera.get())
        Tweens().MoveLocal(*cam, {x, y, z}, 1).SetEase(Ease::InOutCubic);
    if (CameraRotateAroundObject* o = cameraRotateAround.get()) o->reset = true;
    if (GameObject* p = cameraRotatePivot.get())
        Tweens().RotateLocal(*p, {0, 0, 0}, 1).SetEase(Ease::InOutCubic);
}

// Restores the camera's local offset and the height of the centre but leaves the centre's rotation
// alone; a caller that also needs the angle uses TweenCamera or CenterTo.
void MainGarageManager::CameraHome() {
    if (GameObject* cam = myCamera.get())
        Tweens().MoveLocal(*cam, {0, 0, cameraStartZ}, 2).SetEase(Ease::OutCubic);
    if (GameObject* c = cameraCenter.get()) Tweens().MoveY(*c, 1, 1).SetEase(Ease::OutCubic);
}

namespace {
// Turns and moves the centre in the same second, so both halves of the move end together. An empty
// reference is skipped.
void CenterTo(const Ref<GameObject>& center, Vec3 euler, Vec3 pos) {
    if (GameObject* c = center.get()) {
        Tweens().Rotate(*c, euler, 1).SetEase(Ease::InOutCubic);
        Tweens().Move(*c, pos, 1).SetEase(Ease::InOutCubic);
    }
}
// An empty reference or an object without a Button is passed over silently, so callers need no
// checks of their own.
void SetInteractable(const Ref<GameObject>& obj, bool on) {
    if (GameObject* o = obj.get())
        if (Button* b = o->GetComponent<Button>()) b->interactable = on;
}
}  // namespace

void MainGarageManager::ChangeTitle(const std::string& text) {
    StartSequence(ChangeTitleCo(text));
}

namespace {
// What the help button says on each of the garage's screens, by the screen's title.
std::string HelpFor(const std::string& title) {
    // These strings must match the ones handed to ChangeTitle exactly. Any other title, "GARAGE"
    // included, falls through to the showroom text at the end.
    if (title == "UPGRADE")
        return "Each upgrade level makes the car faster, quicker or grippier for good. A level "
               "costs more than the one before it, and more on a better car.";
    if (title == "CUSTOMIZE")
        return "Paint, metal, vinyls, rims, stance, LEDs and window tint. Try anything: the car "
               "only keeps what you pay for, and BACK puts it as it was.";
    if (title == "PARTS")
        return "Spoilers and hoods for this car. Step through them with the arrows and install "
               "the one you like; the car wears it in free roam.";
    if (title == "MAPS")
        return "Where free roam takes you: step through the areas with the arrows or the dots, "
               "then FREE ROAM drives out with the car as it is.";
    return "Step through the showroom with the arrows. Buy a car, upgrade and customise the ones "
           "you own, then DRIVE or pick a challenge card to head out.";
}
}  // namespace

// The text is taken by value because the sequence resumes a frame later, when the string the
// caller referred to may be gone.
Sequence MainGarageManager::ChangeTitleCo(std::string text) {
    co_await NextFrame{};
    SetText(mainTitleLabel, text);
    // The help follows the title in the same step, so the button explains the screen whose name is
    // showing.
    if (QuestionMarkButton* q = helpButton.get()) q->explanation = HelpFor(text);
}

// Touches just the two car arrows. True still respects the ends of the list: with 5 cars, index 0
// enables only the right arrow, and index 4 only the left, since 4 + 1 is not below 5. False turns
// both off.
void MainGarageManager::SetActiveAllButtons(bool active) {
    SetInteractable(leftArrow, active && currentCarNumber > 0);
    SetInteractable(rightArrow, active && currentCarNumber + 1 < int(cars.size()));
}

void MainGarageManager::SetActiveArrows() {
    SetActiveAllButtons(true);
}

void MainGarageManager::KeepCarSamePlace() {
    StartSequence(KeepCarSamePlaceCo());
}

// Holds the car still for ten frames by clearing its velocities once a frame. The index is read
// again on each pass, so if the player steps on meanwhile, the newly shown car is the one held.
Sequence MainGarageManager::KeepCarSamePlaceCo() {
    for (int i = 0; i < 10; ++i) {
        if (CarIsShown(currentCarNumber))
            if (Rigidbody* rb = cars[size_t(currentCarNumber)]->GetComponent<Rigidbody>()) {
                // Both velocities have to go: clearing the linear one alone would still let the
                // body turn.
                rb->SetVelocity({0, 0, 0});
                rb->SetAngularVelocity({0, 0, 0});
            }
        co_await NextFrame{};
    }
}

void MainGarageManager::SetGraphicsQuality() {
    // The renderer has no ambient-occlusion pass; the level it knows is its shadow quality.
    const int32_t level = TheManager::currentGraphicsLevel();
    // The range check comes before the cast, so a level outside 0 to 2 leaves the renderer's
    // setting as it was instead of becoming an invalid enum value.
    if (level >= 0 && level <= 2) RenderSettings::Of(engine()).graphicsLevel = GraphicsLevel(level);
}

void MainGarageManager::UpdateMainLabels() {
    SetText(cashLabel, FormatNumber(TheManager::cash, "n0"));
    SetText(diamondLabel, FormatNumber(TheManager::diamond, "n0"));
    // Refreshing the labels also saves the balances, so code that changes cash or diamonds can
    // call this afterwards to do both.
    TheManager::SaveMoney();
}

void MainGarageManager::UpdateKMLabels() {
    // Compares with the in-memory unit "MI"; any other value shows KMH.
    SetText(speedUnitLabel, TheManager::currentDistanceUnit == "MI" ? "MPH" : "KMH");
}

// ---- main screen and the menus ----

void MainGarageManager::OpenFirstMenu() {
    // Brings the garage back to the stored car. The arrows go off first and come back last, when
    // currentCarNumber is settled and their limits can be worked out from it.
    ShowInterstialOrRun(Place::menu_choose_mode, [this] {
        SetActiveAllButtons(false);
        Show(driveParent, true);
        CenterTo(cameraCenter, {0, -140, 0}, startedCameraCenterPos);
        // The car is found by its stored id rather than by position. If no car carries that id,
        // currentCarNumber keeps its value and the car already chosen is made current again.
        const std::string stored = engine().prefs().getString("CurrentCarID");
        for (int i = 0; i < int(cars.size()); ++i)
            if (StockCarProperties* p =
                    cars[size_t(i)] ? cars[size_t(i)]->GetComponent<StockCarProperties>() : nullptr)
                if (p->carID == stored) {
                    // The old car is hidden before the index moves, because afterwards nothing
                    // here remembers which one it was. With car 0 showing and the stored id on car
                    // 3, car 0 is switched off and the index becomes 3.
                    if (i != currentCarNumber && CarIsShown(currentCarNumber))
                        cars[size_t(currentCarNumber)]->SetActive(false);
                    currentCarNumber = i;
                }
        MakeCurrent(currentCarNumber);
        // Comes after MakeCurrent, so the values are read once the chosen car is in place, and
        // before ShowCarLook draws on them.
        TheManager::GetCurrentCarValues(true);
        ShowCarLook(true);
        KeepCarSamePlace();
        SetActiveArrows();
    });
}

// Lays out the showroom view. The arrows are off while the panel and camera are set up, then
// SetActiveArrows turns on those that still have a car to go to.
void MainGarageManager::OpenCars() {
    ShowInterstialOrRun(Place::menu_openCars, [this] {
        SetActiveAllButtons(false);
        SetInteractable(settingsButton, true);
        Show(carsMenuParent, true);
        CenterTo(cameraCenter, {0, -145, 0}, {-0.818f, 1.25f, 0.5f});
        if (CameraRotateAroundObject* o = cameraRotateAround.get()) o->reset = true;
        if (GameObject* p = cameraRotatePivot.get())
            Tweens().RotateLocal(*p, {0, 0, 0}, 1).SetEase(Ease::InOutCubic);
        SetActiveArrows();
        currentMenu = "Garage";
    });
}

void MainGarageManager::SelectCarButton() {
    if (!scp || !IsOwned(scp->carID)) return;  // only an owned car can be the current one
    // Must be written before OpenFirstMenu, which looks for the car by this stored id.
    engine().prefs().setString("CurrentCarID", scp->carID);
    currentCarID = scp->carID;
    OpenFirstMenu();
}

// The openers work on the shown car; a car that is not owned has no record to change, so they
// refuse it (its buttons are hidden, but a scenario or key could still call them).
void MainGarageManager::OpenVisual() {
    if (!scp || !IsOwned(scp->carID)) return;
    ShowInterstialOrRun(Place::menu_openVisual, [this] {
        SetActiveAllButtons(false);
        ChangeTitle("CUSTOMIZE");
        if (PerformanceBarsCtrl* p = performanceDashboardParent.get()) p->Close();
        // The id is written to the store, to TheManager and to this object before the values are
        // loaded, so that all three name the shown car while it is being edited.
        engine().prefs().setString("CurrentCarID", scp->carID);
        TheManager::currentCarID = currentCarID = scp->carID;
        TheManager::GetCurrentCarValues(true);
        // BackButton finds its way from these two fields: currentMenu picks the branch and
        // currentCustomizationMenu the level within it. An opener that forgot them would send BACK
        // to the wrong place.
        currentMenu = "Visual";
        currentCustomizationMenu = "Main";
        if (GameObject* c = cameraCenter.get()) Tweens().MoveY(*c, 1, 1).SetEase(Ease::InOutCubic);
        Show(carsMenuParent, false);
        Show(driveParent, false);
        Show(visualParent, true);
        if (AnimUpgradeCtrl* g = visualMainButton.get()) {
            g->Open();
            g->SetTakesTouches(true);
        }
        Show(settingsButton, false);
        // OpenParts shares this label and sets it to INSTALL, so each opener has to write its own
        // word.
        SetText(installTextLabel, "PAINT");
    });
}

void MainGarageManager::OpenParts() {
    if (!scp || !IsOwned(scp->carID)) return;
    ShowInterstialOrRun(Place::menu_openVisual, [this] {
        SetActiveAllButtons(false);
        ChangeTitle("PARTS");
        engine().prefs().setString("CurrentCarID", scp->carID);
        TheManager::currentCarID = currentCarID = scp->carID;
        TheManager::GetCurrentCarValues(true);
        currentMenu = "Parts";
        currentCustomizationMenu = "Main";
        // An empty kind means the choice of kinds is showing; BackButton uses this to tell that
        // level from an open list.
        currentPartKind.clear();
        if (GameObject* c = cameraCenter.get()) Tweens().MoveY(*c, 1, 1).SetEase(Ease::InOutCubic);
        Show(carsMenuParent, false);
        Show(driveParent, false);
        Show(partsParent, true);
        Show(partsListParent, false);
        // The selector arrows and the checkout panel live on the customisation panel.
        Show(visualParent, true);
        Show(settingsButton, false);
        SetText(installTextLabel, "INSTALL");
    });
}

// The popup lies over whatever menu is open, so it records itself in currentAltMenu and leaves
// currentMenu untouched for BackButton to return to.
void MainGarageManager::OpenSettings() {
    ShowInterstialOrRun(Place::menu_settings, [this] {
        Show(settingsParent, true);
        if (SettingParentGara* s = settingParentGara.get()) s->Open();
        if (PerformanceBarsCtrl* p = performanceDashboardParent.get()) p->Close();
        // The distance slider shows the stored multiplier (0.9..1.15 over the bar).
        if (SliderPercentage* s = cameraViewDistanceSlider.get())
            if (Image* bar = s->slider.get()) {
                const float v =
                    engine().prefs().getFloat(TheManager::PlayerKey("CarViewDistanceMultiplier"));
                // The inverse of SetCameraViewDistance: a stored 1.0 gives (1.0 - 0.9) / 0.25 =
                // 0.4 of the bar. The two formulas must change together, or the slider would
                // reopen at a different place from where it was left.
                bar->SetFillAmount((v - 0.9f) / 0.25f);
                s->UpdateLabel();
            }
        currentAltMenu = "SettingsMenu";
    });
}

void MainGarageManager::LookButton() {
    Show(cameraRotateButton, true);
    currentMenu = "LookCar";
    SetActiveAllButtons(false);
    Show(carsMenuParent, false);
    Show(driveParent, false);
    if (PerformanceBarsCtrl* p = performanceDashboardParent.get()) p->Close();
    Show(lookMenuParent, true);
    // Moves a pivot of its own instead of the camera, so leaving the look-around just has to bring
    // this pivot back to zero.
    if (GameObject* a = cameraAnimPivot.get())
        Tweens().MoveLocal(*a, {0, 0.1f, -4.5f}, 1).SetEase(Ease::InOutCubic);
}

// Clears the controls shared by the customisation and parts editors. The panels that hold them
// stay as they are; each caller decides about those.
void MainGarageManager::HideCustomizationWidgets() {
    Show(colorSetterParent, false);
    Show(installButton, false);
    Show(customizationCostParent, false);
    Show(softnessSliderObj, false);
    Show(tintSliderObj, false);
    Show(metalSelectorParent, false);
    Show(selectorArrowsParent, false);
    Show(installedSprite, false);
    Show(paintedSprite, false);
}

// Each press goes up one level. The settings popup is tested first because it can lie over another
// menu, then currentMenu picks a single branch. On the plain garage screen just the clean-up in
// step 1 happens.
void MainGarageManager::BackButton() {
    // 1. Always: lists and dots away, the orbit back to rest.
    if (ScrollRimsCtrl* r = scrollRimsCtrl.get()) r->Hide();
    for (const Ref<VinylListCtrl>& l : {scrollPlainCtrl, scrollColorfulCtrl, scrollCamouflage})
        if (VinylListCtrl* v = l.get()) v->Hide();
    Show(customizationPanel, false);
    Show(selectorArrowsParent, false);
    ClearSelectorDots();
    if (CameraRotateAroundObject* o = cameraRotateAround.get()) o->reset = true;

    // 2. The settings popup.
    if (currentAltMenu == "SettingsMenu") {
        if (SettingParentGara* s = settingParentGara.get()) s->ClosePopUp();
        // The garage and drive screens get their panels back here; under any other menu the popup
        // closes without touching them.
        if (currentMenu == "Garage") {
            Show(carsMenuParent, true);
            if (PerformanceBarsCtrl* p = performanceDashboardParent.get()) p->Show();
            Show(settingsButton, true);
        }
        if (currentMenu == "Drive") Show(driveParent, true);
        currentAltMenu.clear();
        // The unit may have been switched in the popup, so the speed label is brought up to date
        // on the way out.
        UpdateKMLabels();
        SetActiveAllButtons(true);
        return;  // one step: the menu under the popup stays as it was
    }

    // 3. Upgrades.
    if (currentMenu == "Upgrade") {
        ChangeTitle("GARAGE");
        if (AnimUpgradeCtrl* u = upgradeParent.get()) u->Close();
        Show(carsMenuParent, true);
        Show(driveParent, true);
        Show(settingsButton, true);
        if (PerformanceBarsCtrl* p = performanceDashboardParent.get()) p->OpenUpgradeToMain();
        CenterTo(cameraCenter, {0, -145, 0}, startedCameraCenterPos);
        Show(cameraRotateButton, true);
        currentMenu = "Garage";
        ShowOwnedLayout(false);
        SetActiveAllButtons(true);
        return;
    }

    // 4. Customisation, one sub-state up.
    if (currentMenu == "Visual") {
        Show(paintedSprite, false);
        // The levels form a tree: Main leads to the garage, PaintMain, VinylsMain and MetalMain
        // lead to Main, and Paint, Vinyls and Metal lead to their own group. Leds, WindowTint,
        // Rims and TuningStance hang directly under Main.
        const std::string sub = currentCustomizationMenu;
        // Shared by the levels directly under Main: it brings the main buttons back, lets them
        // take touches again and records the level.
        auto reopenMain = [this] {
            if (AnimUpgradeCtrl* g = visualMainButton.get()) {
                g->Open();
                g->SetTakesTouches(true);
            }
            currentCustomizationMenu = "Main";
        };
        if (sub == "Main") {
            ChangeTitle("GARAGE");
            if (PerformanceBarsCtrl* p = performanceDashboardParent.get()) p->Show();
            currentMenu = "Garage";
            TweenCamera(-140, cameraStartZ, 0, 0, 5);
            if (AnimUpgradeCtrl* g = visualMainButton.get()) g->Close();
            Show(visualParent, false);
            Show(carsMenuParent, true);
            Show(driveParent, true);
            Show(settingsButton, true);
            CenterTo(cameraCenter, {5, -145, 0}, startedCameraCenterPos);
            ShowOwnedLayout(false);
            SetActiveAllButtons(true);
        } else if (sub == "PaintMain" || sub == "VinylsMain" || sub == "MetalMain") {
            const Ref<AnimUpgradeCtrl>& g = sub == "PaintMain"    ? paintButtons
                                            : sub == "VinylsMain" ? vinylButtons
                                                                  : metalButtons;
            if (AnimUpgradeCtrl* x = g.get()) x->CloseAndLock();
            reopenMain();
        } else if (sub == "Paint" || sub == "Vinyls" || sub == "Metal") {
            const Ref<AnimUpgradeCtrl>& g = sub == "Paint"    ? paintButtons
                                            : sub == "Vinyls" ? vinylButtons
                                                              : metalButtons;
            if (AnimUpgradeCtrl* x = g.get()) {
                x->Open();
                x->SetTakesTouches(true);
            }
            HideCustomizationWidgets();
            SetPartColors();
            CameraHome();
            currentVinylFamily.clear();
            // Relies on the naming of the levels: "Paint" becomes "PaintMain", which the branch
            // above handles on the next press. A new editor with a button group needs a matching
            // pair of names.
            currentCustomizationMenu = sub + "Main";
        } else if (sub == "Leds" || sub == "WindowTint") {
            HideCustomizationWidgets();
            if (sub == "Leds")
                UpdateCarLeds();
            else
                SetPartColors();
            CameraHome();
            reopenMain();
        } else if (sub == "Rims" || sub == "TuningStance") {
            HideCustomizationWidgets();
            Show(tuningStanceParent, false);
            Show(selectRimObj, false);
            if (RimSizeParentCtrl* r = rimSizeParentCtrl.get()) r->Close();
            if (GameObject* c = cameraCenter.get())
                Tweens().MoveY(*c, 1, 1).SetEase(Ease::InOutCubic);
            TweenCamera(-140, cameraStartZ, 0, 0, 5);
            if (sub == "Rims") {
                // The previews are destroyed before the car's current rims are built, so the two
                // sets do not stand on the car together.
                DestroyRimPreviews();
                InstantiateCurrentRims(currentCarNumber);
            } else {
                PreferenceStore& p = engine().prefs();
                // Camber and height are read back from the car's stored values, so a stance that
                // was tried but not stored is dropped.
                SetSuspension(
                    p.getFloat(TheManager::CarKey(currentCarID, "CurrentCamberValue")),
                    p.getFloat(TheManager::CarKey(currentCarID, "CurrentSuspensionHeightValue")));
                if (VehicleController* vc = TheManager::vehicleController.get())
                    vc->steerInput = -0.5f;
            }
            reopenMain();
        }
        // Returns for any sub-level, including a name that no branch matched, so a customisation
        // press cannot run on into the menus below.
        return;
    }

    // 5. The parts menu: a list back to its choice of kinds, the kinds back to the garage. The
    // look-around leaves for the garage too, so neither is a dead end.
    if (currentMenu == "Parts") {
        if (!currentPartKind.empty()) {
            // The stored parts go back on while currentPartKind still names the open list; the
            // kind is cleared afterwards.
            RestoreStoredParts();
            HideCustomizationWidgets();
            Show(partsListParent, false);
            currentPartKind.clear();
            CameraHome();
            // currentMenu stays "Parts", so the next press finds the kind empty and continues to
            // the garage.
            return;
        }
        ChangeTitle("GARAGE");
        Show(partsParent, false);
        // OpenParts showed this panel for its arrows and checkout, so it has to be hidden along
        // with the parts panel.
        Show(visualParent, false);
        currentMenu = "Garage";
        Show(carsMenuParent, true);
        Show(driveParent, true);
        Show(settingsButton, true);
        CenterTo(cameraCenter, {5, -145, 0}, startedCameraCenterPos);
        ShowOwnedLayout(false);
        SetActiveAllButtons(true);
        return;
    }
    if (currentMenu == "Maps") {
        // The map list leaves through a fade, so the title, menu state and panels are changed in
        // BackToCarsCo and not here.
        BackToCarsButton();
        return;
    }
    if (currentMenu == "LookCar") {
        Show(lookMenuParent, false);
        Show(carsMenuParent, true);
        Show(driveParent, true);
        if (PerformanceBarsCtrl* p = performanceDashboardParent.get()) p->Show();
        // Undoes the pull-back made by LookButton.
        if (GameObject* a = cameraAnimPivot.get())
            Tweens().MoveLocal(*a, {0, 0, 0}, 1).SetEase(Ease::InOutCubic);
        currentMenu = "Garage";
        SetActiveAllButtons(true);
    }
}

// ---- driving out ----

void MainGarageManager::DriveCameraMove() {
    if (CameraRotateAroundObject* o = cameraRotateAround.get()) o->reset = true;
    CenterTo(cameraCenter, {0, 0, 0}, {0, 1.6f, 0.1f});
    if (GameObject* p = cameraRotatePivot.get())
        Tweens().RotateLocal(*p, {0, 0, 0}, 1).SetEase(Ease::InOutCubic);
    if (GameObject* d = doorTrs.get()) Tweens().MoveY(*d, 7, 2).SetDelay(0.5f);
    if (GameObject* f = fadeLoading.get()) {
        f->SetActive(true);
        // Set to zero at once because the fade waits 1.5 s; an object switched on at full alpha
        // would cover the scene during that wait.
        if (AlphaGroup* g = f->GetComponent<AlphaGroup>()) g->alpha = 0;
        Tweens().Alpha(*f, 1, 0.5f).SetDelay(1.5f).OnComplete([this] { Show(fadeClose, true); });
    }
}

// The back button goes as well as the menus, so the player cannot navigate while the car is
// leaving.
void MainGarageManager::HideDrivingUi() {
    Show(upBarParent, false);
    Show(carsMenuParent, false);
    Show(driveParent, false);
    Show(backButtonObj, false);
    if (PerformanceBarsCtrl* p = performanceDashboardParent.get()) p->Close();
}

void MainGarageManager::DriveButton(DriveMode driveMode) {
    // One drive out: a second press (or a mode card) while leaving does nothing.
    if (leaving_ || !scp || !IsOwned(scp->carID)) return;
    // Raised before the ad call and not inside the callback, so a press made while an ad is up is
    // refused too.
    leaving_ = true;
    ShowInterstialOrRun(Place::menu_choose_mode, [this, driveMode] {
        engine().prefs().setString("CurrentCarID", scp->carID);
        currentCarID = scp->carID;
        HideDrivingUi();
        DriveCameraMove();
        // The damage is saved before the sequence that takes the player out of the garage starts.
        SaveCurrentCarDeformation();
        StartSequence(FreeModeButton(driveMode));
        currentMenu = "Drive";
    });
}

void MainGarageManager::Drive() {
    DriveButton(DriveMode::free);
}

void MainGarageManager::TestDrive() {
    if (leaving_ || !scp || !IsOwned(scp->carID)) return;
    engine().prefs().setString("CurrentCarID", scp->carID);
    // The flag takes the result of the load, so if the scene could not be loaded the garage's
    // drive buttons keep working.
    leaving_ = engine().scenes().LoadScene("testdrive");
}

void MainGarageManager::LapRace() {
    if (leaving_) return;
    leaving_ = engine().scenes().LoadScene("race");
}

// ---- settings ----

namespace {
// The array must hold at least count buttons. A chosen index outside 0 to count - 1 gives every
// button the off colour.
void TintChoice(const Ref<Button>* buttons, int count, int chosen, Color on, Color off) {
    for (int i = 0; i < count; ++i)
        if (Button* b = buttons[i].get()) b->normalColor = i == chosen ? on : off;
}
}  // namespace

void MainGarageManager::UseKM() {
    mileMultiplier = 1;
    TheManager::mileMultiplier = 1;
    // Index 0 of unitButtons is kilometres and index 1 is miles; UseMile relies on the same order.
    TintChoice(unitButtons.data(), 2, 0, activeButtonColor, deactiveButtonColor);
    engine().prefs().setString(TheManager::PlayerKey("DistanceUnit"), "KM");
    TheManager::currentDistanceUnit = "KM";
    UpdateMainLabels();
    UpdateKMLabels();
}

void MainGarageManager::UseMile() {
    // Distances count in kilometres and are multiplied for display: 100 km becomes about 62.1
    // miles. The member and the TheManager value are set together so they agree.
    mileMultiplier = 0.621371f;
    TheManager::mileMultiplier = 0.621371f;
    TintChoice(unitButtons.data(), 2, 1, activeButtonColor, deactiveButtonColor);
    engine().prefs().setString(TheManager::PlayerKey("DistanceUnit"), "Mile");
    TheManager::currentDistanceUnit = "MI";
    UpdateMainLabels();
    UpdateKMLabels();
}

namespace {
// The type is both the stored value and the index of the button to light: 0 arrows, 1 steering, 2
// tilt. Reordering the buttons would change what existing saves mean. The manager is captured by
// reference, so it must still exist when the callback runs.
void StoreController(MainGarageManager& m, int32_t type) {
    ShowInterstialOrRun(Place::menu_settings, [&m, type] {
        m.engine().prefs().setInt(TheManager::PlayerKey("CurrentControllerType"), type);
        TintChoice(m.controllerButtons.data(), 3, type, m.activeButtonColor, m.deactiveButtonColor);
    });
}
void StoreGraphics(MainGarageManager& m, int32_t level) {
    // This key does not go through PlayerKey, unlike the unit and controller settings, so the
    // level is not tied to a player.
    m.engine().prefs().setInt("CurrentGraphicsLevel", level);
    TintChoice(m.graphicsButtons.data(), 3, level, m.activeButtonColor, m.deactiveButtonColor);
    // SetGraphicsQuality asks TheManager for the level and takes no argument, so the new value has
    // to be stored first.
    m.SetGraphicsQuality();
}
}  // namespace

void MainGarageManager::ActivateArrowsController() {
    StoreController(*this, 0);
}
void MainGarageManager::ActivateSteeringController() {
    StoreController(*this, 1);
}
void MainGarageManager::ActivateTiltController() {
    StoreController(*this, 2);
}
void MainGarageManager::LowGraphics() {
    StoreGraphics(*this, 0);
}
void MainGarageManager::MediumGraphics() {
    StoreGraphics(*this, 1);
}
void MainGarageManager::HighGraphics() {
    StoreGraphics(*this, 2);
}

void MainGarageManager::SetCameraViewDistance() {
    SliderPercentage* s = cameraViewDistanceSlider.get();
    if (!s) return;
    // Maps the slider's 0 to 1 onto 0.9 to 1.15: a slider at 0.4 stores 0.4 * 0.25 + 0.9 = 1.0.
    engine().prefs().setFloat(TheManager::PlayerKey("CarViewDistanceMultiplier"),
                              s->value() * 0.25f + 0.9f);
}

// ---- rewarded extras ----

void MainGarageManager::RepairCar() {
    // The car whose repair was asked for is repaired, even if the player steps on meanwhile.
    Ref<StockCarProperties> car = TheManager::scp;
    ShowRewardVideoIfAvailable([this, car] {
        StockCarProperties* p = car.get();
        // The car may be gone by the time the video ends; then nothing is repaired or counted.
        if (!p) return;
        p->hp = 100;
        p->SaveHpCar();
        // RepairCarBody takes no car, so it runs only while the repaired car is still the current
        // one. Otherwise just the stored health changes.
        if (TheManager::scp.get() == p) RepairCarBody();
        PreferenceStore& store = engine().prefs();
        // The first repair stores 1 and later ones add to the count, so the result does not depend
        // on what a missing key reads as.
        store.setInt("count_repair_car",
                     store.hasKey("count_repair_car") ? store.getInt("count_repair_car") + 1 : 1);
        Show(repairCarObj, false);
    });
}

void MainGarageManager::ShowRewardedVideo() {
    ShowRewardVideoIfAvailable([this] {
        TheManager::AddDiamond(5);
        if (RewardedAdSuccesCtrl* r = rewardAdSuccesParent.get()) r->Open();
        // Last, because it both shows and saves the balance that AddDiamond has just raised.
        UpdateMainLabels();
    });
}

void MainGarageManager::CloseRewardedAdSucces() {
    if (RewardedAdSuccesCtrl* r = rewardAdSuccesParent.get()) r->Close();
}

// ---- messages and quitting ----

void MainGarageManager::OpenMessage(const std::string& message) {
    // There is one message panel, so a new text replaces the one before it; it is set before the
    // panel appears.
    SetText(messageLabel, message);
    Show(messageParent, true);
}

void MainGarageManager::CloseMessage() {
    Show(messageParent, false);
}

void MainGarageManager::ExitGameButton() {
    // Just asks for confirmation; ExitGame is the step that ends the program.
    ShowInterstialOrRun(Place::menu_button, [this] { Show(exitGameConfirmation, true); });
}

void MainGarageManager::CloseExitGame() {
    Show(exitGameConfirmation, false);
}

void MainGarageManager::ExitGame() {
    engine().Quit();
}

}  // namespace sl
