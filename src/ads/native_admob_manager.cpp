/*
 * Loads native ads for the game and puts them on a view. InitNativeData builds the unit list;
 * RequestNativeAd and OnNoFill then walk it by calling each other until a unit fills or the list
 * ends, and RequestNativeDelay restarts it. isLoadingNativeAds and isWaitingLoad keep a second
 * request from starting during a load or a pause. NativeUI shares ownership of the ad it displays
 * and, when hidden or destroyed, tells the manager, which may swap an old ad for a new one. Awake
 * and InitNativeData must come first, or requests return without effect.
 */
#include "ads/native_admob_manager.h"

#include "ads/ads_control.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/json/json.h"
#include "platform/sdk/ad_sandbox.h"
#include "platform/sdk/admob_network.h"
#include "platform/sdk/main_thread_relay.h"
#include "platform/ui/graphic.h"
#include "platform/ui/rect_transform.h"
#include "services/remote_config.h"

namespace sl {

NativeAdmobManager::NativeAdmobManager() = default;
NativeAdmobManager::~NativeAdmobManager() = default;

void NativeAdmobManager::Awake() {
    relay_ = std::make_unique<MainThreadRelay>(engine().mainQueue());
}

void NativeAdmobManager::InitNativeData() {
    RemoteConfig* r = RemoteConfig::instance.get();
    std::string text = r ? r->Ads_config_native : std::string();
    try {
        nativeConfigRemote = ParseNativeConfig(text, "ads_config_native");
    } catch (const JsonError& e) {
        Log::Error(std::string("ads: native configuration unreadable, no native ads: ") + e.what());
        // Without a configuration RequestNativeAd returns at once, so an unreadable text turns
        // loading off and does not stop the game.
        nativeConfigRemote.reset();
    }
    test_native = r ? r->test_native : 0;
    if (!nativeConfigRemote) return;
    // A reference into the stored configuration, so the units added below stay in it. The
    // configuration's own entries come first: with two of them, the three added units take places
    // 2 to 4.
    std::vector<std::string>& list = nativeConfigRemote->listId;
    if (test_native != 0) {
        for (int i = 0; i < 3; ++i) list.push_back(idTestNative);
    } else {
        // An id that comes out empty still takes its place in the list; RequestNativeAd steps over
        // it.
        list.push_back(StringOrEmpty(nativeConfigRemote->hiId));
        list.push_back(StringOrEmpty(nativeConfigRemote->meId));
        list.push_back(StringOrEmpty(nativeConfigRemote->allId));
    }
}

void NativeAdmobManager::RequestNativeAd(int32_t i) {
    // One ad, one load or one pause at a time: each of them makes a further request do nothing.
    if (!nativeConfigRemote || nativeAd || isLoadingNativeAds || isWaitingLoad) return;
    AdSandbox* sb = engine().GetSystem<AdSandbox>();
    if (!sb || !relay_) return;
    const std::vector<std::string>& list = nativeConfigRemote->listId;
    // Units left empty in the configuration are passed over, never sent to the network.
    int32_t n = int32_t(list.size());
    if (i < 0) i = 0;
    while (i < n && list[size_t(i)].empty()) ++i;
    // Nothing is left to ask from here on. With five units of which 3 and 4 are empty, a failure
    // at 2 leads here with i at 5, and OnNoFill(4) starts the pause. If every unit is empty no
    // pause is started, since a new pass could not ask for anything either.
    if (i >= n) {
        bool any = false;
        for (const std::string& u : list) any = any || !u.empty();
        if (any) OnNoFill(n - 1);  // the rest of the pass is empty: it is exhausted
        return;
    }
    isLoadingNativeAds = true;
    index = i;
    const std::string unit = list[size_t(i)];
    sb->admob().LoadNative(
        unit, relay_->Wrap<std::shared_ptr<AdmobNativeAd>, std::optional<AdmobError>>(
                  [this, i](std::shared_ptr<AdmobNativeAd> ad, std::optional<AdmobError> err) {
                      // A reply with neither an error nor an ad counts as a failure too, so the
                      // walk goes on.
                      if (err || !ad) {
                          OnNoFill(i);
                          return;
                      }
                      isLoadingNativeAds = false;
                      nativeAd = std::move(ad);
                      index = 0;
                      indexContinue = 0;
                      // The start of the ad's age, which CallWhenDestroyNative measures on the
                      // same clock.
                      lastTimeLoadedNativeAds = float(engine().time().time);
                  }));
}

void NativeAdmobManager::OnNoFill(int32_t failedAt) {
    // Cleared first, because RequestNativeAd below returns while a load is marked as running.
    isLoadingNativeAds = false;
    if (isWaitingLoad) return;
    // One unit further per failure.
    index = failedAt + 1;
    // With five units, a failure at 1 goes on to unit 2, while a failure at 4 makes index 5 and
    // ends the pass.
    if (nativeConfigRemote && index >= int32_t(nativeConfigRemote->listId.size())) {
        ++indexContinue;
        // Every exhausted pass pauses: a list that never fills must not be asked in a loop.
        isWaitingLoad = true;
        StartSequence(RequestNativeDelay());
        return;
    }
    RequestNativeAd(index);
}

Sequence NativeAdmobManager::RequestNativeDelay() {
    co_await WaitScaled{kPauseSeconds};
    // Has to be cleared before the request, which returns while a pause is marked.
    isWaitingLoad = false;
    isLoadingNativeAds = false;
    index = 0;
    RequestNativeAd(0);
}

// True means the held ad may be shown now. Otherwise the answer is false even if this call started
// a load, so the caller has to ask again later.
bool NativeAdmobManager::CheckNative() {
    if (nativeAd && nativeConfigRemote && nativeConfigRemote->isEnable) return true;
    Log::Info("RequestNativeAds");
    RequestNativeAd(index);
    return false;
}

void NativeAdmobManager::ClearNativeAds() {
    // Destroyed explicitly, because a NativeUI may still share the pointer and dropping this
    // reference alone would not release the ad.
    if (nativeAd) nativeAd->Destroy();
    nativeAd.reset();
}

// Replaces the ad once it is at least timeDestroy seconds old. With timeDestroy 60 and a load at
// 100, a view hidden at 130 keeps the ad and one hidden at 170 replaces it. A running load or
// pause is left alone, as it leads to a new ad or a new pass by itself.
void NativeAdmobManager::CallWhenDestroyNative(bool isCheck) {
    if (!isCheck || !nativeConfigRemote || isLoadingNativeAds || isWaitingLoad) return;
    if (float(engine().time().time) - lastTimeLoadedNativeAds < nativeConfigRemote->timeDestroy)
        return;
    // Must precede the request, which does nothing while an ad is held.
    ClearNativeAds();
    isLoadingNativeAds = false;
    isWaitingLoad = false;
    index = 0;
    RequestNativeAd(0);
}

void NativeAdmobManager::VisitFields(FieldVisitor& v) const {
    v("index", index);
    v("indexContinue", indexContinue);
    v("isLoadingNativeAds", isLoadingNativeAds);
    v("isWaitingLoad", isWaitingLoad);
    v("configured", nativeConfigRemote.has_value());
    v("units", nativeConfigRemote ? int32_t(nativeConfigRemote->listId.size()) : 0);
    v("held", bool(nativeAd));
}

// ---------------------------------------------------------------- the view

void NativeUI::Init(std::shared_ptr<AdmobNativeAd> n) {
    nativeAd = std::move(n);
    if (!nativeAd) {
        // A null ad hides the view and, through Deactive, may also start a replacement load.
        Deactive();
        return;
    }
    // The view reference is optional; without it the component's own object is shown and hidden.
    GameObject* root = view.get() ? view.get() : &gameObject();
    root->SetActive(true);
    const AdmobNativeAssets& a = nativeAd->assets();
    if (Text* t = txtTitle.get()) t->text = a.headline;
    if (Text* t = txtDes.get()) t->text = a.body;
    if (Text* t = txtCallToAction.get())
        t->text = a.callToAction.empty() ? "GET IT!" : a.callToAction;
    if (GameObject* logo = adChoice.get()) {
        bool has = !a.adChoicesLogo.empty();
        logo->SetActive(has);
        if (has) {
            // The mark keeps its own proportions at the view's height: wide marks are wide.
            float aspect =
                a.adChoicesHeight > 0 ? float(a.adChoicesWidth) / float(a.adChoicesHeight) : 1.0f;
            // A zero width would make the mark vanish, so it falls back to a square. A 200 by 50
            // logo has aspect 4 and becomes 160 by 40.
            if (!(aspect > 0)) aspect = 1.0f;
            EnsureRect(*logo).SetSize({kAdChoiceHeight * aspect, kAdChoiceHeight});
        }
    }
    if (Image* i = img.get()) i->gameObject().SetActive(!a.images.empty());
    // An asset is registered only if the ad carries it and the view has an object for it. The call
    // to action needs only the object, since its text has a fallback.
    if (!a.headline.empty() && txtTitle)
        nativeAd->RegisterView("headline", txtTitle->gameObject().name());
    if (!a.body.empty() && txtDes) nativeAd->RegisterView("body", txtDes->gameObject().name());
    if (txtCallToAction)
        nativeAd->RegisterView("callToAction", txtCallToAction->gameObject().name());
    if (!a.adChoicesLogo.empty() && adChoice) nativeAd->RegisterView("adChoices", adChoice->name());
    if (!a.images.empty() && img) nativeAd->RegisterView("image", img->gameObject().name());
    // Comes last, when the texts are filled and the views registered; each Init with an ad records
    // one.
    nativeAd->RecordImpression();
}

bool NativeUI::Shown() const {
    const GameObject* root = view.get() ? view.get() : &gameObject();
    return root->activeSelf() && nativeAd;
}

void NativeUI::Deactive() {
    GameObject* root = view.get() ? view.get() : &gameObject();
    // The ad pointer is kept, so Shown turns false through the root's active state.
    if (root->activeSelf()) root->SetActive(false);
    if (AdsControl* c = AdsControl::Instance.get())
        if (NativeAdmobManager* m = c->NativeAdmobManagerOrNull())
            m->CallWhenDestroyNative(checkEndNAtive);
}

// Covers a view destroyed without being hidden first, so its old ad can still be replaced.
void NativeUI::OnDestroy() {
    // At quit nothing is worth loading any more.
    if (quitting_) return;
    if (AdsControl* c = AdsControl::Instance.get())
        if (NativeAdmobManager* m = c->NativeAdmobManagerOrNull())
            m->CallWhenDestroyNative(checkEndNAtive);
}

void NativeUI::VisitFields(FieldVisitor& v) const {
    v("shown", Shown());
    v("title", txtTitle ? txtTitle->text : std::string());
    v("callToAction", txtCallToAction ? txtCallToAction->text : std::string());
    if (const GameObject* logo = adChoice.get()) {
        const RectTransform* r = logo->GetComponent<RectTransform>();
        v("adChoiceWidth", r ? r->sizeDelta().x : 0.0f);
        v("adChoiceHeight", r ? r->sizeDelta().y : 0.0f);
    }
}

}  // namespace sl
