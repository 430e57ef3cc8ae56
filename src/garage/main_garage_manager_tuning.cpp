// MainGarageManager: the vinyl families, the body parts and the selector arrows that step rims,
// textures and parts.
#include <algorithm>

#include "ads/ads_manager.h"
#include "car/car_assembly.h"
#include "car/car_keepers.h"
#include "car/car_paint.h"
#include "car/stock_car_properties.h"
#include "garage/garage_content.h"
#include "garage/garage_internal.h"
#include "garage/garage_rules.h"
#include "garage/garage_widgets.h"
#include "garage/main_garage_manager.h"
#include "garage/mode_carousel.h"
#include "garage/tuning_color_setter.h"
#include "platform/core/engine.h"
#include "platform/core/format.h"
#include "platform/core/log.h"
#include "platform/render/material.h"
#include "platform/render/texture.h"
#include "platform/store/preference_store.h"
#include "platform/ui/controls.h"
#include "state/the_manager.h"

namespace sl {

using M = TheManager;
using Place = AdsManager::PositionAds;

// ---- vinyls ----

void MainGarageManager::OpenVinylFamily(const char* family, const char* item, int basePrice) {
    // The menu and the setter are tested inside the callback, so they are judged at the moment it
    // runs and not at the press. The capture copies the two text pointers, not their text, so the
    // caller's strings must outlive the callback; the three openers below pass string literals.
    ShowInterstialOrRun(Place::menu_openVisual, [=, this] {
        TuningColorSetter* tcs = tuningColorSetter.get();
        if (!tcs || currentMenu != "Visual") return;
        SetActiveAllButtons(false);
        if (AnimUpgradeCtrl* g = vinylButtons.get()) g->CloseAndLock();
        currentCustomizationMenu = "Vinyls";
        currentTuningType = "Visual";
        TweenCamera(-130, -5, 0.2f, 1.1f, 9);
        const std::string f = family;
        // Any name other than "Plain" or "Colorful" falls to the camouflage list, here and again
        // where the scroll list is chosen, so the two choices must keep the same order of tests.
        auto* textures = f == "Plain"      ? &plainVinyls
                         : f == "Colorful" ? &colorfulVinyls
                                           : &camouflageVinyls;
        // The textures are loaded on the first opening of a family and then kept in the member
        // list. A load that yields nothing leaves the list empty, so the next opening tries again.
        if (textures->empty()) *textures = engine().resources().loadAll<Texture2D>("Vinyls/" + f);
        // This points at the member list itself and not at a copy. SelectVinyl, the arrows and
        // ApplyChanges all read the textures through it.
        currentShowingTextures = textures;
        currentVinylFamily = f;
        tcs->transparency = 1;
        tcs->colorToSet = Color::White();
        tcs->paintingType = "vinyl";
        Show(colorSetterParent, true);
        tcs->SetThumpPositions();
        // One price covers the whole family: stepping from one vinyl to the next changes the
        // texture but not the price.
        currentCustomizationPrice = M::paintPrice(basePrice);
        SetText(costLabel, "$" + FormatNumber(currentCustomizationPrice, "n0"));
        // No list position equals -1000. Vinyls are recognised as installed by family and name in
        // SelectVinyl, not by a remembered position as the parts are.
        currentArrayNumberToRemember = -1000;
        // The item text is more than a label. ApplyChanges searches it for "VINYLS" to decide that
        // a family and a texture name must be stored.
        currentCustomizationName = item;
        Show(customizationPanel, true);
        SetText(installTextLabel, "PAINT");
        // The list opens on the car's own vinyl when it is of this family, else on the first.
        const Ref<VinylListCtrl>& list = f == "Plain"      ? scrollPlainCtrl
                                         : f == "Colorful" ? scrollColorfulCtrl
                                                           : scrollCamouflage;
        currentArrayNumber = 0;
        if (M::currentVinylType == f)
            for (int i = 0; i < int(textures->size()); ++i) {
                // The id is what follows the last slash: "Vinyls/Plain/003" has it at 12, so the
                // text from 13 on, "003", is compared. A name without a slash is compared whole,
                // because npos + 1 wraps to 0.
                const std::string& n = (*textures)[size_t(i)]->name;
                if (n.substr(n.rfind('/') + 1) == M::currentVinylID) currentArrayNumber = i;
            }
        if (VinylListCtrl* l = list.get()) {
            l->index = currentArrayNumber;
            l->Open();
        }
        Show(selectorArrowsParent, true);
        // This comes last because SelectVinyl reads the menu name, the texture list and the family
        // set above. It puts the texture on the car and settles the install button and the arrows.
        SelectVinyl(currentArrayNumber);
    });
}

void MainGarageManager::OpenPlainVinyls() {
    OpenVinylFamily("Plain", "PLAIN VINYLS", 2000);
}
void MainGarageManager::OpenColorfulVinyls() {
    OpenVinylFamily("Colorful", "COLORFUL VINYLS", 2500);
}
void MainGarageManager::OpenCamouflageVinyls() {
    OpenVinylFamily("Camouflage", "CAMOUFLAGE VINYLS", 2500);
}

// Shows one vinyl of the open family on the car and brings the panel in line with it. Nothing is
// stored here; that waits for ApplyChanges. An empty list is refused first, since the lookups
// below need at least one texture.
void MainGarageManager::SelectVinyl(int index) {
    if (currentCustomizationMenu != "Vinyls" || !currentShowingTextures ||
        currentShowingTextures->empty())
        return;
    currentArrayNumber = ClampIndex(index, int(currentShowingTextures->size()));
    UpdateShowingTexture();
    const std::string& n = (*currentShowingTextures)[size_t(currentArrayNumber)]->name;
    // "Installed" only for the car's own vinyl in its own family: the same name in another
    // family is another vinyl.
    const bool installed = M::currentVinylType == currentVinylFamily &&
                           n.substr(n.rfind('/') + 1) == M::currentVinylID;
    Show(installButton, !installed);
    Show(customizationCostParent, !installed);
    Show(installedSprite, installed);
    SetText(partNameLabel, currentVinylFamily + " " + n.substr(n.rfind('/') + 1));
    const Ref<VinylListCtrl>& list = currentVinylFamily == "Plain"      ? scrollPlainCtrl
                                     : currentVinylFamily == "Colorful" ? scrollColorfulCtrl
                                                                        : scrollCamouflage;
    if (VinylListCtrl* l = list.get()) l->Frame(currentArrayNumber);
    DisableSelectorArrow();
}

void MainGarageManager::UpdateShowingTexture() {
    if (!currentShowingTextures || currentShowingTextures->empty()) return;
    currentArrayNumber = ClampIndex(currentArrayNumber, int(currentShowingTextures->size()));
    // The color controls are hidden at position 0, in whichever family is open.
    Show(colorSetterParent, currentArrayNumber != 0);
    auto tex = (*currentShowingTextures)[size_t(currentArrayNumber)];
    // Body, hood and roof carry the same texture, so a vinyl covers all three. The spoiler is left
    // as it is.
    for (const auto& m : {M::carMainMaterial, M::hoodMat, M::roofMat})
        if (m) m->SetMainTexture(tex);
    if (TuningColorSetter* tcs = tuningColorSetter.get()) {
        // Each newly shown vinyl starts from white, so a color picked for the previous one does
        // not carry over to it.
        tcs->colorToSet = Color::White();
        tcs->SetThumpPositions();
        tcs->ApplyColor();
    }
}

// ---- body parts ----

void MainGarageManager::OpenPartsList(const char* kind) {
    ShowInterstialOrRun(Place::menu_openVisual, [this, kind] {
        if (currentMenu != "Parts" || !partsPivot.get()) return;
        // This empties the lists of both kinds and puts the stored parts back, so an unbought hood
        // does not stay on the car when the spoilers are opened.
        RestoreStoredParts();
        currentPartKind = kind;
        currentTuningType = "Body";
        const bool spoiler = currentPartKind == "Spoilers";
        auto& objs = spoiler ? spoilers : hoods;
        auto& ids = spoiler ? spoilerIDs : hoodIDs;
        auto& prices = spoiler ? spoilerPrices : hoodPrices;
        for (const Ref<GameObject>& o : objs)
            if (GameObject* g = o.get()) engine().Destroy(*g);
        objs.clear();
        ids.clear();
        prices.clear();
        // Position 0 is the car's own factory part: nothing to add, nothing to pay.
        objs.push_back(Ref<GameObject>());
        // The three lists run in parallel: one position gives the object, its id and its price.
        // Whatever is added to one must be added to the others.
        ids.push_back("");
        prices.push_back(0);
        GameObject& pivot = *partsPivot;
        for (const BodyPartOffer& p : GarageContentOf(engine()).parts) {
            if (p.kind != currentPartKind) continue;
            auto t = engine().resources().load<Template>("CarParts/" + currentCarID + "/" + p.kind +
                                                         "/" + p.id);
            if (!t) {
                Log::Error("garage: the part \"CarParts/" + currentCarID + "/" + p.kind + "/" +
                           p.id + "\" is missing");
                // A part without a template is left out before anything is pushed, so the three
                // lists keep the same length and it simply gets no position.
                continue;
            }
            GameObject& o = engine().Instantiate(*t, &pivot, pivot.transform().Position(),
                                                 pivot.transform().Rotation());
            // Zeroing the local pose seats the part exactly on the pivot, whatever offset the
            // template brought with it.
            o.transform().SetLocalPosition({0, 0, 0});
            o.transform().SetLocalRotation(QuatIdentity());
            // Every part waits hidden; PreviewPart then shows the one at the chosen position.
            o.SetActive(false);
            objs.push_back(o);
            ids.push_back(p.id);
            prices.push_back(p.price);
        }
        const std::string stored = engine().prefs().getString(
            M::CarKey(currentCarID, spoiler ? "CurrentSpoilerID" : "CurrentHoodID"));
        currentArrayNumber = 0;
        // With ids of "", "A" and "B" and a stored "B", the list opens at 2. When nothing is
        // stored, or the stored part was left out above, it opens at 0, the factory part.
        for (int i = 0; i < int(ids.size()); ++i)
            if (!stored.empty() && ids[size_t(i)] == stored) currentArrayNumber = i;
        // The opening position is the installed one. PreviewPart compares against it to choose
        // between the install button and the installed mark.
        currentArrayNumberToRemember = currentArrayNumber;
        Show(partsListParent, true);
        Show(selectorArrowsParent, true);
        if (CustomScollView* v = partsKindsView.get()) v->ChangeInstant(spoiler ? 0 : 1);
        Show(customizationPanel, true);
        if (GameObject* c = cameraCenter.get())
            garage::Tweens()
                .Rotate(*c, {5, spoiler ? -20.0f : -155.0f, 0}, 1)
                .SetEase(Ease::InOutCubic);
        PreviewPart(currentArrayNumber);
    });
}

void MainGarageManager::OpenSpoilers() {
    OpenPartsList("Spoilers");
}
void MainGarageManager::OpenHoods() {
    OpenPartsList("Hoods");
}

// Shows the part at one position, hides the others, and sets the name and price that the checkout
// will use. It therefore has to run after each change of position, or the checkout would sell the
// part shown before.
void MainGarageManager::PreviewPart(int index) {
    const bool spoiler = currentPartKind == "Spoilers";
    auto& objs = spoiler ? spoilers : hoods;
    auto& ids = spoiler ? spoilerIDs : hoodIDs;
    auto& prices = spoiler ? spoilerPrices : hoodPrices;
    if (objs.empty()) return;
    currentArrayNumber = ClampIndex(index, int(objs.size()));
    for (int i = 0; i < int(objs.size()); ++i) Show(objs[size_t(i)], i == currentArrayNumber);
    // Position 0 is the car's own spoiler; any other takes its place.
    if (spoiler && partsPivot.get()) ShowStockSpoiler(*partsPivot, currentArrayNumber == 0);
    const std::string& id = ids[size_t(currentArrayNumber)];
    // The name stays "FACTORY" unless an offer of this kind carries the id.
    std::string name = "FACTORY";
    for (const BodyPartOffer& p : GarageContentOf(engine()).parts)
        if (p.kind == currentPartKind && p.id == id) name = p.name;
    SetText(partNameLabel, name);
    const bool installed = currentArrayNumber == currentArrayNumberToRemember;
    // Ownership is kept per car and per part. A spoiler with id "A" is owned when the car's key
    // with suffix "SpoilerA" holds 1, which ApplyChanges writes on purchase. The factory part has
    // no id and counts as owned.
    const bool owned = id.empty() || engine().prefs().getInt(M::CarKey(
                                         currentCarID, (spoiler ? "Spoiler" : "Hood") + id)) == 1;
    currentCustomizationName = spoiler ? "SPOILER" : "HOOD";
    // A price of 0 is also a signal: on the parts screen ConfirmationAskCustomization fits such a
    // part at once, without the popup.
    currentCustomizationPrice = owned ? 0 : prices[size_t(currentArrayNumber)];
    SetText(costLabel,
            owned ? std::string("OWNED") : "$" + FormatNumber(currentCustomizationPrice, "n0"));
    SetText(installTextLabel, owned ? "FIT" : "INSTALL");
    Show(installButton, !installed);
    Show(customizationCostParent, !installed);
    Show(installedSprite, installed);
    DisableSelectorArrow();
}

namespace {
// Searching backwards from position 0 can match only at the very start: "Spoilers_A" passes,
// "OldSpoilers_A" does not.
bool IsPartObject(const std::string& name) {
    return name.rfind("Spoilers_", 0) == 0 || name.rfind("Hoods_", 0) == 0;
}
}  // namespace

// The stored parts back on show: a preview that was not bought is dropped.
void MainGarageManager::RestoreStoredParts() {
    // The lists are emptied even when there is no pivot, so they keep no reference to an object
    // destroyed below.
    spoilers.clear();
    hoods.clear();
    spoilerIDs.clear();
    hoodIDs.clear();
    spoilerPrices.clear();
    hoodPrices.clear();
    GameObject* pivot = partsPivot.get();
    if (!pivot) return;
    // The children are picked by name and not from the lists, so part objects that were never
    // listed go too, while the pivot's other children stay.
    for (Transform* c : pivot->transform().Children())
        if (IsPartObject(c->gameObject().name())) engine().Destroy(c->gameObject());
    InstantiateStoredBodyParts(*pivot, currentCarID);
}

void MainGarageManager::UpdateShowingPart(int previous) {
    (void)previous;
    PreviewPart(currentArrayNumber);
}

// ---- the selector arrows ----

namespace {
// Gives the length of the list the arrows are stepping, or 0 when none is open. The menus are
// tested in the same order as in SelectorArrow; if the two differed, a step would be clamped to
// the length of another list.
int ListCount(const MainGarageManager& m) {
    if (m.currentCustomizationMenu == "Rims") return int(m.showingRims.size());
    if (m.currentCustomizationMenu == "Vinyls" && m.currentShowingTextures)
        return int(m.currentShowingTextures->size());
    if (m.currentMenu == "Parts")
        return int((m.currentPartKind == "Spoilers" ? m.spoilers : m.hoods).size());
    return 0;
}
}  // namespace

void MainGarageManager::SelectorArrow() {
    const int count = ListCount(*this);
    if (count == 0) return;
    // Both ends hold: a step past either end stays at the end.
    const int previous = currentArrayNumber;
    // In a list of 5 at position 4, a step of +1 asks for 5 and is clamped back to 4. That equals
    // the previous position, so nothing is selected again.
    const int next = ClampIndex(currentArrayNumber + currentDirection, count);
    if (next == previous) {
        DisableSelectorArrow();
        return;
    }
    if (currentCustomizationMenu == "Rims") {
        SelectRims(next);
    } else if (currentCustomizationMenu == "Vinyls") {
        SelectVinyl(next);
    } else if (currentMenu == "Parts") {
        // UpdateShowingPart previews whatever currentArrayNumber holds, so the new position must
        // be set first. The rims and vinyls take it as an argument instead.
        currentArrayNumber = next;
        UpdateShowingPart(previous);
    }
    DisableSelectorArrow();
}

void MainGarageManager::DisableSelectorArrow() {
    const int count = ListCount(*this);
    // With 3 entries and position 2, 2 + 1 < 3 fails, so the up arrow goes dead while the down
    // arrow stays live, and the label reads "3 / 3".
    if (Button* up = selectorUpArrow.get()) up->interactable = currentArrayNumber + 1 < count;
    if (Button* down = selectorDownArrow.get()) down->interactable = currentArrayNumber > 0;
    SetText(selectorPosLabel,
            count > 0 ? std::to_string(currentArrayNumber + 1) + " / " + std::to_string(count)
                      : std::string());
    PlaceSelectorDots(count);
}

void MainGarageManager::SelectorUp() {
    currentDirection = 1;
    SelectorArrow();
}

void MainGarageManager::SelectorDown() {
    currentDirection = -1;
    SelectorArrow();
}

}  // namespace sl
