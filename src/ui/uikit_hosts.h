#pragma once
// The "uikit" scene puts every panel of the UI kit on one screen so each can be opened, used
// and closed by hand or by a scenario. Its two hosts stand where the free-roam and garage
// controllers stand in the game: they own the panels, answer their buttons and store the
// settings under the game's own keys.
#include <string>

#include "platform/core/component.h"
#include "platform/ui/graphic.h"
#include "ui/game_play_parent_ctrl.h"
#include "ui/garage_popups.h"
#include "ui/pause_parent_ctrl.h"
#include "ui/setting_parent_gara.h"
#include "ui/slider_percentage.h"

namespace sl {

// Free-roam side: the pause panel with its settings sliders and the play panel's claim offer.
class UiKitDriveHost : public Component, public ClaimRewardPayer {
  public:
    Ref<PauseParentCtrl> pause;
    Ref<GamePlayParentCtrl> play;
    Ref<SliderPercentage> soundFxSlider, audioVolumeSlider, cameraViewDistanceSlider;
    Ref<SliderPercentage> arrowSensitivitySlider, steeringWheelSensitivitySlider,
        tiltSensitivitySlider;
    Ref<Text> status;

    void PauseGame();
    void PlayGame();
    void OpenPlay();
    void CashPickup();
    void DiamondPickup();

    // The setters the settings sliders call.
    void SetSoundFxVolume();
    void SetAudioVolume();
    void SetCameraViewDistance();
    void SetArrowSensitivity();
    void SetSteeringWheelSensitivity();
    void SetTiltSensitivity();

    void AddCash(int32_t cash, int32_t multiplier) override;
    void AddDiamond(const std::string& diamondID, int32_t multiplier) override;

    // The scene opens on the pause panel, the kit's main screen.
    void Start() override { PauseGame(); }
    void DescribeActions(ActionList& a) const override;

  private:
    void StoreFill(const char* suffix, const Ref<SliderPercentage>& s, float scale, float offset);
};

// Garage side: the settings panel and the purchase, reward and car-selector popups.
class UiKitGarageHost : public Component {
  public:
    static constexpr int32_t kCarPrice = 500;

    Ref<SettingParentGara> settings;
    Ref<ConfirmationParentCtrl> confirmation;
    Ref<PurchasedParentCtrl> purchased;
    Ref<RewardedAdSuccesCtrl> reward;
    Ref<SelectParentCtrl> select;
    Ref<SliderPercentage> cameraViewDistanceSlider;
    Ref<Text> status;

    void OpenSettings();
    void CloseSettings();
    void ActivateArrowsController() { StoreInt("CurrentControllerType", 0); }
    void ActivateSteeringController() { StoreInt("CurrentControllerType", 1); }
    void ActivateTiltController() { StoreInt("CurrentControllerType", 2); }
    void LowGraphics() { StoreInt("CurrentGraphicsLevel", 0); }
    void MediumGraphics() { StoreInt("CurrentGraphicsLevel", 1); }
    void HighGraphics() { StoreInt("CurrentGraphicsLevel", 2); }
    void UseKM();
    void UseMile();
    void SetCameraViewDistance();

    void BuyCar();
    void BuyYes();
    void BuyNo();
    void ClosePurchased();
    void ShowRewarded();
    void CloseRewardedAdSucces();
    void ToggleSelect();

    int32_t purchases = 0;

    void Start() override;
    void DescribeActions(ActionList& a) const override;
    void VisitFields(FieldVisitor& v) const override;

  private:
    void StoreInt(const char* key, int32_t value);
    bool selectOpen_ = false;
};

}  // namespace sl
