// MainGarageManager: the map list, the popups the garage opens by itself (the fade at the first
// opening, the new-career welcome, the bank advisor, warnings, help), the bank (the diamond shop
// panel that the offers put in the scene) and the dots beside the selector arrows.
#include <algorithm>
#include <string>

#include "ads/ads_manager.h"
#include "car/stock_car_properties.h"
#include "garage/garage_internal.h"
#include "garage/garage_widgets.h"
#include "garage/main_garage_manager.h"
#include "platform/core/engine.h"
#include "platform/render/texture.h"
#include "platform/store/preference_store.h"
#include "platform/ui/alpha_group.h"
#include "platform/ui/controls.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/scroll_list.h"
#include "state/scene_loader_manager.h"
#include "state/the_manager.h"

namespace sl {

using garage::Tweens;
using Place = AdsManager::PositionAds;

namespace {

// Shows a popup or fader from alpha 0 and fades it in.
void FadeIn(const Ref<GameObject>& obj, float seconds = 0.3f) {
    GameObject* o = obj.get();
    if (!o) return;
    o->SetActive(true);
    if (AlphaGroup* g = o->GetComponent<AlphaGroup>()) {
        g->alpha = 0;
        Tweens().Alpha(*g, 1, seconds);
    }
}

void SetInteractable(const Ref<GameObject>& obj, bool on) {
    if (GameObject* o = obj.get())
        if (Button* b = o->GetComponent<Button>()) b->interactable = on;
}

}  // namespace

// ---- the map list ----

void MainGarageManager::OpenMapsMenu() {
    if (currentMenu != "Garage" || !currentAltMenu.empty() || mapParents.empty()) return;
    if (!scp || !IsOwned(scp->carID)) return;  // a car in the shop cannot drive out
    currentMenu = "Maps";
    ChangeTitle("MAPS");
    SetActiveAllButtons(false);
    Show(carsMenuParent, false);
    Show(driveParent, false);
    if (PerformanceBarsCtrl* p = performanceDashboardParent.get()) p->Close();
    Show(mapsMenuParent, true);
    StartSequence(UiCenterMap());
}

Sequence MainGarageManager::UiCenterMap() {
    co_await NextFrame{};
    ChooseMap(currentMapArrayNo);
    co_await WaitReal{0.1f};
    SetActiveMapArrows();
}

void MainGarageManager::OpenMapsButton() {
    // Straight into free roam with the car as it is, without an ad and without changing the
    // stored current car; once only.
    if (leaving_) return;
    leaving_ = true;
    TheManager::driveMode = DriveMode::free;
    TheManager::trafficMode = false;
    SceneLoaderManager::LoadThroughLoader(engine(), "Freeroam");
}

void MainGarageManager::BackToCarsButton() {
    if (currentMenu != "Maps") return;
    StartSequence(BackToCarsCo());
}

Sequence MainGarageManager::BackToCarsCo() {
    if (GameObject* f = nextFade.get()) {
        f->SetActive(true);
        if (AlphaGroup* g = f->GetComponent<AlphaGroup>()) {
            g->alpha = 0;
            Tweens().Alpha(*g, 1, 0.3f);
        }
    }
    SetInteractable(leftMapArrow, false);
    SetInteractable(rightMapArrow, false);
    ChangeTitle("GARAGE");
    currentMenu = "Garage";
    co_await WaitScaled{0.35f};
    SetActiveMapArrows();
    Show(carsMenuParent, true);
    Show(driveParent, true);
    Show(mapsMenuParent, false);
    Show(carPosition, true);
    if (PerformanceBarsCtrl* p = performanceDashboardParent.get()) p->Show();
    SetActiveAllButtons(true);
    if (GameObject* f = nextFade.get())
        if (AlphaGroup* g = f->GetComponent<AlphaGroup>())
            Tweens().Alpha(*g, 0, 0.3f).OnComplete([this] { Show(nextFade, false); });
}

void MainGarageManager::ChooseMap(int index) {
    const int count = int(mapParents.size());
    if (count == 0) return;
    currentMapArrayNo = std::clamp(index, 0, count - 1);
    if (ScrollList* l = mapScroll.get()) l->CenterOn(currentMapArrayNo);
    if (size_t(currentMapArrayNo) < mapDots.size())
        if (Toggle* t = mapDots[size_t(currentMapArrayNo)].get()) t->SetIsOnWithoutNotify(true);
    SetActiveMapArrows();
}

void MainGarageManager::ClickedMapArrowRight() {
    ShowInterstialOrRun(Place::menu_arrowsController, [this] {
        // The arrow advances the chosen map, so a second press goes on to the next one.
        if (currentMapArrayNo + 1 < int(mapParents.size())) ChooseMap(currentMapArrayNo + 1);
        SetActiveMapArrows();
    });
}

void MainGarageManager::ClickedMapArrowLeft() {
    ShowInterstialOrRun(Place::menu_arrowsController, [this] {
        if (currentMapArrayNo > 0) ChooseMap(currentMapArrayNo - 1);
        SetActiveMapArrows();
    });
}

void MainGarageManager::SetActiveMapArrows() {
    const int count = int(mapParents.size());
    SetInteractable(rightMapArrow, currentMapArrayNo + 1 < count);
    SetInteractable(leftMapArrow, currentMapArrayNo > 0);
}

// ---- popups ----

void MainGarageManager::ShowStartPopups(bool firstInProcess) {
    PreferenceStore& store = engine().prefs();
    // The first opening in a process comes out of black.
    if (GameObject* f = fadeStart.get()) {
        f->SetActive(firstInProcess);
        if (AlphaGroup* g = f->GetComponent<AlphaGroup>(); g && firstInProcess) {
            g->alpha = 1;
            Tweens().Alpha(*g, 0, 1).SetDelay(0.2f).OnComplete([this] { Show(fadeStart, false); });
        }
    }
    if (!store.hasKey("Story")) return;  // the very first start drives straight out
    // The player's first look at the garage's menus welcomes the new career; from the second
    // opening in a process on, the bank advisor points to the bank until it has been opened.
    // Both are cards under the top bar that leave the garage usable. A scene without a bank
    // has nothing to advise.
    if (store.getInt("MainGarageOpenedNew") == 2) {
        FadeIn(newCareerCreatedParent);
    } else if (store.getInt("BankOpened") != 1 && !firstInProcess &&
               TheManager::marketParent.get()) {
        FadeIn(bankAdvisorParent);
    }
}

void MainGarageManager::DisableMessage() {
    Show(messageParent, false);
}

void MainGarageManager::MainWarning(const std::string& warningMessage) {
    SetText(mainWarningLabel, warningMessage);
    FadeIn(mainWarningParent, 0.2f);
}

void MainGarageManager::CloseMainWarning() {
    Show(mainWarningParent, false);
}

void MainGarageManager::CloseCareerCreatedParent() {
    OpenMessage(
        "  This is your test car to help you start driving. Complete the available challenges "
        "and drive to the Car Shop to buy your first car. Good luck!");
    Show(newCareerCreatedParent, false);
}

void MainGarageManager::DisableCareerCreatedParent() {
    Show(newCareerCreatedParent, false);
}

void MainGarageManager::CloseBankAdvisor() {
    Show(bankAdvisorParent, false);
}

void MainGarageManager::CloseQuestion() {
    Show(questionParent, false);
}

// ---- the bank ----

bool MainGarageManager::MarketShown() const {
    const GameObject* m = TheManager::marketParent.get();
    return m && m->activeInHierarchy();
}

void MainGarageManager::OpenMarket() {
    GameObject* market = TheManager::marketParent.get();
    if (!market || leaving_) return;
    Show(bankAdvisorParent, false);
    // The advisor has done its work once the player has seen the bank.
    engine().prefs().setInt("BankOpened", 1);
    Show(mainMenuParent, false);
    Show(driveParent, false);
    market->SetActive(true);
}

void MainGarageManager::CloseMarket() {
    UpdateMainLabels();  // the shop may have changed the balances
    if (GameObject* market = TheManager::marketParent.get()) market->SetActive(false);
    Show(mainMenuParent, true);
    if (currentMenu == "Garage" && currentAltMenu.empty()) Show(driveParent, true);
}

// ---- the selector's dots ----

void MainGarageManager::ClearSelectorDots() {
    for (const Ref<GameObject>& d : selectorDots)
        if (GameObject* o = d.get()) engine().Destroy(*o);
    selectorDots.clear();
    Show(selectorDotsParent, false);
}

void MainGarageManager::PlaceSelectorDots(int count) {
    GameObject* column = partSelectorDots.get();
    if (!column) return;
    if (int(selectorDots.size()) != count) {
        ClearSelectorDots();
        // One dot a position, down the column; the column moves so that the chosen dot sits in
        // the window's ring.
        auto round = engine().resources().load<Sprite>("UI/Round");
        for (int i = 0; i < count; ++i) {
            GameObject& dot = engine().CreateObject("Dot" + std::to_string(i), column);
            RectTransform& r = EnsureRect(dot);
            r.SetSizeDelta({26, 26});
            r.SetAnchoredPosition({0, -float(i * dotDistance)});
            Image& img = dot.AddComponent<Image>();
            img.sprite = round;
            img.color = Color(0.85f, 0.87f, 0.92f, 0.9f);
            img.raycastTarget = false;
            selectorDots.emplace_back(&dot);
        }
        Tweens().Cancel(*column);
        Vec3 p = column->transform().LocalPosition();
        p.y = float(currentArrayNumber * dotDistance);
        column->transform().SetLocalPosition(p);
    }
    Show(selectorDotsParent, count > 1);
    const float y = float(currentArrayNumber * dotDistance);
    if (std::abs(column->transform().LocalPosition().y - y) > 0.5f) {
        Tweens().Cancel(*column);
        Tweens().MoveLocalY(*column, y, 0.5f);
    }
}

}  // namespace sl
