/*
 * Builds the UI kit scene: loads the canvas, puts two host components on it, hangs each panel's
 * layout beneath it and wires buttons and sliders to the hosts. Each panel follows the same path:
 * load the layout, add its controller, let the controller bind its widgets, then store the
 * controller in the host. A click runs a small closure that calls one host method, so what a
 * button does is decided in the hosts and not here. Both hosts live on the same canvas and share
 * its status text.
 */
#include "ui/uikit_scene.h"

#include <functional>

#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/ui/controls.h"
#include "platform/ui/layout.h"
#include "ui/uikit_hosts.h"

namespace sl {
namespace {

// Looks up the button at `path` under `root` and adds `fn` to its listeners. The local Ref only
// serves the lookup; the closure is moved into the button, so whatever it captures must live as
// long as the button can be clicked.
void OnClick(GameObject& root, std::string_view path, std::function<void()> fn) {
    Ref<Button> button;
    BindWidget(root, path, button).AddListener(std::move(fn));
}

// Wires the free-roam half. The closures capture `host` by reference, which means the component
// itself and not this function's local name, so they remain usable after the function returns.
void BuildDriveSide(Engine& engine, GameObject& canvas) {
    auto& host = canvas.AddComponent<UiKitDriveHost>();
    BindWidget(canvas, "Status", host.status);

    GameObject& playObj = LoadUiLayout(engine, "play_panel", &canvas);
    auto& play = playObj.AddComponent<GamePlayParentCtrl>();
    play.BindLayout(playObj);
    // The link runs both ways: the panel reaches the host through `menuCtrl`, where the host takes
    // the part of reward payer, and the host reaches the panel through `play`.
    play.menuCtrl = &host;
    host.play = &play;

    GameObject& pauseObj = LoadUiLayout(engine, "pause_panel", &canvas);
    auto& pause = pauseObj.AddComponent<PauseParentCtrl>();
    pause.BindLayout(pauseObj);
    host.pause = &pause;
    // The six settings sliders sit on this page inside the pause panel, so their short paths are
    // resolved from here and not from the panel's root.
    GameObject& page = FindWidgetObject(pauseObj, "Bg/ImageBg/SettingPage");
    // The enum value tells the slider which setting it stands for and the last argument names the
    // host it reports to. A wrong pairing would still compile but move another setting.
    host.soundFxSlider =
        &AttachSliderPercentage(FindWidgetObject(page, "SoundFx"), typeOfSlider::soundFx, &host);
    host.audioVolumeSlider =
        &AttachSliderPercentage(FindWidgetObject(page, "Music"), typeOfSlider::music, &host);
    host.cameraViewDistanceSlider = &AttachSliderPercentage(FindWidgetObject(page, "ViewDistance"),
                                                            typeOfSlider::viewDistance, &host);
    host.arrowSensitivitySlider =
        &AttachSliderPercentage(FindWidgetObject(page, "Arrow"), typeOfSlider::arrow, &host);
    host.steeringWheelSensitivitySlider = &AttachSliderPercentage(
        FindWidgetObject(page, "SteeringWheel"), typeOfSlider::steeringWheel, &host);
    host.tiltSensitivitySlider =
        &AttachSliderPercentage(FindWidgetObject(page, "Tilt"), typeOfSlider::Tilt, &host);
    OnClick(pauseObj, "Bg/ImageBg/ResumeButton", [&host] { host.PlayGame(); });

    OnClick(canvas, "Menu/OpenPause", [&host] { host.PauseGame(); });
    OnClick(canvas, "Menu/OpenPlay", [&host] { host.OpenPlay(); });
    OnClick(canvas, "Menu/CashPickup", [&host] { host.CashPickup(); });
    OnClick(canvas, "Menu/DiamondPickup", [&host] { host.DiamondPickup(); });
}

// Wires the garage half in the same way. The layouts are loaded in layer order, so moving a block
// also changes which popup covers which.
void BuildGarageSide(Engine& engine, GameObject& canvas) {
    auto& host = canvas.AddComponent<UiKitGarageHost>();
    // This is the same text widget that the drive host binds, so a message from one host replaces
    // the other's.
    BindWidget(canvas, "Status", host.status);

    GameObject& selectObj = LoadUiLayout(engine, "select_car_frame", &canvas);
    auto& select = selectObj.AddComponent<SelectParentCtrl>();
    select.BindLayout(selectObj);
    host.select = &select;

    GameObject& settingsObj = LoadUiLayout(engine, "garage_settings", &canvas);
    auto& settings = settingsObj.AddComponent<SettingParentGara>();
    settings.BindLayout(settingsObj);
    host.settings = &settings;
    const char* window = "Bg/ImageBg/";
    // Returns a temporary string that lives until the end of the calling statement. OnClick takes
    // it as a string_view, which is enough for the lookup but must not be kept.
    auto at = [&](const char* rest) { return std::string(window) + rest; };
    OnClick(settingsObj, at("Controller/Arrows"), [&host] { host.ActivateArrowsController(); });
    // The three controller buttons store 0, 1 and 2 under one key, so a click here stores 1 and
    // replaces the earlier choice. The graphics buttons work alike with their own key.
    OnClick(settingsObj, at("Controller/Steering"), [&host] { host.ActivateSteeringController(); });
    OnClick(settingsObj, at("Controller/Tilt"), [&host] { host.ActivateTiltController(); });
    OnClick(settingsObj, at("Graphics/Low"), [&host] { host.LowGraphics(); });
    OnClick(settingsObj, at("Graphics/Medium"), [&host] { host.MediumGraphics(); });
    OnClick(settingsObj, at("Graphics/High"), [&host] { host.HighGraphics(); });
    OnClick(settingsObj, at("Unit/Km"), [&host] { host.UseKM(); });
    OnClick(settingsObj, at("Unit/Mile"), [&host] { host.UseMile(); });
    OnClick(settingsObj, at("BackButton"), [&host] { host.CloseSettings(); });
    // The drive side has a view distance slider of the same type; only the host passed here tells
    // the two apart.
    host.cameraViewDistanceSlider = &AttachSliderPercentage(
        FindWidgetObject(settingsObj, at("Unit/ViewDistance")), typeOfSlider::viewDistance, &host);

    GameObject& confirmObj = LoadUiLayout(engine, "confirmation_popup", &canvas);
    auto& confirmation = confirmObj.AddComponent<ConfirmationParentCtrl>();
    confirmation.BindLayout(confirmObj);
    host.confirmation = &confirmation;
    OnClick(confirmObj, "Window/YesButton", [&host] { host.BuyYes(); });
    OnClick(confirmObj, "Window/NoButton", [&host] { host.BuyNo(); });

    GameObject& purchasedObj = LoadUiLayout(engine, "purchased_popup", &canvas);
    auto& purchased = purchasedObj.AddComponent<PurchasedParentCtrl>();
    purchased.BindLayout(purchasedObj);
    host.purchased = &purchased;
    OnClick(purchasedObj, "Window/CloseButton", [&host] { host.ClosePurchased(); });

    GameObject& rewardObj = LoadUiLayout(engine, "reward_success_popup", &canvas);
    auto& reward = rewardObj.AddComponent<RewardedAdSuccesCtrl>();
    reward.BindLayout(rewardObj);
    host.reward = &reward;
    OnClick(rewardObj, "Window/CloseButton", [&host] { host.CloseRewardedAdSucces(); });

    OnClick(canvas, "Menu/OpenSettings", [&host] { host.OpenSettings(); });
    OnClick(canvas, "Menu/OpenConfirm", [&host] { host.BuyCar(); });
    OnClick(canvas, "Menu/OpenReward", [&host] { host.ShowRewarded(); });
    // One button both opens and closes the car selector, so no close button is wired for it above.
    OnClick(canvas, "Menu/OpenSelect", [&host] { host.ToggleSelect(); });
}

}  // namespace

void BuildUiKitScene(Engine& engine) {
    // Stays alive until the function returns, so both halves are built within one scope.
    Engine::BuildScope scope(engine);
    GameObject& canvas = LoadUiLayout(engine, "uikit");
    // The garage popups sit under the pause panel in the layer order, as in the game the two
    // never show together.
    BuildGarageSide(engine, canvas);
    BuildDriveSide(engine, canvas);
}

}  // namespace sl
