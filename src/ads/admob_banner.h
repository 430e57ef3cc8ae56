#pragma once
// The AdMob banner (banner type 1): a standard banner view at the bottom of the screen, loaded
// hidden once AdMob has started, asked as collapsible when the remote banner_collab is 0 (the
// first request only), and reloaded after failures with delays of 2, 4, ... 64 s.
#include <cstdint>
#include <memory>
#include <string>

#include "platform/core/component.h"
#include "platform/core/object.h"

namespace sl {

class AdmobBannerView;
class MainThreadRelay;

class AdmobBanner : public Component {
  public:
    AdmobBanner();
    ~AdmobBanner() override;

    std::string _adUnitId;
    std::shared_ptr<AdmobBannerView> _bannerView;
    int32_t bannerRetryAttempt = 0;

    void LoadBannerAdMob();
    void Show();
    void Hide();
    bool Visible() const;

    void Awake() override;
    void VisitFields(FieldVisitor& v) const override;

  private:
    void AttachEvents();
    std::unique_ptr<MainThreadRelay> relay_;
};

}  // namespace sl
