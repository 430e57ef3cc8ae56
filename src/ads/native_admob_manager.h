#pragma once
// Native ads: one AdMob native ad held at a time, loaded from a list of units (the remote
// native configuration's list, then its high, medium and catch-all units, or three copies of
// the test unit in test mode), walked one unit per failure; after a whole pass without a fill
// the walk pauses 180 s and starts again from the top. NativeUI shows the held ad.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "ads/ads_records.h"
#include "platform/core/component.h"
#include "platform/core/object.h"

namespace sl {

class AdmobNativeAd;
class GameObject;
class Image;
class MainThreadRelay;
class Text;

class NativeAdmobManager : public Component {
  public:
    NativeAdmobManager();
    ~NativeAdmobManager() override;

    static constexpr float kPauseSeconds = 180;  // scaled game time after an exhausted pass

    int32_t index = 0;
    int32_t indexContinue = 0;  // passes exhausted without a fill since the last fill
    bool isLoadingNativeAds = false;
    bool isWaitingLoad = false;
    std::optional<NativeConfigRemote> nativeConfigRemote;
    std::shared_ptr<AdmobNativeAd> nativeAd;
    float lastTimeLoadedNativeAds = 0;
    std::string idTestNative;  // set in the scene
    int32_t test_native = 0;

    void InitNativeData();
    bool CheckNative();
    void RequestNativeAds() { RequestNativeAd(index); }
    void RequestNativeAd(int32_t i);
    void ClearNativeAds();
    void CallWhenDestroyNative(bool isCheck);

    void Awake() override;
    void VisitFields(FieldVisitor& v) const override;

  private:
    void OnNoFill(int32_t failedAt);
    Sequence RequestNativeDelay();
    std::unique_ptr<MainThreadRelay> relay_;
};

// The view of a native ad: title, description, call to action, the ad-choices mark and the
// main picture.
class NativeUI : public Component {
  public:
    Ref<GameObject> view;  // shown while an ad is on it
    Ref<GameObject> adChoice;
    Ref<Image> img;
    Ref<Text> txtTitle, txtDes, txtCallToAction;
    std::shared_ptr<AdmobNativeAd> nativeAd;
    bool checkEndNAtive = false;  // hiding this view may replace a stale ad

    static constexpr float kAdChoiceHeight = 40;  // layout units

    void Init(std::shared_ptr<AdmobNativeAd> n);
    void Deactive();
    bool Shown() const;

    void OnApplicationQuit() override { quitting_ = true; }
    void OnDestroy() override;
    void VisitFields(FieldVisitor& v) const override;

  private:
    bool quitting_ = false;
};

}  // namespace sl
