/*
 * Walks each ad kind through its price steps until AdMob delivers an ad, then holds that ad until
 * it has been shown. StartAdmob starts the network, its callback calls CallLoad for both kinds,
 * and CallLoad gets a unit from the subclass's StepAt and hands it to Request. A failed load moves
 * that kind's index on and schedules CallLoad again; a fill resets the index, and a closed or
 * unopened ad restarts the walk. Interstitial and rewarded state sit in separate fields, so the
 * two walks run side by side. Awake must come before Init, because it creates the relay that
 * carries the callbacks.
 */
#include "ads/admob_waterfall_manager.h"

#include "ads/ads_control.h"
#include "ads/ads_revenue.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/sdk/ad_sandbox.h"
#include "platform/sdk/admob_network.h"
#include "platform/sdk/main_thread_relay.h"

namespace sl {
namespace {

// The log lines of each kind.
struct Words {
    const char* loaded;
    const char* loadFailed;
    const char* impression;
    const char* clicked;
    const char* opened;
    const char* closed;
    const char* openFailed;
    const char* notReady;
    const char* showing;
};
constexpr Words kInterstitial{"Interstitial ad loaded with response : ",
                              "interstitial ad failed to load an ad with error : ",
                              "Interstitial ad recorded an impression.",
                              "Interstitial ad was clicked.",
                              "Interstitial ad full screen content opened.",
                              "Interstitial ad full screen content closed.",
                              "Interstitial ad failed to open full screen content with error : ",
                              "Interstitial ad is not ready yet.",
                              "Showing interstitial ad."};
constexpr Words kRewarded{"Rewarded ad loaded with response : ",
                          "Rewarded ad failed to load an ad with error : ",
                          "Rewarded ad recorded an impression.",
                          "Rewarded ad was clicked.",
                          "Rewarded ad full screen content opened.",
                          "Rewarded ad full screen content closed.",
                          "Rewarded ad failed to open full screen content with error : ",
                          "RW ad is not ready yet.",
                          "Showing Rw ad."};

// Both tables have static storage, so the reference stays valid in the AttachEvents callbacks,
// which capture it and run long after the call has returned.
const Words& WordsOf(AdmobWaterfallManager::Kind k) {
    return k == AdmobWaterfallManager::Kind::Interstitial ? kInterstitial : kRewarded;
}

// Floors are per thousand impressions; the expected value is for one.
double OneImpression(float floorPerThousand) {
    // A floor of 2.5 per thousand gives 0.0025. The division is done in float and widened
    // afterwards, so the result has float precision only.
    return double(floorPerThousand / 1000.0f);
}

}  // namespace

// Constructor and destructor are defined here because relay_ is a unique_ptr to a type the header
// only forward-declares; destroying it needs the full definition included above.
AdmobWaterfallManager::AdmobWaterfallManager() = default;
AdmobWaterfallManager::~AdmobWaterfallManager() = default;

// Until this has run relay_ is null, and StartAdmob then logs an error and starts nothing.
void AdmobWaterfallManager::Awake() {
    relay_ = std::make_unique<MainThreadRelay>(engine().mainQueue());
}

AdSandbox* AdmobWaterfallManager::Sandbox() const {
    return engine().GetSystem<AdSandbox>();
}
// Null when no router is registered or its OnDestroy has cleared the instance, so each caller here
// tests the result.
AdsControl* AdmobWaterfallManager::Control() const {
    return AdsControl::Instance.get();
}

// initAdmob is set before Initialize, so a second call does not start the network twice. A call
// that finds no sandbox or relay returns before the flag is set, so a later one can still succeed.
void AdmobWaterfallManager::StartAdmob() {
    AdSandbox* sb = Sandbox();
    if (!sb || !relay_) {
        Log::Error("ads: no ad networks are installed in this run");
        return;
    }
    if (initAdmob) return;
    initAdmob = true;
    sb->admob().Initialize(relay_->Wrap<>([this] {
        // Must be set before the two CallLoad calls: Request drops a load while isInit is false,
        // and nothing would schedule it again.
        isInit = true;
        CallLoad(Kind::Interstitial);
        CallLoad(Kind::Rewarded);
        if (AdsControl* c = Control(); c && c->banner_type == 1) c->LoadAdmobBanner();
    }));
}

// Asks for the kind's current step. The index is held by reference, so when StepAt wraps it, the
// wrap lands in the member and later failures count on from there.
void AdmobWaterfallManager::CallLoad(Kind kind) {
    int32_t& index = kind == Kind::Interstitial ? indexInList : indexInListRW;
    if (!HasAnyUnit(kind)) return;  // nothing to ask for: no step, no retry storm
    std::optional<Step> step = StepAt(kind, index);
    if (!step) return;
    // The floor is recorded when the unit is asked for, not when it fills. GetFA and GetRW report
    // it once the ad is ready; a step without a floor leaves the earlier value standing.
    if (step->floor) (kind == Kind::Interstitial ? valueFA : valueRW) = OneImpression(*step->floor);
    if (step->id.empty()) {
        // An empty unit is never sent to the network: the step counts as a failed one.
        Log::Info(std::string(kind == Kind::Interstitial ? "interstitial" : "rewarded") +
                  " waterfall: no ad unit at step " + std::to_string(index) + ", skipped");
        // Move on before the wait, or the next call would meet the same blank step again. Running
        // past the end is fine, since StepAt wraps the index.
        ++index;
        LoadFailedLater(kind);
        return;
    }
    Request(kind, step->id);
}

// Starts one load. A call made before the network is up, or while a load of the same kind is
// running, is dropped and not queued.
void AdmobWaterfallManager::Request(Kind kind, const std::string& id) {
    bool& loading = kind == Kind::Interstitial ? isLoadingFAAdmob : isLoadingRWAdmob;
    std::shared_ptr<AdmobFullScreenAd>& ad =
        kind == Kind::Interstitial ? interstitialAd : rewardedAd;
    if (!isInit || loading) return;
    AdSandbox* sb = Sandbox();
    if (!sb) return;
    // Raised before the request goes out and lowered in the callback on both outcomes; if it
    // stayed set, no further load of this kind could start.
    loading = true;
    // The held ad goes before its successor is requested, so until the next fill this kind reports
    // that it cannot show.
    if (ad) {
        ad->Destroy();
        ad.reset();
    }
    auto done = relay_->Wrap<std::shared_ptr<AdmobFullScreenAd>, std::optional<AdmobError>>(
        [this, kind](std::shared_ptr<AdmobFullScreenAd> loaded, std::optional<AdmobError> err) {
            (kind == Kind::Interstitial ? isLoadingFAAdmob : isLoadingRWAdmob) = false;
            const Words& w = WordsOf(kind);
            // A missing ad counts as a failure even without an error, so the walk still moves to
            // the next step.
            if (err || !loaded) {
                Log::Error(std::string(w.loadFailed) + (err ? err->message : "no ad"));
                OnLoadFailed(kind);
                return;
            }
            // The response is read before the move below, which leaves loaded empty.
            Log::Info(std::string(w.loaded) + loaded->ResponseInfo());
            (kind == Kind::Interstitial ? interstitialAd : rewardedAd) = std::move(loaded);
            // Needs the ad to be stored already, because AttachEvents reaches it through the
            // member.
            AttachEvents(kind);
            (kind == Kind::Interstitial ? indexInList : indexInListRW) = 0;
        });
    if (kind == Kind::Interstitial) {
        sb->admob().LoadInterstitial(id, std::move(done));
    } else {
        Log::Info("Loading the rewarded ad.");
        sb->admob().LoadRewarded(id, std::move(done));
    }
}

// Moves one step down the waterfall. With a plain list of three units, failures take the index
// from 0 to 1 to 2, and the third failure makes it 3, which StepAt turns back into 0.
void AdmobWaterfallManager::OnLoadFailed(Kind kind) {
    ++(kind == Kind::Interstitial ? indexInList : indexInListRW);
    LoadFailedLater(kind);
}

// Only waits and calls again; both callers have already moved the index.
void AdmobWaterfallManager::LoadFailedLater(Kind kind) {
    // Scaled game time; a configured 0 or negative pause would ask again every frame.
    Invoke([this, kind] { CallLoad(kind); }, RetryDelay());
}

// Runs once for each fill. The close and the failure handlers must both clear isShowingAds, since
// ShowFAAd refuses to show while it is set, and both must call CallLoad, since nothing else here
// replaces a used ad.
void AdmobWaterfallManager::AttachEvents(Kind kind) {
    const Words& w = WordsOf(kind);
    AdmobFullScreenEvents e;
    // The amount is in millionths of a currency unit: 2500 stands for 0.0025.
    e.onPaid = relay_->Wrap<const AdmobAdValue&>(
        [](const AdmobAdValue& v) { ReportAdmobPaid(v.valueMicros); });
    e.onImpressionRecorded = relay_->Wrap<>([&w] { Log::Info(w.impression); });
    e.onClicked = relay_->Wrap<>([&w] { Log::Info(w.clicked); });
    e.onFullScreenOpened = relay_->Wrap<>([&w] { Log::Info(w.opened); });
    e.onFullScreenClosed = relay_->Wrap<>([this, kind, &w] {
        Log::Info(w.closed);
        if (AdsControl* c = Control()) c->isShowingAds = false;
        CallLoad(kind);  // from the top: the fill reset the index
    });
    e.onFullScreenFailed = relay_->Wrap<const AdmobError&>([this, kind, &w](const AdmobError& err) {
        Log::Error(std::string(w.openFailed) + err.message);
        if (AdsControl* c = Control()) c->isShowingAds = false;
        // The ad that failed to open is still held at this point; Request destroys it before it
        // loads another.
        CallLoad(kind);
    });
    (kind == Kind::Interstitial ? interstitialAd : rewardedAd)->SetEvents(std::move(e));
}

bool AdmobWaterfallManager::InterstitialCanShow() const {
    return interstitialAd && interstitialAd->CanShowAd();
}
bool AdmobWaterfallManager::RewardedCanShow() const {
    return rewardedAd && rewardedAd->CanShowAd();
}

// Gives -1 when nothing can be shown, which is below any real floor, so AdsControl can compare the
// result directly with MAX's value. A ready ad loaded at a floor of 2.5 gives 0.0025.
double AdmobWaterfallManager::GetFA() const {
    return initAdmob && isInit && InterstitialCanShow() ? valueFA : -1;
}
double AdmobWaterfallManager::GetRW() const {
    return initAdmob && isInit && RewardedCanShow() ? valueRW : -1;
}

void AdmobWaterfallManager::ShowFAAd() {
    AdsControl* c = Control();
    if (!c || c->isShowingAds) return;
    if (!InterstitialCanShow()) {
        Log::Error(kInterstitial.notReady);
        return;
    }
    Log::Info(kInterstitial.showing);
    // Raised before Show, so that the close or failure event is what clears it, and not the other
    // way round.
    c->isShowingAds = true;
    interstitialAd->Show();
}

void AdmobWaterfallManager::ShowAdRW() {
    AdsControl* c = Control();
    if (!c) return;
    if (!RewardedCanShow()) {
        Log::Error(kRewarded.notReady);
        return;
    }
    Log::Info(kRewarded.showing);
    c->isShowingAds = true;
    // The request number is taken now and travels with the callback. If a newer request has begun
    // by the time the reward arrives, the reward still counts for the one whose video was shown.
    uint64_t request = c->CurrentRewardShow();
    rewardedAd->Show(relay_->Wrap<const AdmobReward&>([this, request](const AdmobReward&) {
        // Only reports the reward; the player's action runs later, in AdsControl::Update.
        if (AdsControl* ctl = Control()) ctl->OnRewardEarned(request);
    }));
}

void AdmobWaterfallManager::VisitFields(FieldVisitor& v) const {
    v("isInit", isInit);
    v("initAdmob", initAdmob);
    v("delayTime", delayTime);
    v("indexInList", indexInList);
    v("indexInListRW", indexInListRW);
    v("valueFA", valueFA);
    v("valueRW", valueRW);
    v("isLoadingFAAdmob", isLoadingFAAdmob);
    v("isLoadingRWAdmob", isLoadingRWAdmob);
    // Worked out at the time of the visit, not stored.
    v("interstitialReady", InterstitialCanShow());
    v("rewardedReady", RewardedCanShow());
}

// ---------------------------------------------------------------- type 1: one list, cycled

void AdmobManualManager::Init(std::vector<StructID> fa, std::vector<StructID> rw, float delay) {
    delayTime = delay;
    listManualIDFA = std::move(fa);
    listManualIDRW = std::move(rw);
    // StepAt reads the list from its end, so it has to be in ascending order.
    if (!listManualIDFA.empty()) SortStructIDs(listManualIDFA);
    if (!listManualIDRW.empty()) SortStructIDs(listManualIDRW);
    // Comes last, because the start callback walks the lists and a failed load uses delayTime.
    StartAdmob();
}

// With floors 1, 2 and 5, index 0 gives 5, index 1 gives 2 and index 2 gives 1; index 3 is wrapped
// to 0 and gives 5 again. The wrap is written back through the reference.
std::optional<AdmobWaterfallManager::Step> AdmobManualManager::StepAt(Kind kind,
                                                                      int32_t& index) const {
    const std::vector<StructID>& list =
        kind == Kind::Interstitial ? listManualIDFA : listManualIDRW;
    const int32_t n = int32_t(list.size());
    // Must come before the lookup: with n at 0 the position would be -1, which becomes a huge
    // number as size_t.
    if (n == 0) return std::nullopt;
    if (index >= n || index < 0) index = 0;
    const StructID& e = list[size_t(n - 1 - index)];  // index 0 is the highest floor
    return Step{StringOrEmpty(e.id), e.value};
}

// One usable id is enough. CallLoad then steps over blank entries, pausing after each, until it
// reaches it.
bool AdmobManualManager::HasAnyUnit(Kind kind) const {
    for (const StructID& e : kind == Kind::Interstitial ? listManualIDFA : listManualIDRW)
        if (!StringOrEmpty(e.id).empty()) return true;
    return false;
}

// ---------------------------------------------------------------- type 2: list and fallbacks

void AdmobAutoFloorManager::Init(std::optional<DataAdmobAutoFloor> fa,
                                 std::optional<DataAdmobAutoFloor> rw, float delay) {
    delayTime = delay;
    listManualIDFA = std::move(fa);
    listManualIDRW = std::move(rw);
    // The record and its list are both optional, so each is tested before the sort that StepAt
    // depends on.
    for (auto* r : {&listManualIDFA, &listManualIDRW})
        if (*r && (*r)->listManualID && !(*r)->listManualID->empty())
            SortStructIDs(*(*r)->listManualID);
    StartAdmob();
}

// With three list entries, interstitial indexes 0 to 2 run from the highest floor to the lowest, 3
// is idHi, 4 is idMe, and 5 wraps to 0. With an empty list the walk is idHi, then idMe, so this
// kind needs no test for an empty list. Rewarded indexes wrap at 3.
std::optional<AdmobWaterfallManager::Step> AdmobAutoFloorManager::StepAt(Kind kind,
                                                                         int32_t& index) const {
    const std::optional<DataAdmobAutoFloor>& rec =
        kind == Kind::Interstitial ? listManualIDFA : listManualIDRW;
    if (!rec) return std::nullopt;
    const std::vector<StructID>& list = ListOrEmpty(rec->listManualID);
    const int32_t n = int32_t(list.size());
    if (kind == Kind::Interstitial) {
        if (index >= n + 2 || index < 0) index = 0;
        if (index < n) {
            const StructID& e = list[size_t(n - 1 - index)];
            return Step{StringOrEmpty(e.id), e.value};
        }
        // The fallbacks keep the last list floor as the expected value.
        return Step{StringOrEmpty(index == n ? rec->idHi : rec->idMe), std::nullopt};
    }
    // The rewarded side walks its list only, and starts again from the top once the lowest
    // floor has failed, instead of giving up for the rest of the run.
    if (n == 0) return std::nullopt;
    if (index >= n || index < 0) index = 0;
    const StructID& e = list[size_t(n - 1 - index)];
    return Step{StringOrEmpty(e.id), e.value};
}

// The fallbacks count for interstitials only, because the rewarded walk in StepAt never reaches
// them. A rewarded record with fallbacks but no list units therefore loads nothing.
bool AdmobAutoFloorManager::HasAnyUnit(Kind kind) const {
    const std::optional<DataAdmobAutoFloor>& rec =
        kind == Kind::Interstitial ? listManualIDFA : listManualIDRW;
    if (!rec) return false;
    for (const StructID& e : ListOrEmpty(rec->listManualID))
        if (!StringOrEmpty(e.id).empty()) return true;
    return kind == Kind::Interstitial &&
           (!StringOrEmpty(rec->idHi).empty() || !StringOrEmpty(rec->idMe).empty());
}

}  // namespace sl
