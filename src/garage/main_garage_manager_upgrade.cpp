// MainGarageManager: the six performance upgrades and their gauges.
#include "ads/ads_manager.h"
#include "car/stock_car_properties.h"
#include "garage/garage_internal.h"
#include "garage/garage_rules.h"
#include "garage/garage_widgets.h"
#include "garage/main_garage_manager.h"
#include "platform/core/engine.h"
#include "platform/core/format.h"
#include "platform/store/preference_store.h"
#include "platform/ui/alpha_group.h"
#include "state/the_manager.h"

namespace sl {

using Place = AdsManager::PositionAds;

// Opens the upgrade screen for the shown car, which must be owned. The camera and the menus are
// moved first; the slots are filled last, once the car's values and performance values have been
// fetched.
void MainGarageManager::OpenUpgrade() {
    if (!scp || !IsOwned(scp->carID)) return;
    ShowInterstialOrRun(Place::menu_openVisual, [this] {
        SetActiveAllButtons(false);
        ChangeTitle("UPGRADE");
        engine().prefs().setString("CurrentCarID", scp->carID);
        Show(cameraRotateButton, false);
        TheManager::GetCurrentCarValues(true);
        // BuyUpgrade refuses to sell unless this menu name is set.
        currentMenu = "Upgrade";
        if (GameObject* c = cameraCenter.get()) {
            garage::Tweens().Rotate(*c, {0, -145, -10}, 1).SetEase(Ease::InOutCubic);
            garage::Tweens().Move(*c, {-1, 0.67f, 0}, 1).SetEase(Ease::InOutCubic);
        }
        if (GameObject* p = cameraRotatePivot.get())
            garage::Tweens().RotateLocal(*p, {0, 0, 0}, 1).SetEase(Ease::InOutCubic);
        Show(carsMenuParent, false);
        Show(driveParent, false);
        if (AnimUpgradeCtrl* u = upgradeParent.get()) u->Open();
        if (PerformanceBarsCtrl* p = performanceDashboardParent.get()) p->OpenMainToUpgrade();
        Show(settingsButton, false);
        TheManager::GetCurrentPerformanceValues();
        RefreshUpgradeSlots();
    });
}

// Copies the prices and limits of the single upgrades into the slots, then redraws each slot. The
// order engine, turbo, tires, transmission, nitro, suspension is fixed: the buy methods at the end
// address the slots by these positions.
void MainGarageManager::RefreshUpgradeSlots() {
    upgrades[0].priceUnit = enginePriceUnit;
    upgrades[1].priceUnit = turboPriceUnit;
    upgrades[2].priceUnit = tiresPriceUnit;
    upgrades[3].priceUnit = transmissionPriceUnit;
    upgrades[4].priceUnit = nitroPriceUnit;
    upgrades[5].priceUnit = suspensionPriceUnit;
    upgrades[0].maxLevel = engineMaxLevel;
    upgrades[1].maxLevel = turboMaxLevel;
    upgrades[2].maxLevel = tiresMaxLevel;
    upgrades[3].maxLevel = transmissionMaxLevel;
    upgrades[4].maxLevel = nitroMaxLevel;
    upgrades[5].maxLevel = suspensionMaxLevel;
    for (UpgradeSlot& u : upgrades) {
        // The level is held by pointer; a slot without one keeps its labels as they are.
        if (!u.level) continue;
        const int32_t level = *u.level;
        SetText(u.levelLabel,
                "LEVEL " + std::to_string(level) + " / " + std::to_string(u.maxLevel));
        if (Image* f = u.fillCircle.get())
            f->SetFillAmount(u.maxLevel > 0 ? float(level) / float(u.maxLevel) : 1.0f);
        // A level above the maximum counts as the maximum too, so the button is hidden and no
        // price is shown.
        const bool atMax = level >= u.maxLevel;
        Show(u.maxObject, atMax);
        Show(u.button, !atMax);
        // The price is worked out with the same call and arguments as in BuyUpgrade, so the label
        // shows what will be charged.
        SetText(u.priceLabel, atMax ? std::string("MAX")
                                    : "$" + FormatNumber(UpgradePrice(u.priceUnit, level,
                                                                      TheManager::currentCarLevel),
                                                         "n0"));
    }
}

void MainGarageManager::BuyUpgrade(int slot) {
    if (currentMenu != "Upgrade" || slot < 0 || slot >= int(upgrades.size())) return;
    UpgradeSlot& u = upgrades[size_t(slot)];
    if (!u.level) return;
    // The callback takes the slot number and looks the slot up again, so level and price are those
    // of the moment it runs.
    ShowInterstialOrRun(Place::menu_openVisual, [this, slot] {
        UpgradeSlot& s = upgrades[size_t(slot)];
        // A level at the maximum is not sold again (the button is gone, but a second press
        // of the same frame or a key still arrives here).
        if (*s.level >= s.maxLevel) return;
        const int32_t price = UpgradePrice(s.priceUnit, *s.level, TheManager::currentCarLevel);
        currentCustomizationPrice = price;
        // Cash equal to the price is enough. The check comes before anything is charged or stored.
        if (TheManager::cash < price) {
            OpenNotEnoughCash();
            return;
        }
        TheManager::AddCash(-price);
        PreferenceStore& store = engine().prefs();
        const std::string key = TheManager::CarKey(currentCarID, s.keySuffix);
        // The level is raised in two places, the store under the car's own key and the value in
        // memory. Dropping one would make the screen and the stored level disagree.
        store.setInt(key, store.getInt(key) + 1);
        *s.level += 1;
        PlayEffect("Sounds/Click", 0.7f);
        if (GameObject* fx = upgradeEffectParent.get()) {
            if (GameObject* b = s.button.get()) {
                Transform* parent = b->transform().Parent();
                if (parent) fx->transform().SetPosition(parent->Position());
            }
            fx->SetActive(true);
            if (AlphaGroup* g = fx->GetComponent<AlphaGroup>()) g->alpha = 1;
            // A fade still running from the purchase before must be stopped, or its completion
            // would hide the effect in the middle of the new one.
            garage::Tweens().Cancel(*fx);
            garage::Tweens().Alpha(*fx, 0, 0.6f).OnComplete([this] {
                Show(upgradeEffectParent, false);
            });
        }
        // Redrawn only after the level has risen, so the slot shows the next price, or loses its
        // button on reaching the maximum.
        RefreshUpgradeSlots();
        UpdatePerformanceBars();
        UpdateMainLabels();
    });
}

void MainGarageManager::UpgradeEngine() {
    BuyUpgrade(0);
}
void MainGarageManager::UpgradeTurbo() {
    BuyUpgrade(1);
}
void MainGarageManager::UpgradeTires() {
    BuyUpgrade(2);
}
void MainGarageManager::UpgradeTransmission() {
    BuyUpgrade(3);
}
void MainGarageManager::UpgradeNitro() {
    BuyUpgrade(4);
}
void MainGarageManager::UpgradeSuspension() {
    BuyUpgrade(5);
}

}  // namespace sl
