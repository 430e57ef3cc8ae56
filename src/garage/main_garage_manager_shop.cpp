// MainGarageManager: the showroom of every car and the car shop (arrows, prices, read-outs,
// buying, the rewarded and the suggested car).
#include <algorithm>

#include "ads/ads_manager.h"
#include "car/car_assembly.h"
#include "car/car_catalogue.h"
#include "car/car_keepers.h"
#include "car/car_paint.h"
#include "car/stock_car_properties.h"
#include "garage/garage_internal.h"
#include "garage/garage_widgets.h"
#include "garage/main_garage_manager.h"
#include "garage/mode_carousel.h"
#include "platform/core/engine.h"
#include "platform/core/format.h"
#include "platform/core/log.h"
#include "platform/physics/rigidbody.h"
#include "platform/physics/wheel_collider.h"
#include "platform/render/lens_flare.h"
#include "platform/render/material.h"
#include "platform/render/projector.h"
#include "platform/render/texture.h"
#include "platform/store/preference_store.h"
#include "platform/ui/controls.h"
#include "state/the_manager.h"
#include "ui/garage_popups.h"
#include "vehicle/vehicle_controller.h"

namespace sl {

using garage::SlideX;
using Place = AdsManager::PositionAds;

// Ownership is an integer stored under the car id itself, with 1 meaning owned; BuyCarYes and
// UpdateShowingCarReward write it. An empty id is refused before the store is asked, so no lookup
// is made with an empty key.
bool MainGarageManager::IsOwned(const std::string& carId) const {
    return !carId.empty() && engine().prefs().getInt(carId) == 1;
}

// Despite the name this says nothing about visibility. It is true when the index lies inside the
// list and the reference there still yields an object, which makes it the check to run before
// dereferencing cars[index].
bool MainGarageManager::CarIsShown(int index) const {
    return index >= 0 && index < int(cars.size()) && cars[size_t(index)].get();
}

namespace {

// Gives null both for an unset wheel reference and for a wheel without a collider, so a caller
// needs a single test.
WheelCollider* WheelOf(const Ref<VehicleWheel>& w) {
    return w ? w->gameObject().GetComponent<WheelCollider>() : nullptr;
}

// Reverse, back and indicator flares are switched off whatever the arguments say; brake and head
// follow theirs. A car without a LensFlaresArray is left as it is.
void Lights(GameObject& car, bool brake, bool head) {
    if (LensFlaresArray* l = car.GetComponent<LensFlaresArray>()) {
        SetFlaresVisible(LensFlaresArray::FlaresOf(l->reverselights), false);
        SetFlaresVisible(LensFlaresArray::FlaresOf(l->backlights), false);
        SetFlaresVisible(LensFlaresArray::FlaresOf(l->indicators), false);
        SetFlaresVisible(LensFlaresArray::FlaresOf(l->brakelights), brake);
        SetFlaresVisible(LensFlaresArray::FlaresOf(l->headlights), head);
    }
}

}  // namespace

// Readies one freshly built car, and on the way points the shared TheManager state at it. After
// the loop in InstantiateCars that state belongs to whichever car came last, so MakeCurrent has to
// run afterwards for the car really on show. A car lacking its stock properties or its controller
// is left unprepared.
void MainGarageManager::PrepareShowroomCar(GameObject& car, int index) {
    PreferenceStore& store = engine().prefs();
    StockCarProperties* props = car.GetComponent<StockCarProperties>();
    CarKeeper* keeper = car.GetComponent<CarKeeper>();
    VehicleController* vc = car.GetComponent<VehicleController>();
    if (!props || !vc) return;
    TheManager::vehicleController = *vc;
    TheManager::carObject = car;
    EnableCarSounds(false);
    // The wheels' x offsets are recorded before any SetSuspension call below. If a collider is
    // missing, the value already held in the properties stays and is the one copied to TheManager.
    if (WheelCollider* fr = WheelOf(vc->FrontRightWheelCollider))
        props->stockFrontPositionX = fr->transform().LocalPosition().x;
    if (WheelCollider* rr = WheelOf(vc->RearRightWheelCollider))
        props->stockRearPositionX = rr->transform().LocalPosition().x;
    TheManager::stockFrontPositionX = props->stockFrontPositionX;
    TheManager::stockRearPositionX = props->stockRearPositionX;
    // An owned car takes camber and height from its saved record, a shop car from its stock
    // values. The owned branch overwrites TheManager::currentCarID, so during the showroom build
    // that field can't be relied on to hold the saved choice.
    if (IsOwned(props->carID)) {
        TheManager::currentCarID = props->carID;
        TheManager::GetCurrentCarValues(false);
        SetSuspension(
            store.getFloat(TheManager::CarKey(props->carID, "CurrentCamberValue")),
            store.getFloat(TheManager::CarKey(props->carID, "CurrentSuspensionHeightValue")));
    } else {
        TheManager::currentTireSizeID = props->stockTireSizeID;
        TheManager::currentRimID = props->stockRimID;
        SetSuspension(props->stockCamber, props->stockSuspensionHeight);
    }
    // Shown, not driven: the body may settle on its springs but not roll away.
    if (Rigidbody* rb = car.GetComponent<Rigidbody>())
        rb->SetConstraints(kFreezePositionX | kFreezePositionZ);
    vc->steerInput = -0.5f;
    Lights(car, true, true);
    InstantiateCurrentRims(index);
    if (keeper) {
        // The underglow stays off until the car has LEDs.
        if (GameObject* led = MakeLedProjector(engine(), *keeper)) led->SetActive(false);
        if (PartKeeperSimple* pk = car.GetComponent<PartKeeperSimple>())
            if (GameObject* parts = pk->partsParentPosition.get()) {
                // Both pivots are children of the parts parent, one unit up and 4.5 units either
                // way along its local z axis, so they move with the car. The keeper holds
                // references to them for later use.
                GameObject& head = engine().CreateObject("HeadLensPivot", parts);
                head.transform().SetLocalPosition({0, 1, 4.5f});
                GameObject& rear = engine().CreateObject("RearLensPivot", parts);
                rear.transform().SetLocalPosition({0, 1, -4.5f});
                keeper->headLensPivot = head;
                keeper->rearLensPivot = rear;
            }
    }
}

// Builds the showroom: it loads a template per catalogue path, prepares each car, leaves the saved
// one active and then makes it current. The loaded flag is raised at the start, so
// UpdateShowingCar does not build again even when no car could be made.
void MainGarageManager::InstantiateCars() {
    garageLoaded = true;
    PreferenceStore& store = engine().prefs();
    currentCarID = store.getString("CurrentCarID");
    TheManager::currentCarID = currentCarID;
    TheManager::menu = true;
    cars.clear();
    // The body, hood and roof reflect the showroom (one set of materials for every car).
    auto reflection = engine().resources().load<CubeTexture>("Garage/Reflection");
    // The materials are shared through TheManager, so this change reaches beyond the garage.
    // OnDestroy takes it back by looking for this same reflection texture in "_Cube"; the path
    // must match in both places.
    for (const auto& m : {TheManager::carMainMaterial, TheManager::hoodMat, TheManager::roofMat})
        if (m) {
            m->SetCubeTexture("_Cube", reflection);
            m->SetFloat("_ReflectStrength1", 0.8f);
        }
    GameObject* spot = carPosition.get();
    const std::vector<std::string> paths =
        engine().resources().ListPaths<const StockCarData>("CarPrefabs");
    for (const std::string& path : paths) {
        auto data = engine().resources().load<const StockCarData>(path);
        auto tmpl =
            data ? engine().resources().load<Template>(CarTemplatePath(data->carID)) : nullptr;
        // A path that fails is skipped without leaving a gap, because the index comes from the
        // list's size at the moment of adding. If the second of three paths fails, the third car
        // gets index 1.
        if (!tmpl) {
            Log::Error("garage: the car template \"" + path + "\" cannot be built");
            continue;
        }
        Vec3 pos = spot ? spot->transform().Position() : Vec3(0, 0, 0);
        Quat rot = spot ? spot->transform().Rotation() : QuatIdentity();
        GameObject& car = engine().Instantiate(*tmpl, spot, pos + Vec3(0, 0.05f, 0), rot);
        const int index = int(cars.size());
        cars.push_back(car);
        PrepareShowroomCar(car, index);
        // This compares with the member currentCarID, read from the store above, and not with
        // TheManager::currentCarID, which PrepareShowroomCar has just overwritten if the car is
        // owned.
        if (data->carID != currentCarID)
            car.SetActive(false);
        else
            currentCarNumber = index;
    }
    // An empty list must leave here: the clamp below would otherwise get an upper bound of -1,
    // under its lower bound of 0, and the indexing would fail.
    if (cars.empty()) {
        Log::Error("garage: the showroom has no car to show");
        return;
    }
    // When no car matched the saved id, the number keeps its earlier value, and the clamp brings
    // it into range: with five cars, 7 becomes 4. That car was deactivated in the loop, which is
    // why it is activated again next.
    currentCarNumber = std::clamp(currentCarNumber, 0, int(cars.size()) - 1);
    cars[size_t(currentCarNumber)]->SetActive(true);
    TheManager::GetCurrentCarValues(true);
    MakeCurrent(currentCarNumber);
    ShowCarLook(false);
    KeepCarSamePlace();
}

// The garage works on car `index`: its stock values, keepers and controller become current.
void MainGarageManager::MakeCurrent(int index) {
    // With a bad index or without stock properties the method returns before changing anything, so
    // the previous car stays current in full.
    if (!CarIsShown(index)) return;
    GameObject& car = *cars[size_t(index)];
    StockCarProperties* props = car.GetComponent<StockCarProperties>();
    if (!props) return;
    // Two different objects share the name scp. The member is the catalogue entry, used for price,
    // currency and stock rim; TheManager::scp is the live component on the showroom car, from
    // which the repair read-out takes hp.
    scp = TheManager::StockCar(props->carID);
    TheManager::scp = *props;
    // From here currentCarID means the car on show, owned or not. The player's saved choice is the
    // "CurrentCarID" preference, and ShowOwnedLayout compares the two.
    currentCarID = props->carID;
    TheManager::currentCarID = props->carID;
    currentPrice = props->price;
    carKeeper = car.GetComponent<CarKeeper>();
    TheManager::carKeeper = carKeeper;
    currentPartKeeper = car.GetComponent<PartKeeperSimple>();
    TheManager::currentPartKeeperSimple = currentPartKeeper;
    if (PartKeeperSimple* pk = currentPartKeeper.get()) {
        currentPartsPosition = pk->partsParentPosition;
        partsPivot = pk->partsParentPosition;
        TheManager::currentPartsPosition = pk->partsParentPosition;
        TheManager::currentWheelPositions = pk->wheelPositions;
    }
    if (VehicleController* vc = car.GetComponent<VehicleController>())
        TheManager::vehicleController = *vc;
    TheManager::carObject = car;
    TheManager::stockFrontPositionX = props->stockFrontPositionX;
    TheManager::stockRearPositionX = props->stockRearPositionX;
}

// Without slide the panels only change visibility and keep their x positions. With slide they also
// return from the off-screen offsets that ShowLockedLayout sends them to.
void MainGarageManager::ShowOwnedLayout(bool slide) {
    Show(carLockedParent, false);
    Show(customizationButtonsParent, true);
    Show(driveButton, true);
    Show(modeCards, true);
    if (slide) {
        SlideX(customizationButtonsParent, 650);
        SlideX(driveButton, -235);
        SlideX(modeCards, -235);
    }
    if (GameObject* b = openMapsButton.get())
        if (Button* btn = b->GetComponent<Button>()) btn->interactable = true;
    // Select shows only when the shown car is owned but is not yet the current one.
    Show(selectCarButton, engine().prefs().getString("CurrentCarID") != currentCarID);
}

void MainGarageManager::ShowLockedLayout() {
    Show(repairCarObj, false);
    Show(selectCarButton, false);
    // The locked panel's visibility doubles as the record of which layout is up. Stepping from one
    // shop car to another therefore does not start the slides again; ShowOwnedLayout hides the
    // panel, and the next shop car slides once more.
    if (!Shown(carLockedParent)) {
        Show(carLockedParent, true);
        if (GameObject* b = openMapsButton.get())
            if (Button* btn = b->GetComponent<Button>()) btn->interactable = false;
        SlideX(customizationButtonsParent, -1000);
        SlideX(driveButton, 1000);
        SlideX(modeCards, 1000);
    }
}

// Moves the showroom by currentDirection, which is a signed step and not just 1 or -1: BuyCar uses
// it to jump several cars. The old car is hidden, the new one made current, and prices, arrows,
// layout, paint and LEDs follow. MakeCurrent must come before these, since they read the state it
// sets.
void MainGarageManager::UpdateShowingCar() {
    SetActiveAllButtons(false);
    if (!garageLoaded) InstantiateCars();
    if (cars.empty()) return;
    // The arrows are disabled at the list's ends; a step past them (a stale direction) stays.
    const int next = currentCarNumber + currentDirection;
    // With four cars and the last one (index 3) shown, a step of 1 gives 4 and is refused. The
    // arrows are still refreshed, because all buttons were switched off at the top.
    if (next < 0 || next >= int(cars.size())) {
        SetActiveArrows();
        return;
    }
    if (CarIsShown(currentCarNumber)) cars[size_t(currentCarNumber)]->SetActive(false);
    currentCarNumber = next;
    GameObject& car = *cars[size_t(currentCarNumber)];
    car.SetActive(true);
    // Puts the body back 0.05 above its spot, the height it was created at, whatever its springs
    // did while it was last shown.
    car.transform().SetLocalPosition({0, 0.05f, 0});
    MakeCurrent(currentCarNumber);
    UpdateCarValues();
    SetActiveArrows();
    StockCarProperties* props = TheManager::scp.get();
    if (props && IsOwned(props->carID)) {
        // Condition runs up to 100. An hp of 64.7 prints as 64, since the cast drops the fraction,
        // and fills the slider to 0.647.
        if (props->hp < 100) {
            Show(repairCarObj, true);
            SetText(hpText, std::to_string(int(props->hp)));
            if (Image* s = sliderHp.get()) s->SetFillAmount(props->hp / 100);
        } else {
            Show(repairCarObj, false);
        }
        TheManager::GetCurrentCarValues(false);
        ShowOwnedLayout(true);
        UpdateMaterials();
        SetPartColors();
    } else {
        ShowLockedLayout();
        UpdateMaterials();
    }
    UpdateCarLeds();
    KeepCarSamePlace();
}

// Each currency shows its own price group and hides the other two, so nothing is left over from
// the previous car. There is no default case: a new Money value needs its own branch and a line in
// the others.
void MainGarageManager::UpdateCarValues() {
    if (!scp) return;
    SetText(buyButtonLabel, scp->money == Money::ads ? "WATCH AD" : "BUY");
    switch (scp->money) {
        case Money::cash:
            SetText(priceLabel, FormatNumber(scp->price, "n0"));
            Show(cashPriceParent, true);
            Show(diamondPriceParent, false);
            Show(adsPriceParent, false);
            break;
        case Money::diamond:
            SetText(diamondPriceLabel, FormatNumber(scp->price, "n0"));
            Show(cashPriceParent, false);
            Show(diamondPriceParent, true);
            Show(adsPriceParent, false);
            break;
        case Money::ads:
            SetText(adsPriceLabel, FormatNumber(scp->price, "n0"));
            SetText(adsPrice, std::to_string(engine().prefs().getInt("Ads")));
            Show(cashPriceParent, false);
            Show(diamondPriceParent, false);
            Show(adsPriceParent, true);
            break;
    }
    UpdatePerformanceBars();
}

void MainGarageManager::UpdatePerformanceBars() {
    // The read-outs of the shown car: its own upgrades when owned, its stock values otherwise
    // (a car in the shop has no record, so its levels read as zero).
    TheManager::GetNormalizedPerformanceValues(true);
    // Handling is scaled by 80 for the text and by 80/100 for the bar: a normalized 0.5 reads 40
    // and fills 0.4.
    SetText(txtHandling, std::to_string(int(TheManager::normalizedHandling * 80)));
    // The multiplier converts the text alone, and a value of zero or below counts as 1. The speed
    // bar uses the unconverted figure, so 200 fills half of it in either unit.
    SetText(txtSpeed,
            FormatNumber(TheManager::maxSpeedToSet * (mileMultiplier > 0 ? mileMultiplier : 1.0f),
                         "0"));
    // This label shows off-road ability, not acceleration. An ability of 3 reads 24 and fills the
    // off-road bar to 24/40, or 0.6.
    SetText(txtAcc, std::to_string(int(TheManager::currentOffroadAbility * 8)));
    SetText(txtNameCar, TheManager::nameCar);
    // The bars against the best the showroom has to offer.
    if (Image* b = speedBar.get()) b->SetFillAmount(TheManager::maxSpeedToSet / 400.0f);
    if (Image* b = handlingBar.get())
        b->SetFillAmount(TheManager::normalizedHandling * 80 / 100.0f);
    if (Image* b = offroadBar.get())
        b->SetFillAmount(TheManager::currentOffroadAbility * 8 / 40.0f);
}

// ---- buying ----

void MainGarageManager::BuyCar() {
    // Nothing happens for an owned car or while a confirmation is open, so repeated presses cannot
    // stack popups.
    if (!scp || IsOwned(scp->carID) || confirmPending_) return;
    switch (scp->money) {
        case Money::ads: {
            PreferenceStore& store = engine().prefs();
            // Enough ads already counted means no video and no confirmation: the car is bought at
            // once.
            if (store.getInt("Ads") >= currentPrice) {
                BuyCarYes();
                return;
            }
            if (adCarRequestOpen_) return;
            adCarRequestOpen_ = true;
            // The ad pays for the car that was shown when it was asked for, even if the player
            // steps to another car while it plays.
            const int asked = currentCarNumber;
            const std::string askedId = scp->carID;
            const int32_t askedPrice = scp->price;
            // Index, id and price are copied into the action because the members may describe
            // another car by the time it runs. With a price of 3 and 2 ads stored, this ad makes 3
            // and the purchase goes through.
            ShowRewardVideoIfAvailable([this, asked, askedId, askedPrice] {
                adCarRequestOpen_ = false;
                PreferenceStore& s = engine().prefs();
                s.setInt("Ads", s.getInt("Ads") + 1);
                if (currentCarNumber == asked) SetText(adsPrice, std::to_string(s.getInt("Ads")));
                if (s.getInt("Ads") >= askedPrice && !IsOwned(askedId)) {
                    // BuyCarYes buys whichever car is shown, so the showroom first returns to the
                    // one asked for. From car 4 back to car 1 the step is -3.
                    if (currentCarNumber != asked) {
                        const int back = currentCarNumber;
                        currentDirection = asked - back;
                        UpdateShowingCar();
                    }
                    BuyCarYes();
                }
            });
            // Without a video the action never runs (the no-ads panel says so); a later press
            // may ask again.
            AdsManager* ads = AdsManager::instance.get();
            if (!ads || ads->NoAdsPanelOpen()) adCarRequestOpen_ = false;
            return;
        }
        case Money::diamond:
            if (TheManager::diamond < currentPrice)
                NotEnoughCash();
            else
                CarBuy();
            return;
        case Money::cash:
            if (TheManager::cash < currentPrice)
                NotEnoughCash();
            else
                CarBuy();
            return;
    }
}

// The pending flag is set only once a popup really exists; otherwise a missing popup would block
// BuyCar for good. While it is set, the back key in Update leads to BuyNo.
void MainGarageManager::OpenConfirmation(const std::string& question) {
    ConfirmationParentCtrl* c = buyConfirmationParent.get();
    if (!c) return;
    c->gameObject().SetActive(true);
    c->Open();
    confirmPending_ = true;
    SetActiveAllButtons(false);
    SetText(buyQuestionLabel, question);
}

// Only asks the question; no money moves until BuyCarYes.
void MainGarageManager::CarBuy() {
    if (!scp) return;
    if (!buyConfirmationParent) return;
    OpenConfirmation("BUY " + scp->nameCar + "?");
    const bool diamonds = scp->money == Money::diamond;
    SetText(buyPriceLabel, (diamonds ? "PRICE  " : "PRICE  $") + FormatNumber(currentPrice, "n0") +
                               (diamonds ? " DIAMONDS" : ""));
    SetText(buyBankLabel,
            (diamonds ? "YOU HAVE  " : "YOU HAVE  $") +
                FormatNumber(diamonds ? TheManager::diamond : TheManager::cash, "n0") +
                (diamonds ? " DIAMONDS" : ""));
}

// Completes a purchase from the popup or from the ads path. It works from the shown car and its
// catalogue entry rather than from the values seen when the question was asked, and takes payment
// before it records ownership.
void MainGarageManager::BuyCarYes() {
    if (!CarIsShown(currentCarNumber)) return;
    StockCarProperties* props = cars[size_t(currentCarNumber)]->GetComponent<StockCarProperties>();
    if (!props) return;
    scp = TheManager::StockCar(props->carID);
    if (!scp) return;
    PreferenceStore& store = engine().prefs();
    // Checked again here, not only when the popup opened: the car may have become owned (a
    // second confirmation, a gift) or the balance changed since.
    if (IsOwned(scp->carID)) return;
    const int32_t price = scp->price;
    switch (scp->money) {
        case Money::ads:
            // Too few ads ends quietly, unlike the other two currencies, which raise the
            // not-enough message.
            if (store.getInt("Ads") < price) return;
            store.setInt("Ads", store.getInt("Ads") - price);
            break;
        case Money::diamond:
            if (TheManager::diamond < price) {
                NotEnoughCash();
                return;
            }
            TheManager::AddDiamond(-price);
            break;
        case Money::cash:
            if (TheManager::cash < price) {
                NotEnoughCash();
                return;
            }
            TheManager::AddCash(-price);
            break;
    }
    store.setInt(scp->carID, 1);
    store.setString("CurrentCarID", scp->carID);
    currentCarID = scp->carID;
    // The id must be in place before SetCarPrefs, which writes the new record for
    // TheManager::currentCarID, and that record must exist before GetCurrentCarValues reads the
    // car's values.
    TheManager::currentCarID = scp->carID;
    // A car is owned with its stock rim.
    store.setInt("RimID" + scp->stockRimID, 1);
    SetCarPrefs();
    TheManager::GetCurrentCarValues(true);
    currentCustomizationName.clear();
    currentCustomizationPrice = 0;
    ShowOwnedLayout(true);
    Show(selectCarButton, false);
    if (PurchasedParentCtrl* p = purchasedCarParent.get()) {
        p->gameObject().SetActive(true);
        p->Open();
    }
    // On the ads path no confirmation was opened, and elsewhere it may already be closing, so both
    // are checked before closing it.
    if (ConfirmationParentCtrl* c = buyConfirmationParent.get())
        if (c->gameObject().activeSelf() && !c->IsClosing()) c->CloseBuy();
    confirmPending_ = false;
    PlayEffect("Sounds/Nitrous", 0.6f);
    UpdateCarValues();
    UpdateMainLabels();
}

void MainGarageManager::BuyNo() {
    // Cleared at once rather than inside the action, so a second back press during an ad does not
    // count as another refusal.
    confirmPending_ = false;
    ShowInterstialOrRun(Place::menu_buyCar, [this] {
        if (ConfirmationParentCtrl* c = buyConfirmationParent.get())
            if (c->gameObject().activeSelf() && !c->IsClosing()) c->CloseNotBuy();
        SetActiveArrows();
    });
}

void MainGarageManager::NotEnoughCash() {
    OpenNotEnoughCash();
    confirmPending_ = false;
    if (ConfirmationParentCtrl* c = buyConfirmationParent.get())
        if (c->gameObject().activeSelf() && !c->IsClosing()) c->CloseNotBuy();
}

void MainGarageManager::OpenNotEnoughCash() {
    // The earlier run is stopped first; otherwise its final SetActive(false) would hide the
    // message in the middle of the new showing.
    notCash_.Stop();
    notCash_ = StartSequence(NotCashCo());
}

Sequence MainGarageManager::NotCashCo() {
    GameObject* n = notCash.get();
    if (!n) co_return;
    n->SetActive(true);
    n->transform().SetLocalScale({3, 3, 1});
    if (AlphaGroup* g = n->GetComponent<AlphaGroup>()) g->alpha = 0;
    // Tweens left by a stopped run would fight the new ones over scale and alpha. The message then
    // shrinks in over 0.3 seconds, stands for about one, grows out over 0.3 and is hidden after
    // roughly 1.6.
    garage::Tweens().Cancel(*n);
    garage::Tweens().Scale(*n, {1, 1, 1}, 0.3f).SetEase(Ease::InOutBack);
    garage::Tweens().Alpha(*n, 1, 0.3f);
    co_await WaitScaled{1.3f};
    garage::Tweens().Scale(*n, {3, 3, 1}, 0.3f).SetEase(Ease::InOutBack);
    garage::Tweens().Alpha(*n, 0, 0.3f);
    co_await WaitScaled{0.3f};
    n->SetActive(false);
}

void MainGarageManager::ClosePurchased() {
    if (PurchasedParentCtrl* p = purchasedCarParent.get()) p->Close();
    SetActiveAllButtons(true);
}

// ---- cars handed over by gifts and offers ----

namespace {
// Searches the built cars by id and gives -1 when there is none. The loop does not stop at a
// match, so with duplicate ids the last one wins.
int FindCar(const std::vector<Ref<GameObject>>& cars, const std::string& id) {
    int found = -1;
    for (int i = 0; i < int(cars.size()); ++i)
        if (GameObject* c = cars[size_t(i)].get())
            if (StockCarProperties* p = c->GetComponent<StockCarProperties>())
                if (p->carID == id) found = i;
    return found;
}
}  // namespace

// The index must be valid, as it is not checked here; callers reject a negative FindCar result
// first. Hiding before showing keeps this right when the car is already the one on show. Prices
// and layout are left to ShowCarLook.
void MainGarageManager::ShowCarAt(int index) {
    if (CarIsShown(currentCarNumber)) cars[size_t(currentCarNumber)]->SetActive(false);
    currentCarNumber = index;
    cars[size_t(index)]->SetActive(true);
    MakeCurrent(index);
}

// The shown car's price, read-outs, look and layout: its own record when owned, the stock look
// and the locked layout when in the shop.
void MainGarageManager::ShowCarLook(bool slide) {
    // Relies on MakeCurrent having run for this car: the price comes from scp and the ownership
    // test from currentCarID.
    UpdateCarValues();
    UpdateMaterials();
    if (IsOwned(currentCarID)) {
        SetPartColors();
        ShowOwnedLayout(slide);
    } else {
        ShowLockedLayout();
    }
    UpdateCarLeds();
}

void MainGarageManager::UpdateShowingCarReward() {
    // The request is cleared before the search, so a gift whose car is missing is reported once
    // and not tried again.
    TheManager::isShowCarRw = false;
    const int found = FindCar(cars, TheManager::idCarRw);
    if (found < 0) {
        Log::Error("garage: the gift car \"" + TheManager::idCarRw + "\" is not in the showroom");
        return;
    }
    ShowCarAt(found);
    Show(repairCarObj, false);
    PreferenceStore& store = engine().prefs();
    // A gift grants a car the player does not own yet; a car already owned keeps its tuning.
    if (!IsOwned(currentCarID)) {
        store.setInt(currentCarID, 1);
        store.setInt("RimID" + scp->stockRimID, 1);
        SetCarPrefs();
    }
    // The gift becomes the saved choice even if it was owned before. Saving it ahead of
    // ShowCarLook lets ShowOwnedLayout find both ids equal and keep the Select button hidden.
    store.setString("CurrentCarID", currentCarID);
    TheManager::GetCurrentCarValues(true);
    ShowCarLook(true);  // owned now
    if (PurchasedParentCtrl* p = purchasedCarParent.get()) {
        p->gameObject().SetActive(true);
        p->Open();
    }
    SetActiveArrows();
}

void MainGarageManager::UpdateShowingCarSuggest() {
    TheManager::isShowCarSuggest = false;
    const int found = FindCar(cars, TheManager::idCarSuggest);
    if (found < 0) return;
    // The saved choice stays untouched, so an owned suggestion that is not the current car appears
    // with its Select button.
    ShowCarAt(found);
    // Shown, not granted: nothing is written for the car, so an owned car keeps its record and
    // a car in the shop stays to be bought.
    TheManager::GetCurrentCarValues(false);
    ShowCarLook(true);
    SetActiveArrows();
}

// ---- the arrows ----

void MainGarageManager::NextCar() {
    currentDirection = 1;
    UpdateShowingCar();
}

void MainGarageManager::PreviousCar() {
    currentDirection = -1;
    UpdateShowingCar();
}

// If both flags are set, right wins; with neither, the press does nothing. The manager reference
// and direction are copied into the action, which may run after an ad, and the manager is looked
// up again there in case it has gone.
void CarShopArrowsButton::OnClick() {
    Ref<MainGarageManager> m = mg;
    const int dir = right ? 1 : left ? -1 : 0;
    if (dir == 0) return;
    ShowInterstialOrRun(Place::menu_arrowsController, [m, dir] {
        if (MainGarageManager* g = m.get()) {
            g->currentDirection = dir;
            g->UpdateShowingCar();
        }
    });
}

void CarShopArrowsButton::DescribeActions(ActionList& a) const {
    a.Add("OnClick", &CarShopArrowsButton::OnClick);
}

}  // namespace sl
