/*
 * Two controllers that stand behind the UI panels, one for driving and one for the garage. Buttons
 * and sliders reach them by action name, and they open or close the panels and read or write the
 * player's preferences. A slider setting makes a round trip: opening a panel turns the stored
 * number into a fill, FillFrom() calls UpdateLabel(), and that calls the setter named for the
 * slider, which turns the fill back into a stored number. The two formulas of a setting therefore
 * have to stay exact inverses, or opening the panel alone would change it.
 */
#include "ui/uikit_hosts.h"

#include "platform/core/engine.h"
#include "platform/core/format.h"
#include "platform/core/game_object.h"
#include "platform/store/preference_store.h"
#include "state/the_manager.h"

namespace sl {
namespace {

// Takes the line by value so that it can be moved into the label; without a status label the
// message is dropped.
void Say(const Ref<Text>& status, std::string line) {
    if (Text* t = status.get()) t->text = std::move(line);
}

// A settings slider shows the stored value when the panel opens.
void FillFrom(const Ref<SliderPercentage>& s, float fill) {
    SliderPercentage* slider = s.get();
    // Two references are checked: the slider component and the bar image inside it that holds the
    // fill.
    if (!slider || !slider->slider) return;
    // The fill comes first because UpdateLabel() derives the text, the thumb's place and the value
    // to store from it.
    slider->slider->SetFillAmount(fill);
    slider->UpdateLabel();
}

}  // namespace

// ---------------------------------------------------------------- drive side

void UiKitDriveHost::PauseGame() {
    // The clock stops before the panel opens; the panel's tab changes count real time and still
    // run.
    engine().time().timeScale = 0;
    if (GameObject* p = play ? &play->gameObject() : nullptr) p->SetActive(false);
    if (PauseParentCtrl* p = pause.get()) p->Open();
    PreferenceStore& prefs = engine().prefs();
    auto key = [](const char* suffix) { return TheManager::PlayerKey(suffix); };
    FillFrom(audioVolumeSlider, prefs.getFloat(key("AudioVolume")));
    FillFrom(soundFxSlider, prefs.getFloat(key("SoundFxVolume")));
    // A stored 1.12 gives (1.12 - 0.87) * 2 = 0.5, and SetCameraViewDistance() turns it back: 0.5
    // * 0.5 + 0.87 = 1.12.
    FillFrom(cameraViewDistanceSlider,
             (prefs.getFloat(key("CarViewDistanceMultiplier")) - 0.87f) * 2);
    // The sensitivities are stored around 0, from -0.5 to 0.5 over the bar, so a stored 0 shows as
    // 50%.
    FillFrom(arrowSensitivitySlider, prefs.getFloat(key("ArrowSensitivity")) + 0.5f);
    FillFrom(steeringWheelSensitivitySlider,
             prefs.getFloat(key("SteeringWheelSensitivity")) + 0.5f);
    FillFrom(tiltSensitivitySlider, prefs.getFloat(key("TiltSensitivity")) + 0.5f);
}

void UiKitDriveHost::PlayGame() {
    // The pause panel needs the clock running to go away, as its final deactivation waits on
    // scaled time.
    engine().time().timeScale = 1;
    if (PauseParentCtrl* p = pause.get()) p->Close();
    if (GamePlayParentCtrl* p = play.get()) p->Open(0.5f);
}

void UiKitDriveHost::OpenPlay() {
    if (GamePlayParentCtrl* p = play.get()) p->Open(0);
}

void UiKitDriveHost::CashPickup() {
    GamePlayParentCtrl* p = play.get();
    if (!p) return;
    // The kind and amount of the offer are filled in before the button opens, so it never opens
    // with those of an earlier offer.
    p->claim = Claim::cash;
    p->cash = 250;
    p->OpenClaimButton();
}

void UiKitDriveHost::DiamondPickup() {
    GamePlayParentCtrl* p = play.get();
    if (!p) return;
    p->claim = Claim::diamod;
    // Passed to AddDiamond(), this id sets the preference "DiamondCollectedUiKit1" of the player.
    p->diamondID = "UiKit1";
    p->OpenClaimButton();
}

// Writes fill * scale + offset under the player's key. For the arrow sensitivity, with scale 1 and
// offset -0.5, a fill of 0.75 is stored as 0.25. Without a slider nothing is written and the old
// value stays.
void UiKitDriveHost::StoreFill(const char* suffix, const Ref<SliderPercentage>& s, float scale,
                               float offset) {
    if (!s) return;
    engine().prefs().setFloat(TheManager::PlayerKey(suffix), s->value() * scale + offset);
}

void UiKitDriveHost::SetSoundFxVolume() {
    StoreFill("SoundFxVolume", soundFxSlider, 1, 0);
}
void UiKitDriveHost::SetAudioVolume() {
    StoreFill("AudioVolume", audioVolumeSlider, 1, 0);
}
// The bar covers 0.87 to 1.37 here. The garage host writes the same key with a range of its own,
// so each setter has to be matched with the fill formula of its own host.
void UiKitDriveHost::SetCameraViewDistance() {
    StoreFill("CarViewDistanceMultiplier", cameraViewDistanceSlider, 0.5f, 0.87f);
}
void UiKitDriveHost::SetArrowSensitivity() {
    StoreFill("ArrowSensitivity", arrowSensitivitySlider, 1, -0.5f);
}
void UiKitDriveHost::SetSteeringWheelSensitivity() {
    StoreFill("SteeringWheelSensitivity", steeringWheelSensitivitySlider, 1, -0.5f);
}
void UiKitDriveHost::SetTiltSensitivity() {
    StoreFill("TiltSensitivity", tiltSensitivitySlider, 1, -0.5f);
}

// The multiplier applies to the balance and the message alike: 250 with a multiplier of 2 adds 500
// and reports that sum.
void UiKitDriveHost::AddCash(int32_t cash, int32_t multiplier) {
    TheManager::AddCash(cash * multiplier);
    Say(status, "+" + FormatNumber(cash * multiplier, "n0") + " cash");
    // As the game's controller does: a reward paid ends a running offer.
    if (GamePlayParentCtrl* p = play.get()) p->CloseClaim();
}

// The flag marks this one diamond as collected and is 1 whatever the multiplier; the multiplier
// itself is the number of diamonds added.
void UiKitDriveHost::AddDiamond(const std::string& diamondID, int32_t multiplier) {
    engine().prefs().setInt(TheManager::PlayerKey("DiamondCollected" + diamondID), 1);
    TheManager::AddDiamond(multiplier);
    Say(status, "+" + std::to_string(multiplier) + " diamond");
    if (GamePlayParentCtrl* p = play.get()) p->CloseClaim();
}

void UiKitDriveHost::DescribeActions(ActionList& a) const {
    a.Add("PauseGame", &UiKitDriveHost::PauseGame);
    a.Add("PlayGame", &UiKitDriveHost::PlayGame);
    a.Add("OpenPlay", &UiKitDriveHost::OpenPlay);
    a.Add("CashPickup", &UiKitDriveHost::CashPickup);
    a.Add("DiamondPickup", &UiKitDriveHost::DiamondPickup);
    a.Add("SetSoundFxVolume", &UiKitDriveHost::SetSoundFxVolume);
    a.Add("SetAudioVolume", &UiKitDriveHost::SetAudioVolume);
    a.Add("SetCameraViewDistance", &UiKitDriveHost::SetCameraViewDistance);
    a.Add("SetArrowSensitivity", &UiKitDriveHost::SetArrowSensitivity);
    a.Add("SetSteeringWheelSensitivity", &UiKitDriveHost::SetSteeringWheelSensitivity);
    a.Add("SetTiltSensitivity", &UiKitDriveHost::SetTiltSensitivity);
}

// ---------------------------------------------------------------- garage side

void UiKitGarageHost::Start() {
    // As the garage does when it starts: the balances come from the store.
    TheManager::GetMoney();
}

// The status line shows the short key, while the value is stored under the player's full key.
void UiKitGarageHost::StoreInt(const char* key, int32_t value) {
    engine().prefs().setInt(TheManager::PlayerKey(key), value);
    Say(status, std::string(key) + " = " + std::to_string(value));
}

void UiKitGarageHost::OpenSettings() {
    if (SettingParentGara* s = settings.get()) s->Open();
    // The distance slider shows the stored multiplier (0.9..1.15 over the bar).
    float stored = engine().prefs().getFloat(TheManager::PlayerKey("CarViewDistanceMultiplier"));
    // A stored 1.025 gives (1.025 - 0.9) / 0.25 = 0.5, the inverse of SetCameraViewDistance()
    // below.
    FillFrom(cameraViewDistanceSlider, (stored - 0.9f) / 0.25f);
}

void UiKitGarageHost::CloseSettings() {
    if (SettingParentGara* s = settings.get()) s->ClosePopUp();
}

// The unit is stored as text, so it does not go through StoreInt(); readers have to compare with
// exactly "KM" or "Mile".
void UiKitGarageHost::UseKM() {
    engine().prefs().setString(TheManager::PlayerKey("DistanceUnit"), "KM");
    Say(status, "DistanceUnit = KM");
}

void UiKitGarageHost::UseMile() {
    engine().prefs().setString(TheManager::PlayerKey("DistanceUnit"), "Mile");
    Say(status, "DistanceUnit = Mile");
}

void UiKitGarageHost::SetCameraViewDistance() {
    if (SliderPercentage* s = cameraViewDistanceSlider.get())
        engine().prefs().setFloat(TheManager::PlayerKey("CarViewDistanceMultiplier"),
                                  s->value() * 0.25f + 0.9f);
}

void UiKitGarageHost::BuyCar() {
    if (ConfirmationParentCtrl* c = confirmation.get()) c->Open();
}

// Settles the purchase that BuyCar() only asked about. Without a confirmation panel it returns
// before any money moves.
void UiKitGarageHost::BuyYes() {
    ConfirmationParentCtrl* c = confirmation.get();
    if (!c) return;
    // Cash equal to the price is enough and leaves a balance of 0. The check has to come before
    // the deduction, which would otherwise take the balance below zero.
    if (TheManager::cash < kCarPrice) {
        Say(status, "not enough cash");
        c->CloseNotBuy();
        return;
    }
    TheManager::AddCash(-kCarPrice);
    ++purchases;
    Say(status, "bought for " + FormatNumber(kCarPrice, "n0"));
    // The confirmation is closed before the purchased panel opens. That panel is optional: the
    // purchase is already paid and counted by then.
    c->CloseBuy();
    if (PurchasedParentCtrl* p = purchased.get()) p->Open();
}

void UiKitGarageHost::BuyNo() {
    if (ConfirmationParentCtrl* c = confirmation.get()) c->CloseNotBuy();
}

void UiKitGarageHost::ClosePurchased() {
    if (PurchasedParentCtrl* p = purchased.get()) p->Close();
}

void UiKitGarageHost::ShowRewarded() {
    if (RewardedAdSuccesCtrl* r = reward.get()) r->Open();
}

void UiKitGarageHost::CloseRewardedAdSucces() {
    if (RewardedAdSuccesCtrl* r = reward.get()) r->Close();
}

void UiKitGarageHost::ToggleSelect() {
    SelectParentCtrl* s = select.get();
    if (!s) return;
    // The host remembers the state itself and does not ask the panel, so it flips only when there
    // is a panel to open or close.
    selectOpen_ = !selectOpen_;
    selectOpen_ ? s->Open() : s->Close();
}

// The strings are what buttons and sliders call, so renaming a method is harmless but changing a
// string cuts off its callers. "SetCameraViewDistance" has to equal the name from
// SliderPercentage::SetterName().
void UiKitGarageHost::DescribeActions(ActionList& a) const {
    a.Add("OpenSettings", &UiKitGarageHost::OpenSettings);
    a.Add("CloseSettings", &UiKitGarageHost::CloseSettings);
    a.Add("ActivateArrowsController", &UiKitGarageHost::ActivateArrowsController);
    a.Add("ActivateSteeringController", &UiKitGarageHost::ActivateSteeringController);
    a.Add("ActivateTiltController", &UiKitGarageHost::ActivateTiltController);
    a.Add("LowGraphics", &UiKitGarageHost::LowGraphics);
    a.Add("MediumGraphics", &UiKitGarageHost::MediumGraphics);
    a.Add("HighGraphics", &UiKitGarageHost::HighGraphics);
    a.Add("UseKM", &UiKitGarageHost::UseKM);
    a.Add("UseMile", &UiKitGarageHost::UseMile);
    a.Add("SetCameraViewDistance", &UiKitGarageHost::SetCameraViewDistance);
    a.Add("BuyCar", &UiKitGarageHost::BuyCar);
    a.Add("BuyYes", &UiKitGarageHost::BuyYes);
    a.Add("BuyNo", &UiKitGarageHost::BuyNo);
    a.Add("ClosePurchased", &UiKitGarageHost::ClosePurchased);
    a.Add("ShowRewarded", &UiKitGarageHost::ShowRewarded);
    a.Add("CloseRewardedAdSucces", &UiKitGarageHost::CloseRewardedAdSucces);
    a.Add("ToggleSelect", &UiKitGarageHost::ToggleSelect);
}

void UiKitGarageHost::VisitFields(FieldVisitor& v) const {
    v("purchases", purchases);
}

}  // namespace sl
