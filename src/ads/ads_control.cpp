/*
 * Picks the mediation configuration, starts the network managers it calls for and routes show,
 * hide and readiness calls to them. Init has to find a configuration first; without one, these
 * calls show nothing. A reward travels from ShowReward, which numbers the request and keeps its
 * action, through a network manager to OnRewardEarned, and the action runs in Update. The managers
 * share isShowingAds and the banner settings with this class through Instance.
 */
#include "ads/ads_control.h"

#include <algorithm>

#include "ads/admob_banner.h"
#include "ads/admob_vs_max_mediation_manager.h"
#include "ads/admob_waterfall_manager.h"
#include "ads/max_mediation.h"
#include "ads/native_admob_manager.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/json/json.h"
#include "platform/store/preference_store.h"
#include "services/remote_config.h"

namespace sl {

Ref<AdsControl> AdsControl::Instance;

// The first router to wake is registered; a second one returns unmarked and leaves it in place.
void AdsControl::Awake() {
    if (Instance && Instance.get() != this) return;  // the facade's duplicate object goes anyway
    isPrimary_ = true;
    Instance = Ref<AdsControl>(this);
}

// The test keeps a duplicate's destruction from clearing the registered router.
void AdsControl::OnDestroy() {
    if (Instance.get() == this) Instance = nullptr;
}

void AdsControl::SetBannerSettings(int32_t collab, int32_t type) {
    banner_collab = collab;
    banner_type = type;
}

// Tries the fetched text, then the stored copy, then the built-in text. A source can fail by
// throwing JsonError or by yielding no value, and either way the next one is tried. When the
// built-in text fails as well, the result is nullopt and Init starts no network.
std::optional<DataAdsMediationConfig> AdsControl::PickConfiguration(const std::string& data) {
    PreferenceStore& prefs = engine().prefs();
    // The stored last good copy, else the built-in one. A broken stored copy must not take the
    // built-in one down with it.
    auto fromStoredOrDefault = [&]() -> std::optional<DataAdsMediationConfig> {
        std::string stored = prefs.getString(nameDefaultData);
        if (!stored.empty()) {
            try {
                if (auto c = ParseMediationConfig(stored, nameDefaultData)) return c;
            } catch (const JsonError& e) {
                Log::Error(std::string("ads: stored mediation configuration unreadable: ") +
                           e.what());
            }
        }
        try {
            return ParseMediationConfig(defaultData, "built-in mediation configuration");
        } catch (const JsonError& e) {
            Log::Error(std::string("ads: built-in mediation configuration unreadable: ") +
                       e.what());
            return std::nullopt;
        }
    };
    if (data.empty()) return fromStoredOrDefault();
    try {
        if (auto c = ParseMediationConfig(data, "dataNetwork")) {
            // The raw text is stored, not the parsed record, so a later run parses it again and
            // may still find it unreadable.
            prefs.setString(nameDefaultData, data);
            return c;
        }
    } catch (const JsonError& e) {
        // A broken fetched document falls back to the last good one instead of leaving the run
        // without ads; it is never stored.
        Log::Error(
            std::string(
                "ads: fetched mediation configuration unreadable, using the last good one: ") +
            e.what());
    }
    return fromStoredOrDefault();
}

void AdsControl::Init(const std::string& data) {
    if (isInit) return;
    // Done before any manager starts, because the AdMob start callback reads banner_type to decide
    // whether to load a banner.
    if (RemoteConfig* r = RemoteConfig::instance.get())
        SetBannerSettings(r->Banner_collab, r->Banner_type);
    if (NativeAdmobManager* n = nativeAdmobManager.get()) n->InitNativeData();
    dataAdsMediationConfig = PickConfiguration(data);
    // Set even when no configuration was found, so a later call does not try again. Configured
    // tells the two outcomes apart.
    isInit = true;
    if (!dataAdsMediationConfig) {
        Log::Info("ads: no mediation configuration, no ads this run");
        return;
    }
    DataAdsMediationConfig& c = *dataAdsMediationConfig;
    Log::Info("ads: mediation type " + std::to_string(c.typeMediation) + ", banner type " +
              std::to_string(banner_type) + ", banner collab " + std::to_string(banner_collab));
    // The unit must be known before the managers start, since their start callback can load the
    // banner.
    if (AdmobBanner* b = admobBanner.get()) b->_adUnitId = StringOrEmpty(c.idBNAdmob);
    // Switches on the raw number, because the configuration can hold a value the enum does not
    // name; that ends in the default branch with no network started.
    switch (c.typeMediation) {
        case int32_t(MediationType::DualNetwork): {
            AdmobVsMaxMediationManager* m = admobVsMaxMediationManager.get();
            if (!m) {
                Log::Error("ads: dual-network mediation configured but its manager is missing");
                return;
            }
            m->Init(StringOrEmpty(c.maxSDKKey), StringOrEmpty(c.idFA), StringOrEmpty(c.idRW),
                    StringOrEmpty(c.idBN), StringOrEmpty(c.idOpenAds),
                    ListOrEmpty(c.listIDAddValueFA), ListOrEmpty(c.listIDAddValueRW), c.valueAdd);
            break;
        }
        case int32_t(MediationType::ManualWaterfall):
        case int32_t(MediationType::AutoFloorWaterfall): {
            MaxMediation* max = maxMediation.get();
            AdmobManualManager* manual = admobManualManager.get();
            AdmobAutoFloorManager* autoFloor = admobAutoFloorManager.get();
            // All three must exist, although only one of the two AdMob managers is started. MAX
            // runs beside AdMob in both waterfall modes.
            if (!max || !manual || !autoFloor) {
                Log::Error("ads: waterfall mediation configured but its managers are missing");
                return;
            }
            max->Init(StringOrEmpty(c.maxSDKKey), StringOrEmpty(c.idFA), StringOrEmpty(c.idRW),
                      StringOrEmpty(c.idBN), StringOrEmpty(c.idOpenAds));
            if (c.typeMediation == int32_t(MediationType::AutoFloorWaterfall))
                autoFloor->Init(c.dataAdmobAutoFloorFA, c.dataAdmobAutoFloorRW, c.timeDelayLoad);
            else
                manual->Init(ListOrEmpty(c.listManualIDFA), ListOrEmpty(c.listManualIDRW),
                             c.timeDelayLoad);
            break;
        }
        default:
            Log::Info("ads: unknown mediation type " + std::to_string(c.typeMediation) +
                      ", no networks started");
            break;
    }
}

bool AdsControl::Configured() const {
    return isInit && dataAdsMediationConfig.has_value();
}

// The callers here test Configured first, so -1 is merely the answer for a call made without a
// configuration.
MediationType AdsControl::Mode() const {
    return Configured() ? MediationType(dataAdsMediationConfig->typeMediation) : MediationType(-1);
}

void AdsControl::LoadAdmobBanner() {
    if (AdmobBanner* b = admobBanner.get()) {
        b->LoadBannerAdMob();
        // Raised as soon as the load call returns, without looking at any result.
        isCanShowBanner = true;
    } else {
        Log::Error("ads: AdMob banner configured but its manager is missing");
    }
}

// The manual waterfall compares expected revenue for one impression, and a tie goes to MAX: AdMob
// at 0.0025 beats MAX at 0.002, but not MAX at 0.0025. The auto-floor mode compares no prices; a
// ready AdMob ad goes first and MAX is the fallback.
void AdsControl::ShowFAAds() {
    if (!Configured()) return;
    MaxMediation* max = maxMediation.get();
    switch (Mode()) {
        case MediationType::DualNetwork: {
            AdmobVsMaxMediationManager* m = admobVsMaxMediationManager.get();
            if (m && m->GetFA()) m->ShowForceAds();
            break;
        }
        case MediationType::ManualWaterfall:
            if (AdmobManualManager* a = admobManualManager.get(); a && max) {
                if (a->GetFA() > max->GetFA())
                    a->ShowFAAd();
                else
                    max->ShowForceAds();
            }
            break;
        case MediationType::AutoFloorWaterfall:
            if (AdmobAutoFloorManager* a = admobAutoFloorManager.get(); a && max) {
                if (a->initAdmob && a->isInit && a->InterstitialCanShow())
                    a->ShowFAAd();
                else
                    max->ShowForceAds();
            }
            break;
    }
}

// True as soon as either network of the mode can pay out. Comparing with -1 exactly works on the
// AdMob side because GetRW returns that literal when nothing is ready.
bool AdsControl::CheckRW() {
    if (!Configured()) return false;
    MaxMediation* max = maxMediation.get();
    switch (Mode()) {
        case MediationType::DualNetwork: {
            AdmobVsMaxMediationManager* m = admobVsMaxMediationManager.get();
            return m && m->CheckRewardReady();
        }
        case MediationType::ManualWaterfall: {
            AdmobManualManager* a = admobManualManager.get();
            return (a && a->GetRW() != -1) || (max && max->GetRW() != -1);
        }
        case MediationType::AutoFloorWaterfall: {
            AdmobAutoFloorManager* a = admobAutoFloorManager.get();
            return (a && a->initAdmob && a->isInit && a->RewardedCanShow()) ||
                   (max && max->GetRW() != -1);
        }
    }
    return false;
}

// Records the action first and only then looks for an ad, so an action whose ad never appears
// stays stored, unpaid. The choice between networks follows the same rules as in ShowFAAds.
void AdsControl::ShowReward(std::function<void()> a) {
    rwAction = a;
    // Each request carries its own action and is paid at most once, however many reward
    // reports its video brings and in whatever order they come.
    ++rewardShowId_;
    // Requests that never earn a reward would pile up here, so the map is trimmed to
    // kOpenRewardRequests entries. A request that has been trimmed away can no longer be paid.
    openRewards_[rewardShowId_] = std::move(a);
    while (openRewards_.size() > kOpenRewardRequests) openRewards_.erase(openRewards_.begin());
    if (!Configured()) return;
    MaxMediation* max = maxMediation.get();
    switch (Mode()) {
        case MediationType::DualNetwork:
            if (AdmobVsMaxMediationManager* m = admobVsMaxMediationManager.get()) m->ShowRewarded();
            break;
        case MediationType::ManualWaterfall:
            if (AdmobManualManager* a = admobManualManager.get(); a && max) {
                if (a->GetRW() > max->GetRW())
                    a->ShowAdRW();
                else
                    max->ShowRewarded();
            }
            break;
        case MediationType::AutoFloorWaterfall:
            if (AdmobAutoFloorManager* a = admobAutoFloorManager.get(); a && max) {
                if (a->initAdmob && a->isInit && a->RewardedCanShow())
                    a->ShowAdRW();
                else
                    max->ShowRewarded();
            }
            break;
    }
}

// Queues a request for payment once. If request 7 is reported twice before the next Update, the
// first report puts it in earned_ and the second is found there and ignored. After Update has paid
// it, 7 is missing from openRewards_, so a late report is ignored as well.
void AdsControl::OnRewardEarned(uint64_t showId) {
    const bool open = openRewards_.count(showId) > 0 &&
                      std::find(earned_.begin(), earned_.end(), showId) == earned_.end();
    if (!open) {
        Log::Info("ads: reward report for a request already paid, ignored");
        return;
    }
    earned_.push_back(showId);
    isGetReward = true;
}

void AdsControl::Update() {
    // Reads and clears the flag in one step, before any action runs, so a reward reported by an
    // action raises it again for the next Update.
    if (!isGetReward.exchange(false)) return;
    std::vector<uint64_t> due;
    // The loop works on its own list; OnRewardEarned may append to earned_ while an action runs
    // without disturbing it.
    due.swap(earned_);
    for (uint64_t id : due) {
        auto it = openRewards_.find(id);
        // The entry can be gone by now if newer requests, even ones made by an earlier action in
        // this loop, pushed it out of the map.
        if (it == openRewards_.end()) continue;
        // Take the action out before running it: an action that chains a new rewarded request
        // stores that request's action, which must not be cleared behind it.
        std::function<void()> action = std::move(it->second);
        openRewards_.erase(it);
        // rwAction mirrors the latest request only, so paying an older one must leave it alone.
        if (id == rewardShowId_) rwAction = nullptr;
        // The caller may have passed no action, and calling an empty std::function throws.
        if (action) action();
    }
}

// Dual mode leaves the banner to its own manager. In the other modes banner_type decides: 0 goes
// to MAX and any other value to AdMob.
void AdsControl::ShowBanner() {
    if (!Configured()) return;
    if (Mode() == MediationType::DualNetwork) {
        if (AdmobVsMaxMediationManager* m = admobVsMaxMediationManager.get()) m->ShowBanner();
    } else if (banner_type != 0) {
        if (AdmobBanner* b = admobBanner.get()) b->Show();
    } else if (MaxMediation* max = maxMediation.get()) {
        max->ShowBanner();
    }
}

// The branches must match ShowBanner, so that the hide reaches the network that was asked to show.
void AdsControl::HiddenBanner() {
    if (!Configured()) return;
    if (Mode() == MediationType::DualNetwork) {
        if (AdmobVsMaxMediationManager* m = admobVsMaxMediationManager.get()) m->HiddenBanner();
    } else if (banner_type != 0) {
        if (AdmobBanner* b = admobBanner.get()) b->Hide();
    } else if (MaxMediation* max = maxMediation.get()) {
        max->HiddenBanner();
    }
}

// AdMob has no part in this outside dual mode; both waterfall modes use MAX for app open ads.
void AdsControl::ShowOpenAds() {
    if (!Configured()) return;
    if (Mode() == MediationType::DualNetwork) {
        if (AdmobVsMaxMediationManager* m = admobVsMaxMediationManager.get())
            m->ShowOpenAdIfReady();
    } else if (MaxMediation* max = maxMediation.get()) {
        max->ShowOpenAdIfReady();
    }
}

void AdsControl::VisitFields(FieldVisitor& v) const {
    v("isInit", isInit);
    v("configured", Configured());
    v("typeMediation", Configured() ? dataAdsMediationConfig->typeMediation : int32_t(-1));
    v("isShowingAds", isShowingAds.load());
    v("isGetReward", isGetReward.load());
    v("isCanShowBanner", isCanShowBanner.load());
    v("banner_type", banner_type);
    v("banner_collab", banner_collab);
    // Covers the latest request only; older ones that are still open do not show up here.
    v("rewardPending", openRewards_.count(rewardShowId_) > 0);
}

}  // namespace sl
