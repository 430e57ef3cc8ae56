/*
 * Gates the game's ad requests and passes those that qualify to AdsControl. StartInit starts the
 * router, fills the placement table and arms a wait that Update ends by requesting the banner once
 * the router allows it. Interstitials are checked against that table and one shared timestamp,
 * after the caller's action has run. Rewarded requests hand their action to the router, or open
 * the no-ads panel when no video is ready. The panel is animated by an opening and a closing
 * sequence, and starting one stops the other.
 */
#include "ads/ads_manager.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "ads/admob_manager.h"
#include "ads/ads_control.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/json/json.h"
#include "platform/store/preference_store.h"
#include "services/firebase_event.h"

namespace sl {

Ref<AdsManager> AdsManager::instance;

namespace {

// Indexed by enumerator value, so the order must match PositionAds exactly. The strings are also
// the lookup keys of the placement table; renaming one cuts that placement off from its rule.
constexpr std::array<std::string_view, AdsManager::kPositionCount> kPositionNames{
    "menu_settings",
    "menu_arrowsController",
    "menu_openCars",
    "menu_openVisual",
    "menu_buyCar",
    "menu_button",
    "menu_Play",
    "menu_choose_mode",
    "gameplay_interads_ingame",
    "gameplay_main_button",
    "gameplay_settings",
    "gameplay_repair_car",
    "gameplay_event_archievement",
    "gameplay_checkpoint",
    "gameplay_item",
    "gameplay_finish",
};

constexpr float kPanelFadeSeconds = 0.3f;  // game seconds
constexpr float kPanelHoldSeconds = 1.0f;  // from opening to the start of closing
constexpr float kPanelStartScale = 3.0f;

// Ease in and out with a slight overshoot at both ends.
float InOutBack(float t) {
    // The result leaves 0..1: t = 0.25 gives about -0.1 and t = 0.75 about 1.1, while 0, 0.5 and 1
    // map to themselves. Callers must clamp wherever that range matters.
    const float c1 = 1.70158f, c2 = c1 * 1.525f;
    if (t < 0.5f) return (std::pow(2 * t, 2.0f) * ((c2 + 1) * 2 * t - c2)) / 2;
    return (std::pow(2 * t - 2, 2.0f) * ((c2 + 1) * (t * 2 - 2) + c2) + 2) / 2;
}

}  // namespace

std::string_view PositionAdsName(AdsManager::PositionAds p) {
    int i = int(p);
    if (i < 0 || i >= AdsManager::kPositionCount) return {};
    return kPositionNames[size_t(i)];
}

void ShowInterstialOrRun(AdsManager::PositionAds p, std::function<void()> actionDone) {
    if (AdsManager* m = AdsManager::instance.get()) {
        m->ShowInterstial(p, std::move(actionDone));
        return;
    }
    if (actionDone) actionDone();
}

void ShowRewardVideoIfAvailable(std::function<void()> actionDone) {
    if (AdsManager* m = AdsManager::instance.get()) {
        m->ShowRewardVideo(std::move(actionDone));
        return;
    }
    Log::Info("reward video: no ad service in this scene");
}

void AdsManager::Awake() {
    // One facade per run: the first copy stays for good; a later copy (the boot scene loaded
    // again) removes its own object.
    if (instance && instance.get() != this) {
        engine().Destroy(gameObject());
        return;
    }
    // A later copy returns before this and keeps the flag false, which stops its Start from
    // running a second boot wait.
    isPrimary_ = true;
    instance = Ref<AdsManager>(this);
    engine().DontDestroyOnLoad(gameObject());
}

void AdsManager::Start() {
    if (!isPrimary_) return;
    admobManager_ = Ref<AdmobManager>(gameObject().GetComponent<AdmobManager>());
    if (runBootWait) StartSequence(BootWait());
}

Sequence AdsManager::BootWait() {
    // Real time: the splash keeps its length whatever the time scale is.
    co_await WaitReal{6.5f};
    co_await WaitReal{0.25f};
    // Reached after 6.75 real seconds in all. Only the presence of the "Story" key counts, not its
    // value: scene 1 if it is stored, scene 4 if not.
    engine().scenes().LoadScene(engine().prefs().hasKey("Story") ? 1 : 4);
}

void AdsManager::OnDestroy() {
    // A duplicate being destroyed must not clear the reference to the live facade.
    if (instance.get() == this) instance = nullptr;
}

// A missing router is logged but does not stop the rest: the table is still installed, and later
// requests skip the router while it is null. Calling this again arms the banner wait again.
void AdsManager::StartInit(const std::string& data, const std::string& strucAds) {
    if (AdsControl* c = AdsControl::Instance.get())
        c->Init(data);
    else
        Log::Error("ads: no router to start the networks with");
    InitDataShow(strucAds);
    LogEventScreen("Splash");
    waitingForBanner_ = true;
}

// The table is replaced in every outcome. Empty or unreadable input leaves an empty one, so rules
// from an earlier call do not linger.
void AdsManager::InitDataShow(const std::string& json) {
    try {
        std::optional<StructAdsConfig> parsed = ParseAdsConfig(json, "ads_config");
        structAds = parsed ? std::move(*parsed) : StructAdsConfig{};
    } catch (const JsonError& e) {
        Log::Error(std::string("ads: placement table unreadable, no interstitials: ") + e.what());
        structAds = StructAdsConfig{};
    }
}

void AdsManager::ShowInterstial(PositionAds p, std::function<void()> actionDone) {
    std::string_view name = PositionAdsName(p);
    Log::Info("inter ads: " + std::string(name));
    // The caller's own effect always happens, and before any ad.
    if (actionDone) actionDone();
    if (isTestNoAds) return;
    auto it = structAds.structAds.find(std::string(name));
    // A placement that is unknown or switched off leaves lastTime alone, so it does not delay the
    // others.
    if (it == structAds.structAds.end() || !it->second.isShow) return;
    float now = float(engine().time().time);
    // The interval is the placement's own, but lastTime is shared by all placements. With timeShow
    // 30, the first request passes only after 30 game seconds, since lastTime starts at 0. If it
    // passes at 40, the next needs more than 70, yet a placement with timeShow 10 may pass just
    // after 50.
    if (now - lastTime > it->second.timeShow) {
        if (AdsControl* c = AdsControl::Instance.get()) c->ShowFAAds();
        // Moves even when nothing was ready: an unfilled request also starts a quiet period.
        lastTime = now;
        ++interstitialRequests;
    }
}

void AdsManager::ShowRewardVideo(std::function<void()> actionDone) {
    AdsControl* c = AdsControl::Instance.get();
    if (c && c->CheckRW()) {
        c->ShowReward(std::move(actionDone));
        return;
    }
    // No video is ready or there is no router: the action is dropped without running, and the
    // panel tells the player.
    OpenBlockAds();
}

void AdsManager::OpenBlockAds() {
    // The panel object may be null; the fade and scale values are still animated then.
    if (GameObject* panel = noAds.get(); panel && !panel->activeSelf()) panel->SetActive(true);
    panelOpen_ = true;
    // Opening again restarts the panel, even half way through closing.
    if (panelSequence_.IsRunning()) panelSequence_.Stop();
    if (closeSequence_.IsRunning()) closeSequence_.Stop();
    closing_ = false;
    popUpNoAdsAlpha = 0;
    popUpNoAdsScale = kPanelStartScale;
    panelSequence_ = StartSequence(NoAdsPanelSequence());
}

Sequence AdsManager::NoAdsPanelSequence() {
    // Fade and grow in, hold, then fade and shrink out; all in game time.
    for (float t = 0; t < kPanelFadeSeconds;) {
        co_await NextFrame{};
        t += engine().time().deltaTime;
        float e = InOutBack(std::min(1.0f, t / kPanelFadeSeconds));
        // The easing overshoots, so the fade is clamped while the scale keeps the swing: from 3.0
        // it rises to about 3.2 at a quarter of the time, dips to about 0.8 at three quarters and
        // settles at 1.
        popUpNoAdsAlpha = std::clamp(e, 0.0f, 1.0f);
        popUpNoAdsScale = kPanelStartScale + (1 - kPanelStartScale) * e;
    }
    // The hold counts from opening, so the 0.3 s already spent fading is taken off and 0.7 s
    // remain.
    co_await WaitScaled{kPanelHoldSeconds - kPanelFadeSeconds};
    CloseBlockAds();
}

void AdsManager::CloseBlockAds() {
    if (closing_) return;  // already on its way out
    // Called from outside while opening: the close takes over from where the panel is.
    if (panelSequence_.IsRunning()) panelSequence_.Stop();
    closing_ = true;
    // The object is passed as a parameter, not captured: a coroutine copies its parameters into
    // its frame, while captures would die with this temporary lambda at the first suspension.
    closeSequence_ = StartSequence([](AdsManager* self) -> Sequence {
        // Starting values are read once, so an interrupted opening does not jump. From fade 0.5
        // and scale 2, the halfway point is 0.25 and 2.5.
        float a0 = self->popUpNoAdsAlpha, s0 = self->popUpNoAdsScale;
        for (float t = 0; t < kPanelFadeSeconds;) {
            co_await NextFrame{};
            t += self->engine().time().deltaTime;
            float e = InOutBack(std::min(1.0f, t / kPanelFadeSeconds));
            self->popUpNoAdsAlpha = std::clamp(a0 + (0 - a0) * e, 0.0f, 1.0f);
            self->popUpNoAdsScale = s0 + (kPanelStartScale - s0) * e;
        }
        self->DisableBlockAds();
    }(this));
}

void AdsManager::DisableBlockAds() {
    // Clearing this lets the next CloseBlockAds start a sequence again.
    closing_ = false;
    panelOpen_ = false;
    if (GameObject* panel = noAds.get()) panel->SetActive(false);
}

bool AdsManager::NoAdsPanelOpen() const {
    return panelOpen_;
}

void AdsManager::ShowBanner() {
    if (isTestNoAds || !structAds.configBanner.isShow) return;
    if (AdsControl* c = AdsControl::Instance.get()) c->ShowBanner();
}

// Not gated by the test flag or the table, so a banner can be hidden whatever the settings say
// now.
void AdsManager::HideBanner() {
    if (AdsControl* c = AdsControl::Instance.get()) c->HiddenBanner();
}

void AdsManager::Update() {
    if (!waitingForBanner_) return;
    AdsControl* c = AdsControl::Instance.get();
    if (c && c->isCanShowBanner.load()) {
        // Cleared before the request, so each StartInit leads to one automatic banner request.
        // bannerRequested_ is set even if ShowBanner then declines because of its own settings.
        waitingForBanner_ = false;
        bannerRequested_ = true;
        ShowBanner();
    }
}

void AdsManager::OnApplicationPause(bool) {
    Log::Info("Pause");
}

void AdsManager::ScenarioPlacement(std::string placementName) {
    for (int i = 0; i < kPositionCount; ++i)
        if (kPositionNames[size_t(i)] == placementName) {
            // The counter rises even when no ad follows, because ShowInterstial runs the action
            // before its checks.
            ShowInterstial(PositionAds(i), [this] { ++scenarioPlacementActions; });
            return;
        }
    throw std::invalid_argument("no placement named \"" + placementName + "\"");
}

void AdsManager::ScenarioRewarded() {
    // Unlike the placement counter, this one moves only when the reward is paid, not when the
    // request is made.
    ShowRewardVideo([this] { ++scenarioRewardsGranted; });
}

void AdsManager::DescribeActions(ActionList& a) const {
    a.Add("OpenBlockAds", &AdsManager::OpenBlockAds);
    a.Add("CloseBlockAds", &AdsManager::CloseBlockAds);
    a.Add("ShowBanner", &AdsManager::ShowBanner);
    a.Add("HideBanner", &AdsManager::HideBanner);
    a.Add("ScenarioPlacement", &AdsManager::ScenarioPlacement);
    a.Add("ScenarioRewarded", &AdsManager::ScenarioRewarded);
}

void AdsManager::VisitFields(FieldVisitor& v) const {
    v("isTestNoAds", isTestNoAds);
    v("lastTime", lastTime);
    v("interstitialRequests", interstitialRequests);
    v("noAdsOpen", panelOpen_);
    v("popUpNoAdsAlpha", popUpNoAdsAlpha);
    v("popUpNoAdsScale", popUpNoAdsScale);
    v("bannerRequested", bannerRequested_);
    // Reports the entries in the installed table, not kPositionCount; 0 means no placement can
    // show an interstitial.
    v("placements", int32_t(structAds.structAds.size()));
    v("scenarioPlacementActions", scenarioPlacementActions);
    v("scenarioRewardsGranted", scenarioRewardsGranted);
}

}  // namespace sl
