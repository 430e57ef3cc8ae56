// MainGarageManager: a car's own rims and tires, the rim sub-menu with its previews and tire
// sizes, and the stance sub-menu.
#include <algorithm>

#include "ads/ads_manager.h"
#include "car/car_content.h"
#include "car/car_keepers.h"
#include "car/car_paint.h"
#include "car/stock_car_properties.h"
#include "garage/garage_content.h"
#include "garage/garage_internal.h"
#include "garage/garage_rules.h"
#include "garage/garage_widgets.h"
#include "garage/main_garage_manager.h"
#include "platform/core/engine.h"
#include "platform/core/format.h"
#include "platform/core/log.h"
#include "platform/store/preference_store.h"
#include "state/the_manager.h"
#include "vehicle/vehicle_controller.h"

namespace sl {

using M = TheManager;
using Place = AdsManager::PositionAds;

namespace {

std::shared_ptr<Template> LoadTemplate(const std::string& path) {
    auto t = Engine::Current().resources().load<Template>(path);
    if (!t) Log::Error("garage: the wheel part \"" + path + "\" is missing");
    return t;
}

// Odd wheel indices, 1 and 3, get a half turn about the up axis, so one template serves both sides
// of the car. The scale goes on y and z while x stays 1, so a larger rim grows in diameter and not
// in width.
GameObject* PlaceOn(Engine& e, const Template& t, GameObject& anchor, int wheel, float scale) {
    const bool right = wheel % 2 == 1;
    const Quat turn = right ? AngleAxis(180, kVecUp) : QuatIdentity();
    GameObject& o = e.Instantiate(t, &anchor, anchor.transform().Position(),
                                  anchor.transform().Rotation() * turn);
    // The local pose is set after the part is parented, so it sits exactly on its anchor and takes
    // its size from the scale passed in.
    o.transform().SetLocalPosition({0, 0, 0});
    o.transform().SetLocalRotation(turn);
    o.transform().SetLocalScale({1, scale, scale});
    return &o;
}

// A car with no PartKeeperSimple yields four empty references. Callers test each anchor anyway, so
// such a car simply gets no wheels placed.
std::array<Ref<GameObject>, 4> WheelAnchors(GameObject& car) {
    if (PartKeeperSimple* pk = car.GetComponent<PartKeeperSimple>()) return pk->wheelPositions;
    return {};
}

}  // namespace

// The key holds the rim's ID but no car ID, so a rim owned once counts as owned for every car.
// Which rim is fitted is kept per car, as SelectedRim stores it.
bool MainGarageManager::RimOwned(const std::string& rimId) const {
    return engine().prefs().getInt("RimID" + rimId) == 1;
}

// A rim with no offer in the garage content costs 0, so the result alone does not tell an unlisted
// rim from a free one.
int32_t MainGarageManager::RimPrice(const std::string& rimId) const {
    for (const RimOffer& r : GarageContentOf(engine()).rims)
        if (r.id == rimId) return r.price;
    return 0;
}

// Builds the wheels from M::currentRimID and M::currentTireSizeID, so both must already hold the
// values of this car when it is called. A wheel without an anchor keeps the parts it has.
void MainGarageManager::InstantiateCurrentRims(int carNumber) {
    if (!CarIsShown(carNumber)) return;
    GameObject& car = *cars[size_t(carNumber)];
    StockCarProperties* props = car.GetComponent<StockCarProperties>();
    if (!props) return;
    auto rim = LoadTemplate("Wheels/Rims/" + M::currentRimID);
    auto tire = LoadTemplate("Wheels/Tires/Standard/" + M::currentTireSizeID + "_Tire");
    const float s = CurrentRimSize(M::currentTireSizeID);
    auto anchors = WheelAnchors(car);
    for (int i = 0; i < 4; ++i) {
        GameObject* a = anchors[size_t(i)].get();
        if (!a) continue;
        // The old parts are destroyed while the slots still refer to them. Once the slots are
        // overwritten below, nothing here could reach them and they would stay on the anchor
        // beside the new ones.
        if (GameObject* old = props->rimsFirst[size_t(i)].get()) engine().Destroy(*old);
        if (GameObject* old = props->tiresFirst[size_t(i)].get()) engine().Destroy(*old);
        // The rim is scaled to suit the tire size, but the tire keeps scale 1 because each size
        // has a template of its own. A template that failed to load leaves its slot empty.
        props->rimsFirst[size_t(i)] = rim ? PlaceOn(engine(), *rim, *a, i, s) : nullptr;
        props->tiresFirst[size_t(i)] = tire ? PlaceOn(engine(), *tire, *a, i, 1) : nullptr;
    }
}

void MainGarageManager::InstantiateRims() {
    // The rim names are gathered on the first call and kept for later openings of the menu. The
    // text after the last slash becomes the ID, so "Wheels/Rims/A" gives "A", which is the form
    // the price, ownership and template lookups use.
    if (showingRims.empty()) {
        for (const std::string& p : engine().resources().ListPaths<Template>("Wheels/Rims")) {
            const size_t slash = p.rfind('/');
            showingRims.push_back(slash == std::string::npos ? p : p.substr(slash + 1));
        }
    }
    if (!CarIsShown(currentCarNumber)) return;
    auto anchors = WheelAnchors(*cars[size_t(currentCarNumber)]);
    const float s = CurrentRimSize(M::currentTireSizeID);
    // Clearing drops the references without destroying the objects, so DestroyRimPreviews has to
    // run first, as it does in OpenRims.
    for (auto& w : showingRimsW) w.clear();
    for (const std::string& id : showingRims) {
        auto t = LoadTemplate("Wheels/Rims/" + id);
        for (int i = 0; i < 4; ++i) {
            GameObject* a = anchors[size_t(i)].get();
            GameObject* o = (t && a) ? PlaceOn(engine(), *t, *a, i, s) : nullptr;
            if (o) o->SetActive(id == M::currentRimID);
            // A preview that could not be made still takes a place, as an empty reference.
            // Position n in a wheel's list thus stays the same rim as showingRims[n], which
            // UpdateShowingRim relies on.
            showingRimsW[size_t(i)].push_back(o ? Ref<GameObject>(*o) : Ref<GameObject>());
        }
    }
}

// Makes one hidden tire per size on each anchored wheel; SetRimSize later turns on the size
// wanted. The lists run parallel to tireIDs, with empty references for missing parts.
void MainGarageManager::InstantiateTires() {
    M::currentTireType = "Standard";
    tireIDs = TireSizeIds();
    if (!CarIsShown(currentCarNumber)) return;
    auto anchors = WheelAnchors(*cars[size_t(currentCarNumber)]);
    for (auto& w : tiresW) w.clear();
    currentTireSizeArrayNumber = 0;
    for (int n = 0; n < int(tireIDs.size()); ++n) {
        auto t = LoadTemplate("Wheels/Tires/Standard/" + tireIDs[size_t(n)] + "_Tire");
        for (int i = 0; i < 4; ++i) {
            GameObject* a = anchors[size_t(i)].get();
            GameObject* o = (t && a) ? PlaceOn(engine(), *t, *a, i, 1) : nullptr;
            if (o) o->SetActive(false);
            tiresW[size_t(i)].push_back(o ? Ref<GameObject>(*o) : Ref<GameObject>());
        }
        // Finds the position of the car's stock size. It stays 0 when there are no stock
        // properties or the stock size is not in the list.
        if (scp && tireIDs[size_t(n)] == scp->stockTireSizeID) currentTireSizeArrayNumber = n;
    }
}

// Removes the preview objects and leaves the name lists showingRims and tireIDs alone. Empty
// references are skipped, so calling it with nothing built does no harm.
void MainGarageManager::DestroyRimPreviews() {
    for (auto* list : {&showingRimsW, &tiresW})
        for (auto& w : *list) {
            for (const Ref<GameObject>& o : w)
                if (GameObject* g = o.get()) engine().Destroy(*g);
            w.clear();
        }
    previewsBuilt = false;
}

// Compares list positions with currentArrayNumber, so that index must be set before the call.
void MainGarageManager::UpdateShowingRim() {
    for (auto& w : showingRimsW)
        for (int i = 0; i < int(w.size()); ++i)
            if (GameObject* g = w[size_t(i)].get()) g->SetActive(i == currentArrayNumber);
}

// Previews a size without fitting it: selectedTireSizeID changes here, while M::currentTireSizeID
// keeps the fitted size until SelectedRim copies it over. Hidden rims are rescaled too, so turning
// to another rim needs no further scaling.
void MainGarageManager::SetRimSize(const std::string& tireSizeID) {
    selectedTireSizeID = tireSizeID;
    for (auto& w : tiresW)
        for (int i = 0; i < int(w.size()) && i < int(tireIDs.size()); ++i)
            if (GameObject* g = w[size_t(i)].get()) g->SetActive(tireIDs[size_t(i)] == tireSizeID);
    const float s = CurrentRimSize(tireSizeID);
    for (auto& w : showingRimsW)
        for (const Ref<GameObject>& o : w)
            if (GameObject* g = o.get()) g->transform().SetLocalScale({1, s, s});
}

void MainGarageManager::SetRimSizeSlider() {
    // The mark needs both the fitted size and the fitted rim. The two range tests come before the
    // lookup so that showingRims is not indexed out of bounds.
    Show(installedSprite, GetTireSizeID(currentRimSizeLevel) == M::currentTireSizeID &&
                              currentArrayNumber >= 0 &&
                              currentArrayNumber < int(showingRims.size()) &&
                              showingRims[size_t(currentArrayNumber)] == M::currentRimID);
}

void MainGarageManager::SetRimSizeShow(int level) {
    // There are seven levels, 0 to 6; a level of 9 is taken as 6.
    currentRimSizeLevel = std::clamp(level, 0, 6);
    SetRimSize(GetTireSizeID(currentRimSizeLevel));
    // This must come before the Shown test below, which reads the sprite's state back as the
    // answer to whether this rim and size are fitted.
    SetRimSizeSlider();
    // A new size on the fitted rim, or any size on another rim, can be installed.
    const bool installed = Shown(installedSprite);
    Show(installButton, !installed);
    Show(customizationCostParent, !installed);
    if (!installed && currentArrayNumber >= 0 && currentArrayNumber < int(showingRims.size())) {
        const std::string& rim = showingRims[size_t(currentArrayNumber)];
        const bool owned = RimOwned(rim);
        // An owned rim costs nothing in a new size, so its price is 0 and the button reads "FIT";
        // a rim not yet owned shows its full price whatever the size.
        currentCustomizationPrice = owned ? 0 : RimPrice(rim);
        SetText(costLabel,
                owned ? std::string("OWNED") : "$" + FormatNumber(currentCustomizationPrice, "n0"));
        SetText(installTextLabel, owned ? "FIT" : "INSTALL");
    }
}

void MainGarageManager::OpenRims() {
    ShowInterstialOrRun(Place::menu_openVisual, [this] {
        // The body is a callback, so it checks the menu and the car when it runs and not when the
        // button was pressed.
        if (currentMenu != "Visual" || !CarIsShown(currentCarNumber)) return;
        SetActiveAllButtons(false);
        currentTuningType = "Parts";
        currentCustomizationMenu = "Rims";
        TweenCamera(-130, -4.5f, 0.2f, 0, 5);
        // The old previews go first, because the two calls that follow empty the lists that refer
        // to them.
        DestroyRimPreviews();
        InstantiateRims();
        InstantiateTires();
        previewsBuilt = true;
        PreferenceStore& store = engine().prefs();
        const std::string sizeKey = M::CarKey(currentCarID, "CurrentTireSizeID");
        // The size saved for this car wins, then its stock size, then "040". The rims above were
        // scaled with the earlier value of currentTireSizeID, so SetRimSize then applies the one
        // read here and shows its tire.
        M::currentTireSizeID =
            store.hasKey(sizeKey) ? store.getString(sizeKey) : (scp ? scp->stockTireSizeID : "040");
        SetRimSize(M::currentTireSizeID);
        currentRimSizeLevel = GetRimSizeLevel(M::currentTireSizeID);
        // The list opens on the fitted rim.
        currentArrayNumber = 0;
        // A fitted rim that is not in the list leaves the index at 0.
        for (int i = 0; i < int(showingRims.size()); ++i)
            if (showingRims[size_t(i)] == M::currentRimID) currentArrayNumber = i;
        if (ScrollRimsCtrl* l = scrollRimsCtrl.get()) {
            l->index = currentArrayNumber;
            l->Open();
        }
        if (RimSizeParentCtrl* r = rimSizeParentCtrl.get()) r->Open();
        // The car's own wheels hide behind the previews.
        if (StockCarProperties* p =
                cars[size_t(currentCarNumber)]->GetComponent<StockCarProperties>())
            for (int i = 0; i < 4; ++i) {
                // These parts are hidden and not destroyed, so InstantiateCurrentRims still finds
                // them in their slots when it replaces them.
                Show(p->rimsFirst[size_t(i)], false);
                Show(p->tiresFirst[size_t(i)], false);
            }
        Show(customizationPanel, true);
        if (AnimUpgradeCtrl* v = visualMainButton.get()) v->CloseAndLock();
        currentCustomizationName = "RIMS";
        currentCustomizationPrice = RimPrice(M::currentRimID);
        SetText(costLabel, "$" + FormatNumber(currentCustomizationPrice, "n0"));
        Show(selectorArrowsParent, true);
        DisableSelectorArrow();
        SetText(installTextLabel, "INSTALL");
        // The menu opens on the fitted rim, so the buttons start as SelectRims leaves them for
        // that rim: marked as installed, with nothing to buy or select.
        Show(installButton, false);
        Show(customizationCostParent, false);
        Show(installedSprite, true);
        Show(selectRimObj, false);
    });
}

void MainGarageManager::SelectRims(int index) {
    if (currentCustomizationMenu != "Rims" || showingRims.empty()) return;
    currentArrayNumber = ClampIndex(index, int(showingRims.size()));
    // The list keeps the chosen rim in sight, whether chosen in it or by the arrows.
    if (ScrollRimsCtrl* l = scrollRimsCtrl.get()) l->Frame(currentArrayNumber);
    UpdateShowingRim();
    // Returns the preview to the fitted size, so a size tried on the previous rim is not carried
    // over to this one.
    SetRimSize(M::currentTireSizeID);
    currentRimSizeLevel = GetRimSizeLevel(M::currentTireSizeID);
    const std::string& rim = showingRims[size_t(currentArrayNumber)];
    currentCustomizationPrice = RimPrice(rim);
    SetText(costLabel, "$" + FormatNumber(currentCustomizationPrice, "n0"));
    // The label is emptied first, so a rim without an offer does not keep the name of the rim
    // before it.
    SetText(partNameLabel, "");
    for (const RimOffer& r : GarageContentOf(engine()).rims)
        if (r.id == rim) SetText(partNameLabel, r.name);
    // This comes before the ownership branches because they overrule it: an owned rim hides the
    // install button again, while a rim not yet owned keeps what is set here.
    ShowInstallButton();
    SetText(installTextLabel, "INSTALL");
    RimSizeParentCtrl* size = rimSizeParentCtrl.get();
    if (RimOwned(rim)) {
        if (rim == M::currentRimID) {
            // The fitted rim: nothing to buy; its size can still change.
            Show(installedSprite, true);
            Show(installButton, false);
            Show(customizationCostParent, false);
            Show(selectRimObj, false);
        } else {
            // An owned rim that is not fitted is taken through selectRimObj, with no install
            // button and "OWNED" in place of a price.
            Show(installedSprite, false);
            Show(selectRimObj, true);
            Show(installButton, false);
            SetText(costLabel, "OWNED");
        }
    } else {
        Show(installedSprite, false);
        Show(selectRimObj, false);
    }
    if (size) size->Open();
    if (ScrollRimsCtrl* l = scrollRimsCtrl.get()) l->Frame(currentArrayNumber);
    DisableSelectorArrow();
}

void MainGarageManager::SelectedRim() {
    if (currentCustomizationMenu != "Rims" || currentArrayNumber < 0 ||
        currentArrayNumber >= int(showingRims.size()))
        return;
    const std::string& rim = showingRims[size_t(currentArrayNumber)];
    if (!RimOwned(rim)) return;  // only an owned rim is fitted for nothing
    Show(selectRimObj, false);
    M::currentRimID = rim;
    PreferenceStore& store = engine().prefs();
    // The rim and the previewed size are written to the store and to TheManager together, so the
    // running game and the next load of this car agree.
    store.setString(M::CarKey(currentCarID, "CurrentRimID"), rim);
    store.setString(M::CarKey(currentCarID, "CurrentTireSizeID"), selectedTireSizeID);
    M::currentTireSizeID = selectedTireSizeID;
    // The pending name and price are cleared before leaving, so the rim is no longer held as
    // something to pay for when BackButton runs.
    currentCustomizationName.clear();
    currentCustomizationPrice = 0;
    BackButton();
}

// ---- stance ----

void MainGarageManager::OpenTuningStance() {
    ShowInterstialOrRun(Place::menu_openVisual, [this] {
        if (currentMenu != "Visual" || !CarIsShown(currentCarNumber)) return;
        currentTuningType = "Parts";
        MakeCurrent(currentCarNumber);
        currentCustomizationMenu = "TuningStance";
        TweenCamera(-140, -4.5f, 0.2f, 0, 5);
        // Zero steering input brings the wheels straight while the stance is adjusted.
        if (VehicleController* vc = M::vehicleController.get()) vc->steerInput = 0;
        Show(tuningStanceParent, true);
        if (TuningStanceSetter* s = tuningStanceSetter.get()) {
            s->UpdateSliders();
            s->UpdateLabels();
        }
        if (AnimUpgradeCtrl* v = visualMainButton.get()) v->CloseAndLock();
        SetText(installTextLabel, "INSTALL");
        currentCustomizationName = "TUNING STANCE";
        // The price is what M::partPrice makes of 500, so the label shows that result and not the
        // bare number.
        currentCustomizationPrice = M::partPrice(500);
        SetText(costLabel, "$" + FormatNumber(currentCustomizationPrice, "n0"));
        Show(customizationPanel, true);
        // Unlike the rims, the stance has no owned or fitted state tested here, so the button and
        // the cost appear at once.
        Show(installButton, true);
        Show(customizationCostParent, true);
    });
}

}  // namespace sl
