// MainGarageManager: the customisation checkout and the paint, metal, LED and window-tint
// sub-menus, the stock look and the LED display of the shown car.
#include <algorithm>

#include "ads/ads_manager.h"
#include "car/car_keepers.h"
#include "car/car_paint.h"
#include "car/stock_car_properties.h"
#include "garage/garage_internal.h"
#include "garage/garage_rules.h"
#include "garage/garage_widgets.h"
#include "garage/main_garage_manager.h"
#include "garage/tuning_color_setter.h"
#include "platform/core/engine.h"
#include "platform/core/format.h"
#include "platform/core/log.h"
#include "platform/render/material.h"
#include "platform/render/projector.h"
#include "platform/render/texture.h"
#include "platform/store/preference_store.h"
#include "state/the_manager.h"
#include "ui/garage_popups.h"
#include "ui/slider_percentage.h"

namespace sl {

using M = TheManager;
using Place = AdsManager::PositionAds;

// ---- the checkout ----

namespace {
// These are the two names PreviewPart gives to what it offers. ApplyChanges lets them through even
// when CheckoutKeysFor does not know them, and stores them in a branch of their own.
bool IsPartsItem(const std::string& name) {
    return name == "SPOILER" || name == "HOOD";
}
}  // namespace

// The first step of a purchase, taken on the install button's item. Things already owned are
// fitted at once, too little cash is turned away, and only what remains opens the popup that
// ConfirmYes answers.
void MainGarageManager::ConfirmationAskCustomization() {
    ShowInterstialOrRun(Place::menu_openVisual, [this] {
        // A popup that still awaits its answer blocks a second one. The name is empty after a
        // completed checkout, so there is nothing to ask about until another item is opened.
        if (confirmPending_ || currentCustomizationName.empty()) return;
        if (currentMenu != "Visual" && currentMenu != "Parts") return;
        if (currentCustomizationName == "RIMS" && currentArrayNumber >= 0 &&
            currentArrayNumber < int(showingRims.size())) {
            const std::string& rim = showingRims[size_t(currentArrayNumber)];
            // A rim the player owns is fitted for nothing; only a new rim is sold.
            if (RimOwned(rim)) {
                SelectedRim();
                return;
            }
        }
        // A part the car already owns is fitted again for nothing, without asking.
        if (currentMenu == "Parts" && currentCustomizationPrice == 0) {
            ApplyChanges();
            return;
        }
        if (M::cash < currentCustomizationPrice) {
            NotEnoughCash();
            return;
        }
        if (!buyConfirmationParent) return;
        OpenConfirmation("BUY " + currentCustomizationName + "?");
        SetText(buyPriceLabel, "PRICE  $" + FormatNumber(currentCustomizationPrice, "n0"));
        SetText(buyBankLabel, "YOU HAVE  $" + FormatNumber(M::cash, "n0"));
    });
}

// Answers the popup for both kinds of purchase: in the garage menu it buys the car, in the visual
// and parts menus it goes on to ApplyChanges.
void MainGarageManager::ConfirmYes() {
    // The popup's yes acts once: the first press answers it, a second (a double click, or a
    // press while it closes) finds nothing pending.
    if (!confirmPending_) return;
    if (ConfirmationParentCtrl* c = buyConfirmationParent.get())
        if (c->IsClosing()) return;
    ShowInterstialOrRun(Place::menu_button, [this] {
        // Tested again because two presses can both pass the check above before either callback
        // runs; the first callback clears the flag and the second stops here.
        if (!confirmPending_) return;
        if (currentMenu == "Garage") {
            BuyCarYes();
        } else if (currentMenu == "Visual" || currentMenu == "Parts") {
            // Cleared before the purchase is carried out, so a confirmation reached again from
            // within ApplyChanges finds nothing pending.
            confirmPending_ = false;
            if (ConfirmationParentCtrl* c = buyConfirmationParent.get()) c->CloseBuy();
            ApplyChanges();
        }
        confirmPending_ = false;
        UpdateMainLabels();
    });
}

// The same answer for customizations only, given directly and without looking at the menu;
// ApplyChanges checks the menu itself and refuses anything outside "Visual" and "Parts".
void MainGarageManager::BuyCustomizationYes() {
    if (!confirmPending_) return;
    confirmPending_ = false;
    if (ConfirmationParentCtrl* c = buyConfirmationParent.get()) c->CloseBuy();
    ApplyChanges();
    UpdateMainLabels();
}

// Carries out the purchase: every check first, then the charge, then the writes to the store, and
// last the return to the previous menu. A new check belongs above the charge, or the player would
// pay for something that is then refused.
void MainGarageManager::ApplyChanges() {
    // Name and price are copied because both members are reset at the end.
    const std::string name = currentCustomizationName;
    const int32_t price = currentCustomizationPrice;
    // A negative price would turn AddCash(-price) into a gift of cash. A price of 0 is allowed,
    // since owned parts are fitted that way.
    if (name.empty() || price < 0) return;
    // The parts screen sells only what it priced itself; a pending item left from another
    // screen is not charged there.
    if (currentMenu == "Parts" && !IsPartsItem(name)) return;
    if (currentMenu != "Parts" && currentMenu != "Visual") return;
    if (M::cash < price) {
        NotEnoughCash();
        return;
    }
    const CheckoutKeys keys = CheckoutKeysFor(name);
    if (!keys.known && !IsPartsItem(name)) {
        Log::Error("garage checkout: no item \"" + name + "\" to store");
        return;
    }
    TuningColorSetter* tcs = tuningColorSetter.get();
    // An item that stores a color needs the setter to supply it; without one the purchase ends
    // here, still uncharged.
    if (!tcs && keys.colorKeys.size()) return;
    PreferenceStore& store = engine().prefs();
    const std::string id = M::currentCarID;
    auto key = [&](const std::string& suffix) { return M::CarKey(id, suffix); };

    // All the early returns lie above this line, so from here on the cash is spent.
    M::AddCash(-price);
    const bool metal = name.find("METAL") != std::string::npos;
    // A metal's color comes from the chosen preset, which ChooseMetalPreset left in colorToSet.
    // Other items take what the picker shows.
    Color c = tcs ? (metal ? tcs->colorToSet : tcs->PickerColor()) : Color::White();
    // Window tint and vinyls save the setter's transparency as the alpha of their color; other
    // items keep the alpha the color came with.
    if (tcs && (name == "WINDOW TINT" || name.find("VINYLS") != std::string::npos))
        c.a = tcs->transparency;
    for (const std::string& k : keys.colorKeys) store.setColor(key(k), c);
    for (const std::string& k : keys.softnessKeys) store.setFloat(key(k), tcs->softness);
    for (const std::string& k : keys.metallicKeys) store.setFloat(key(k), tcs->metallic);
    // UpdateCarLeds reads this flag to decide whether the lights are shown; the color alone would
    // not switch them on.
    if (name == "LEDS") store.setInt(key("CarLedEnabled"), 1);
    if (name == "RIMS" && currentArrayNumber >= 0 && currentArrayNumber < int(showingRims.size())) {
        const std::string& rim = showingRims[size_t(currentArrayNumber)];
        // The rim and its tire size are set both in memory and in the store, so the two agree
        // without a fresh read.
        M::currentRimID = rim;
        store.setString(key("CurrentRimID"), rim);
        store.setString(key("CurrentTireSizeID"), selectedTireSizeID);
        M::currentTireSizeID = selectedTireSizeID;
        // A bought rim is the player's from now on: it can be fitted again for nothing.
        store.setInt("RimID" + rim, 1);
    }
    if (name == "TUNING STANCE")
        if (TuningStanceSetter* s = tuningStanceSetter.get()) {
            s->Update();
            store.setFloat(M::CarKey(currentCarID, "CurrentCamberValue"), s->camberValue);
            store.setFloat(M::CarKey(currentCarID, "CurrentSuspensionHeightValue"), s->heightValue);
        }
    if (name.find("VINYLS") != std::string::npos && currentShowingTextures &&
        currentArrayNumber >= 0 && currentArrayNumber < int(currentShowingTextures->size())) {
        const std::string& tex = (*currentShowingTextures)[size_t(currentArrayNumber)]->name;
        const size_t slash = tex.rfind('/');
        // Family and name are stored together because the same name can occur in several families.
        // "Vinyls/Plain/003" shown in the plain family is saved as "Plain" and "003".
        store.setString(key("CurrentVinylType"), currentVinylFamily);
        store.setString(key("CurrentVinylName"),
                        slash == std::string::npos ? tex : tex.substr(slash + 1));
        // Unlike the rim, the vinyl is not set in memory here. The car's values are fetched again
        // instead, which has to wait until both strings are written.
        M::GetCurrentCarValues(true);
    }
    if (IsPartsItem(name)) {
        const bool spoiler = name == "SPOILER";
        const auto& ids = spoiler ? spoilerIDs : hoodIDs;
        if (currentArrayNumber >= 0 && currentArrayNumber < int(ids.size())) {
            const std::string& part = ids[size_t(currentArrayNumber)];
            // Two separate facts are saved: which part is fitted now, and that this car owns it.
            // For a spoiler with id "A" the first holds "A" and the second, suffix "SpoilerA",
            // holds 1. Fitting another part later changes the first and leaves the second, so
            // going back costs nothing.
            store.setString(key(spoiler ? "CurrentSpoilerID" : "CurrentHoodID"), part);
            store.setInt(key(std::string(spoiler ? "Spoiler" : "Hood") + part), 1);
        }
    }
    PlayEffect(keys.paintSound ? "Sounds/Nitrous" : "Sounds/Click", 0.7f);
    // One purchase per confirmation: nothing stays pending to be charged again.
    currentCustomizationName.clear();
    currentCustomizationPrice = 0;
    BackButton();
}

// Puts the panel back to an item that is for sale, hiding both the installed and the painted mark.
void MainGarageManager::ShowInstallButton() {
    Show(installButton, true);
    Show(customizationCostParent, true);
    Show(installedSprite, false);
    Show(paintedSprite, false);
}

// ---- button groups ----

void MainGarageManager::OpenButtonGroup(const Ref<AnimUpgradeCtrl>& group, const char* subState) {
    // The group is captured as a copy of the reference, so the callback does not depend on the
    // caller's argument. The sub-state is kept as a bare pointer and must outlive the callback;
    // the three callers pass literals.
    ShowInterstialOrRun(Place::menu_openVisual, [this, group, subState] {
        if (currentMenu != "Visual") return;
        SetActiveAllButtons(false);
        currentTuningType = "Visual";
        TweenCamera(-140, -4.5f, 0.2f, 0, 5);
        if (AnimUpgradeCtrl* g = group.get()) {
            g->Open();
            g->SetTakesTouches(true);
        }
        // The main visual buttons are closed and locked as the group opens, so only one set takes
        // touches.
        if (AnimUpgradeCtrl* v = visualMainButton.get()) v->CloseAndLock();
        currentCustomizationMenu = subState;
    });
}

void MainGarageManager::OpenPaint() {
    OpenButtonGroup(paintButtons, "PaintMain");
}
void MainGarageManager::OpenMetal() {
    OpenButtonGroup(metalButtons, "MetalMain");
}
void MainGarageManager::OpenVinyls() {
    OpenButtonGroup(vinylButtons, "VinylsMain");
}

// ---- paint ----

TuningColorSetter* MainGarageManager::BeginZone(bool full, const std::shared_ptr<Material>& mat,
                                                std::array<float, 4> cam,
                                                const Ref<AnimUpgradeCtrl>& group) {
    // The start shared by paint and metal. A null result means the setter is missing or the visual
    // menu has been left; it is returned before anything has been moved, and the callers stop
    // there.
    TuningColorSetter* tcs = tuningColorSetter.get();
    if (!tcs || currentMenu != "Visual") return nullptr;
    SetActiveAllButtons(false);
    TweenCamera(cam[0], cam[1], cam[2], cam[3], 5);
    if (AnimUpgradeCtrl* g = group.get()) g->CloseAndLock();
    // For the full body the material is read from the manager now, when the callback runs; a
    // single part uses the one handed over at the press.
    tcs->materialToSet = full ? M::carMainMaterial : mat;
    return tcs;
}

// Prepares the setter for one paint job and previews it at once. The material is captured as a
// shared pointer, so it stays alive until the callback has run.
void MainGarageManager::OpenPaintSub(const char* item, int base, const char* softKey, bool full,
                                     const std::shared_ptr<Material>& mat,
                                     std::array<float, 4> cam) {
    ShowInterstialOrRun(Place::menu_openVisual, [=, this] {
        TuningColorSetter* tcs = BeginZone(full, mat, cam, paintButtons);
        if (!tcs) return;
        tcs->paintingType = full ? "fullBody" : "singlePart";
        // The picker starts from the color the part has now, or from white when the material is
        // missing.
        tcs->colorToSet = tcs->materialToSet ? tcs->materialToSet->color() : Color::White();
        const float stored = engine().prefs().getFloat(M::CarKey(currentCarID, softKey));
        tcs->softness = stored;
        // Paint starts with no metallic share, so a value left in the setter by a metal preset
        // does not reach the painted part.
        tcs->metallic = 0;
        Show(colorSetterParent, true);
        Show(softnessSliderObj, true);
        tcs->SetThumpPositions();
        if (SliderPercentage* s = softnessSlider.get()) {
            // The stored softness and the bar use different scales, so the value is converted
            // before it sets the bar.
            if (Image* bar = s->slider.get()) bar->SetFillAmount(SoftnessToSlider(stored));
            s->UpdateLabel();
        }
        // Applied only after material, type, color, softness and metallic are all set; earlier,
        // the part would be drawn with values left from the previous zone.
        tcs->ApplyColor();
        Show(installButton, true);
        SetText(installTextLabel, "PAINT");
        currentCustomizationMenu = "Paint";
        // The same text serves as title, as key for the price and, in ApplyChanges, as key for
        // what gets stored. Rewording it here alone would break the lookups.
        currentCustomizationName = item;
        SetText(partNameLabel, currentCustomizationName);
        currentCustomizationPrice = CustomizationPrice(item, M::currentCarLevel, 1);
        (void)base;
        SetText(costLabel, "$" + FormatNumber(currentCustomizationPrice, "n0"));
        Show(customizationCostParent, true);
        Show(customizationPanel, true);
    });
}

void MainGarageManager::OpenFullPaint() {
    OpenPaintSub("FULL BODY PAINT", 1000, "CurrentBodySoftness", true, M::carMainMaterial,
                 {-140, -4, 0.2f, 1});
}
void MainGarageManager::OpenRimPaint() {
    OpenPaintSub("RIMS PAINT", 1000, "CurrentRimSoftness", false, M::rimMat, {-120, -4, 0.2f, 1});
}
void MainGarageManager::OpenCaliperPaint() {
    OpenPaintSub("CALIPER PAINT", 50, "CurrentCaliperSoftness", false, M::caliperMat,
                 {-100, -4.5f, 0.2f, 0.8f});
}
void MainGarageManager::OpenHoodPaint() {
    OpenPaintSub("HOOD PAINT", 100, "CurrentHoodSoftness", false, M::hoodMat,
                 {-155, -4, 0.45f, 0.6f});
}
void MainGarageManager::OpenRoofPaint() {
    OpenPaintSub("ROOF PAINT", 100, "CurrentRoofSoftness", false, M::roofMat, {-140, -2.5f, 1, 0});
}
void MainGarageManager::OpenSpoilerPaint() {
    OpenPaintSub("SPOILER PAINT", 100, "CurrentSpoilerSoftness", false, M::spoilerMat,
                 {-20, -4.5f, 0.5f, 0});
}

// ---- metal ----

void MainGarageManager::OpenMetalSub(const char* item, int base, const char* softKey, bool full,
                                     const std::shared_ptr<Material>& mat,
                                     std::array<float, 4> cam) {
    // Opens a metal zone without repainting anything: the stored softness and metallic are loaded,
    // but the part keeps its look until ChooseMetalPreset applies a color.
    ShowInterstialOrRun(Place::menu_openVisual, [=, this] {
        TuningColorSetter* tcs = BeginZone(full, mat, cam, metalButtons);
        if (!tcs) return;
        PreferenceStore& store = engine().prefs();
        const float stored = store.getFloat(M::CarKey(currentCarID, softKey));
        if (SliderPercentage* s = softnessSlider.get())
            if (Image* bar = s->slider.get()) bar->SetFillAmount(SoftnessToSlider(stored));
        tcs->paintingType = full ? "metallicFull" : "metallicSingle";
        tcs->softness = stored;
        std::string metalKey = softKey;
        // The metallic key is derived from the softness key: in "CurrentBodySoftness" the word
        // starts at 11, and replacing its 8 characters gives "CurrentBodyMetallic". The key passed
        // in must contain "Softness", since replace throws when the search finds nothing.
        metalKey.replace(metalKey.find("Softness"), 8, "Metallic");
        tcs->metallic = store.getFloat(M::CarKey(currentCarID, metalKey));
        Show(metalSelectorParent, true);
        // Only the base is kept here; ChooseMetalPreset multiplies it by the factor of the chosen
        // preset.
        currentMetalPrice = base;
        currentMetalMultiplier = 1;
        currentCustomizationMenu = "Metal";
        Show(paintedSprite, true);
        SetText(installTextLabel, "PLATE");
        currentCustomizationName = item;
        SetText(partNameLabel, currentCustomizationName);
        // Nothing to buy until a preset is chosen.
        currentCustomizationPrice = 0;
        // The button and the cost come back in ChooseMetalPreset, together with a real price.
        Show(installButton, false);
        Show(customizationCostParent, false);
        Show(customizationPanel, true);
    });
}

void MainGarageManager::OpenFullMetal() {
    OpenMetalSub("FULL BODY METAL", 100, "CurrentBodySoftness", true, M::carMainMaterial,
                 {-140, -4, 0.2f, 0.7f});
}
void MainGarageManager::OpenRimMetal() {
    OpenMetalSub("RIMS METAL", 30, "CurrentRimSoftness", false, M::rimMat, {-120, -4, 0.2f, 0.6f});
}
void MainGarageManager::OpenHoodMetal() {
    OpenMetalSub("HOOD METAL", 20, "CurrentHoodSoftness", false, M::hoodMat,
                 {-155, -3.7f, 0.45f, 0.6f});
}
void MainGarageManager::OpenRoofMetal() {
    OpenMetalSub("ROOF METAL", 20, "CurrentRoofSoftness", false, M::roofMat, {-140, -3, 0.9f, 0});
}
void MainGarageManager::OpenSpoilerMetal() {
    OpenMetalSub("SPOILER METAL", 7, "CurrentSpoilerSoftness", false, M::spoilerMat,
                 {-20, -4, 0.5f, 0});
}
void MainGarageManager::OpenCaliperMetal() {
    OpenMetalSub("CALIPER METAL", 5, "CurrentCaliperSoftness", false, M::caliperMat,
                 {-100, -4, 0.2f, 0.7f});
}

// Previews a preset on the zone that OpenMetalSub opened and puts a price on it. Outside the metal
// menu it does nothing, because material, base price and softness all come from that opening. The
// softness is left alone, so changing presets keeps the slider's setting.
void MainGarageManager::ChooseMetalPreset(const Color& metallicColor, float metallic,
                                          int32_t priceMultiplier) {
    TuningColorSetter* tcs = tuningColorSetter.get();
    if (!tcs || currentCustomizationMenu != "Metal") return;
    tcs->colorToSet = metallicColor;
    tcs->metallic = metallic;
    tcs->ApplyColor();
    Show(softnessSliderObj, true);
    if (SliderPercentage* s = softnessSlider.get()) s->UpdateLabel();
    Show(installButton, true);
    Show(paintedSprite, false);
    currentMetalMultiplier = priceMultiplier;
    // The multiplier is applied before paintPrice. Rims have a base of 30, so a preset with factor
    // 4 passes 120 to it.
    currentCustomizationPrice = M::paintPrice(currentMetalPrice * priceMultiplier);
    SetText(costLabel, "$" + FormatNumber(currentCustomizationPrice, "n0"));
    Show(customizationCostParent, true);
}

// ---- LEDs and window tint ----

void MainGarageManager::OpenLeds() {
    ShowInterstialOrRun(Place::menu_openVisual, [this] {
        TuningColorSetter* tcs = tuningColorSetter.get();
        if (!tcs || currentMenu != "Visual") return;
        SetActiveAllButtons(false);
        currentTuningType = "Visual";
        if (AnimUpgradeCtrl* v = visualMainButton.get()) v->CloseAndLock();
        currentCustomizationMenu = "Leds";
        TweenCamera(-130, -4, 0.2f, 1.1f, 5);
        tcs->paintingType = "carLed";
        tcs->materialToSet = M::carLedMat;
        // The preview starts from the LED material's present color, or white when there is no such
        // material.
        tcs->colorToSet = M::carLedMat ? M::carLedMat->color() : Color::White();
        Show(colorSetterParent, true);
        tcs->SetThumpPositions();
        currentCustomizationPrice = M::paintPrice(2000);
        if (CarKeeper* k = carKeeper.get()) {
            // The lights are switched on for the preview even if the car has none stored.
            // UpdateCarLeds later settles the projector by the stored flag.
            Show(k->ledProjector, true);
            GameObject* shadow = k->shadowProjector.get();
            GameObject* led = k->ledProjector.get();
            if (shadow && led)
                if (Projector* sp = shadow->GetComponent<Projector>())
                    if (Projector* lp = led->GetComponent<Projector>()) {
                        // The shadow is drawn in to 0.7 of the light's size, 1.4 for a light of 2,
                        // so the glow reaches out past it. UpdateCarLeds uses the same factor for
                        // stored lights, and the two should stay equal.
                        sp->orthographicSize = lp->orthographicSize * 0.7f;
                        if (sp->material) sp->material->SetFloat("_Alpha", 0.5f);
                    }
        }
        // ApplyChanges compares this exact name to set the flag that keeps the lights on.
        currentCustomizationName = "LEDS";
        SetText(partNameLabel, currentCustomizationName);
        SetText(installTextLabel, "INSTALL");
        SetText(costLabel, "$" + FormatNumber(currentCustomizationPrice, "n0"));
        Show(customizationPanel, true);
    });
}

void MainGarageManager::OpenWindowTint() {
    ShowInterstialOrRun(Place::menu_openVisual, [this] {
        TuningColorSetter* tcs = tuningColorSetter.get();
        if (!tcs || currentMenu != "Visual") return;
        SetActiveAllButtons(false);
        currentTuningType = "Visual";
        if (AnimUpgradeCtrl* v = visualMainButton.get()) v->CloseAndLock();
        currentCustomizationMenu = "WindowTint";
        TweenCamera(-130, -4, 0.5f, 0.6f, 9);
        tcs->paintingType = "windows";
        const Color stored =
            engine().prefs().getColor(M::CarKey(currentCarID, "CurrentWindowColor"));
        const float pos = TintToSlider(stored.a);
        // The stored alpha goes to a bar position and back again, so the setter's transparency is
        // the one this position stands for. Bar and preview then start in agreement.
        tcs->transparency = SliderToTint(pos);
        // The window's present color is preferred; the stored one stands in when there is no
        // window material.
        tcs->colorToSet = M::windowMat ? M::windowMat->color() : stored;
        Show(colorSetterParent, true);
        tcs->SetThumpPositions();
        Show(tintSliderObj, true);
        if (SliderPercentage* s = tintSlider.get()) {
            if (Image* bar = s->slider.get()) bar->SetFillAmount(pos);
            s->UpdateLabel();
        }
        currentCustomizationPrice = M::paintPrice(200);
        SetText(costLabel, "$" + FormatNumber(currentCustomizationPrice, "n0"));
        // ApplyChanges looks for this exact name to save the transparency as the color's alpha.
        currentCustomizationName = "WINDOW TINT";
        SetText(partNameLabel, currentCustomizationName);
        SetText(installTextLabel, "APPLY");
        Show(customizationPanel, true);
    });
}

// ---- the shown car's stock look and LEDs ----

void MainGarageManager::UpdateMaterials() {
    // Everything below overwrites the shared materials with the shown car's factory look and
    // writes nothing to the store. Without stock properties the materials stay as they are.
    StockCarProperties* s = M::scp.get();
    if (!s) return;
    const float k = M::softnessMultiplier;
    for (const auto& m : {M::carMainMaterial, M::hoodMat, M::roofMat, M::spoilerMat})
        if (m) m->SetColor(s->stockColor);
    if (M::caliperMat) M::caliperMat->SetColor(s->stockCaliperColor);
    // Setting this texture takes off whatever vinyl the materials carried. If it cannot be loaded,
    // the loop leaves the current texture in place.
    auto plain = engine().resources().load<Texture2D>("Vinyls/Plain/000");
    for (const auto& m : {M::carMainMaterial, M::hoodMat, M::roofMat})
        if (m && plain) m->SetMainTexture(plain);
    if (M::rimMat) {
        M::rimMat->SetColor(s->stockRimColor);
        // The rims have a softness and metallic of their own, and these are used as they are,
        // without the multiplier applied to the body below.
        M::rimMat->SetFloat("_Glossiness", s->stockRimSoftness);
        M::rimMat->SetFloat("_Metallic", s->stockRimMetallic);
    }
    // The calipers follow the body's softness here. With a multiplier of 0.5 and a softness of
    // 0.8, "_Glossiness" becomes 0.4, while "_ReflectionGlossiness" below takes the full 0.8.
    for (const auto& m : {M::carMainMaterial, M::hoodMat, M::roofMat, M::spoilerMat, M::caliperMat})
        if (m) m->SetFloat("_Glossiness", k * s->stockBodySoftness);
    for (const auto& m : {M::carMainMaterial, M::hoodMat, M::roofMat, M::spoilerMat})
        if (m) {
            m->SetFloat("_ReflectionGlossiness", s->stockBodySoftness);
            m->SetFloat("_Metallic", M::paintMetallic);
            m->SetColor("_OverlayColor", Color::White());
        }
    // The calipers are left out of the loop above, so their metallic is cleared on its own and no
    // plating from before remains.
    if (M::caliperMat) M::caliperMat->SetFloat("_Metallic", 0);
    if (M::windowMat) M::windowMat->SetColor(s->stockWindowColor);
    if (M::sideBackWindowMat) M::sideBackWindowMat->SetColor(s->stockWindowColor);
}

void MainGarageManager::UpdateCarLeds() {
    CarKeeper* k = carKeeper.get();
    if (!k) return;
    GameObject* led = k->ledProjector.get();
    GameObject* shadow = k->shadowProjector.get();
    Projector* lp = led ? led->GetComponent<Projector>() : nullptr;
    Projector* sp = shadow ? shadow->GetComponent<Projector>() : nullptr;
    PreferenceStore& store = engine().prefs();
    // The lights need both ownership and the stored flag, so a car that is only being looked at
    // shows none.
    const bool on =
        IsOwned(currentCarID) && store.getInt(M::CarKey(currentCarID, "CarLedEnabled")) == 1;
    if (led) led->SetActive(on);
    if (on) {
        // The shadow's size follows the light's in both states. For a light of 2.3 it is 1.61 with
        // the lights on, and 2.3 / 1.15 = 2 with them off. Each is computed from the light and not
        // from the shadow's last size, so repeated calls do not shrink it further.
        if (sp && lp) sp->orthographicSize = lp->orthographicSize * 0.7f;
        // The color is taken from the store, so a color that was only previewed is replaced by the
        // saved one.
        if (M::carLedMat)
            M::carLedMat->SetColor(store.getColor(M::CarKey(currentCarID, "CurrentCarLedColor")));
    } else if (sp && lp) {
        sp->orthographicSize = lp->orthographicSize / 1.15f;
    }
}

}  // namespace sl
