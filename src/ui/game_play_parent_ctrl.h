#pragma once
// The free-roam play panel: its four edge groups slide in whenever driving resumes, and after a
// pickup its claim button offers, for three seconds of game time, to triple the reward for a
// rewarded ad.
//
// Every offer is settled on its own record, made when it opens, so an offer pays its plain
// reward exactly once (when its countdown ends, when it is closed, or when a new pickup takes
// its place) and a watched ad brings it up to exactly three times its reward, whichever of these
// happens first. An ad that arrives late pays only what the offer still lacks.
#include <cstdint>
#include <functional>
#include <map>
#include <string>

#include "platform/core/component.h"
#include "platform/ui/animator.h"
#include "platform/ui/graphic.h"

namespace sl {

enum class Claim : int32_t { cash = 0, diamod = 1 };

// Who pays a claimed reward: the free-roam controller. `multiplier` is how many times the
// reward to add now (1 for the plain reward, 3 for a claimed one, 2 to complete a claimed one
// whose plain reward was already paid).
class ClaimRewardPayer {
  public:
    virtual ~ClaimRewardPayer() = default;
    virtual void AddCash(int32_t cash, int32_t multiplier) = 0;
    virtual void AddDiamond(const std::string& diamondID, int32_t multiplier) = 0;
};

class GamePlayParentCtrl : public Component {
  public:
    static constexpr float kOfferSeconds = 3.0f;     // scaled time
    static constexpr float kSlideSeconds = 0.2f;     // scaled time
    static constexpr float kDisableSeconds = 0.22f;  // scaled time
    static constexpr int32_t kClaimMultiplier = 3;

    Ref<Component> menuCtrl;  // a ClaimRewardPayer
    Ref<GameObject> controllerButton, performanceParent, leftTop, rightTop;
    Ref<GameObject> claimButtonObj;
    Ref<Animator> claimAnim;  // "Close"
    Ref<GameObject> claimCashIcon, claimDiamondIcon;
    Ref<Image> claimSlider;
    std::string diamondID;
    int32_t cash = 0;
    Claim claim = Claim::cash;
    bool isClaim = false;
    float time = 0;  // seconds since the offer opened, scaled time

    // How a rewarded ad is asked for; the ad facade by default. The action runs only once the
    // reward was earned.
    std::function<void(std::function<void()>)> requestRewarded;

    void Open(float time);
    void OpenClaimButton();
    void ClaimBonuss();
    void CloseClaim();
    void DisableClaim();

    void BindLayout(GameObject& panel);

    void Awake() override;
    void Update() override;
    void DescribeActions(ActionList& a) const override;
    void VisitFields(FieldVisitor& v) const override;

  private:
    struct Offer {
        Claim claim = Claim::cash;
        int32_t cash = 0;
        std::string diamondID;
        int32_t paid = 0;  // multiples of the reward paid so far
    };
    // Pays what the offer lacks to reach `multiplier` times its reward.
    void PayUpTo(uint64_t offerId, int32_t multiplier);

    std::map<uint64_t, Offer> offers_;  // the running one and any still awaiting an ad
    uint64_t current_ = 0;              // id of the running offer; 0 when none runs
    uint64_t nextId_ = 1;
    InvokeHandle disable_;
};

}  // namespace sl
