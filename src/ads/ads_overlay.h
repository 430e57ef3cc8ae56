#pragma once
// What the ads put on screen: the no-ads panel, the full-screen ad of the stand-in networks
// (network, unit, a countdown for rewarded videos and a close button), the banner strip and the
// toast. One canvas above everything, on the boot object, so it lasts the whole run.
#include <string>

#include "platform/core/component.h"
#include "platform/core/object.h"

namespace sl {

class AdsControl;
class AdsManager;
class AlphaGroup;
class NativeUI;
class Button;
class Engine;
class GameObject;
class Text;

class AdsOverlay : public Component {
  public:
    Ref<AdsManager> manager;
    Ref<AlphaGroup> noAdsGroup;
    Ref<GameObject> noAdsFrame;
    Ref<GameObject> fullScreen;
    Ref<Text> adTitle, adUnit, adCountdown, closeLabel;
    Ref<Button> closeButton;
    Ref<GameObject> banner;
    Ref<Text> bannerText;
    Ref<GameObject> toast;
    Ref<Text> toastText;
    // The native view of the splash: shown while the boot scene is on screen and an ad is held.
    Ref<NativeUI> nativeView;
    float nativeCheckSeconds = 0.5f;  // real time between asks for an ad

    void CloseAd();
    void LateUpdate() override;
    // Scenes whose screen carries the native view.
    static bool NativeScene(const std::string& scene);
    void DescribeActions(ActionList& a) const override;

  private:
    void UpdateNativeView(AdsControl* control, bool fullScreenShown);
    double nextNativeCheck_ = 0;
};

// Builds the overlay canvas under `parent`; returns the no-ads panel object (inactive).
GameObject& BuildAdsOverlay(Engine& engine, GameObject& parent, AdsManager& manager);

}  // namespace sl
