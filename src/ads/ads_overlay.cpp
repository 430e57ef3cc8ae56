/*
 * Builds one canvas with a no-ads panel, a full-screen ad view, a banner strip, a native ad card
 * and a toast, then keeps them in step with the ad state. BuildAdsOverlay creates the objects
 * once, hides the parts and hands their references to the AdsOverlay component. From then on
 * LateUpdate polls the manager, the AdSandbox, the AdsControl and the current toast, and copies
 * what it finds into the widgets. The no-ads panel differs from the rest: the component only fades
 * and scales it, and switching it on is left to whoever holds the panel that BuildAdsOverlay
 * returns.
 */
#include "ads/ads_overlay.h"

#include <cmath>

#include "ads/admob_banner.h"
#include "ads/ads_control.h"
#include "ads/ads_manager.h"
#include "ads/native_admob_manager.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/sdk/ad_sandbox.h"
#include "platform/sdk/admob_network.h"
#include "platform/sdk/mask_id.h"
#include "platform/sdk/max_network.h"
#include "platform/sdk/toast.h"
#include "platform/ui/alpha_group.h"
#include "platform/ui/canvas.h"
#include "platform/ui/controls.h"
#include "platform/ui/graphic.h"
#include "platform/ui/rect_transform.h"

namespace sl {
namespace {

constexpr int kOverlaySortingOrder = 1000;  // above every scene's canvas

// Equal anchors pin the widget to one point of the parent, and `size` is then its full size.
// Anchors that span the parent, such as {0, 0} to {1, 1}, make `size` an addition to that span, so
// a zero size fills the parent.
GameObject& Widget(Engine& engine, const char* name, GameObject& parent, Vec2 anchorMin,
                   Vec2 anchorMax, Vec2 pos, Vec2 size) {
    GameObject& obj = engine.CreateObject(name, &parent);
    RectTransform& r = EnsureRect(obj);
    r.SetAnchors(anchorMin, anchorMax);
    r.SetSizeDelta(size);
    r.SetAnchoredPosition(pos);
    return obj;
}

// The anchors are fixed at the parent's centre, so `pos` is an offset from there. The Text is
// returned so that the caller can colour it or keep a reference for later updates.
Text& Label(Engine& engine, const char* name, GameObject& parent, Vec2 pos, Vec2 size,
            float fontSize, const char* text) {
    GameObject& obj = Widget(engine, name, parent, {0.5f, 0.5f}, {0.5f, 0.5f}, pos, size);
    Text& t = obj.AddComponent<Text>();
    t.text = text;
    t.fontSize = fontSize;
    t.wrap = true;
    return t;
}

// The native ad card: the ad-choices mark in its corner, the title, the picture, the text and
// the call to action, the way a native ad sits in a screen of the game.
void BuildNativeView(Engine& engine, GameObject& root, AdsOverlay& overlay) {
    GameObject& card =
        Widget(engine, "NativeAd", root, {1, 0.5f}, {1, 0.5f}, {-260, -190}, {460, 420});
    card.AddComponent<Image>().color = Color(0.96f, 0.96f, 0.94f, 1);
    NativeUI& ui = card.AddComponent<NativeUI>();
    ui.checkEndNAtive = true;
    GameObject& tag = Widget(engine, "AdTag", card, {0, 1}, {0, 1}, {40, -24}, {64, 32});
    tag.AddComponent<Image>().color = Color(0.98f, 0.75f, 0.1f, 1);
    Text& tagText = Label(engine, "Text", tag, {0, 0}, {60, 30}, 22, "Ad");
    tagText.color = Color(0.1f, 0.1f, 0.1f, 1);
    GameObject& choice = Widget(engine, "AdChoices", card, {1, 1}, {1, 1}, {-70, -24}, {40, 40});
    choice.AddComponent<Image>().color = Color(0.15f, 0.55f, 0.95f, 1);
    Text& choiceText = Label(engine, "Text", choice, {0, 0}, {120, 30}, 18, "AdChoices");
    choiceText.color = Color(1, 1, 1, 1);
    ui.adChoice = Ref<GameObject>(&choice);
    Text& title = Label(engine, "Title", card, {0, 140}, {420, 50}, 32, "");
    title.color = Color(0.08f, 0.08f, 0.1f, 1);
    ui.txtTitle = Ref<Text>(&title);
    GameObject& picture =
        Widget(engine, "Image", card, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 25}, {420, 160});
    Image& img = picture.AddComponent<Image>();
    img.color = Color(0.22f, 0.3f, 0.42f, 1);
    Text& pictureText =
        Label(engine, "Caption", picture, {0, 0}, {400, 50}, 26, "Street Tyres Pro");
    pictureText.color = Color(0.9f, 0.93f, 1, 1);
    ui.img = Ref<Image>(&img);
    Text& body = Label(engine, "Description", card, {0, -85}, {420, 60}, 24, "");
    body.color = Color(0.2f, 0.2f, 0.24f, 1);
    ui.txtDes = Ref<Text>(&body);
    GameObject& cta =
        Widget(engine, "CallToAction", card, {0.5f, 0}, {0.5f, 0}, {0, 45}, {260, 64});
    cta.AddComponent<Image>().color = Color(0.1f, 0.6f, 0.3f, 1);
    Text& ctaText = Label(engine, "Text", cta, {0, 0}, {240, 56}, 30, "");
    ctaText.color = Color(1, 1, 1, 1);
    ui.txtCallToAction = Ref<Text>(&ctaText);
    // The overlay keeps the NativeUI itself, not the card object, because UpdateNativeView works
    // through its Shown, Init and Deactive. The card stays hidden until an ad is there to fill it.
    overlay.nativeView = Ref<NativeUI>(&ui);
    card.SetActive(false);
}

}  // namespace

// The comparison is exact, letter case included. A scene missing from this list makes
// UpdateNativeView take the card down, so a renamed scene must be renamed here too.
bool AdsOverlay::NativeScene(const std::string& scene) {
    return scene == "Boot" || scene == "AdsShowcase";
}

GameObject& BuildAdsOverlay(Engine& engine, GameObject& parent, AdsManager& manager) {
    GameObject& root = engine.CreateObject("AdsOverlay", &parent);
    Canvas& canvas = root.AddComponent<Canvas>();
    canvas.sortingOrder = kOverlaySortingOrder;
    EnsureRect(root);
    AdsOverlay& overlay = root.AddComponent<AdsOverlay>();
    overlay.manager = Ref<AdsManager>(&manager);

    // The no-ads panel: a framed message that grows and fades in, then out again.
    GameObject& panel = Widget(engine, "NoAdsPanel", root, {0, 0}, {1, 1}, {0, 0}, {0, 0});
    // The alpha group sits on the whole panel while the scale is applied to the frame inside it,
    // so the message can grow without the panel that spans the screen changing size.
    overlay.noAdsGroup = Ref<AlphaGroup>(&panel.AddComponent<AlphaGroup>());
    GameObject& frame =
        Widget(engine, "Frame", panel, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {900, 300});
    frame.AddComponent<Image>().color = Color(0.08f, 0.09f, 0.12f, 0.95f);
    Label(engine, "Message", frame, {0, 0}, {820, 220}, 44,
          "No video is available right now.\nPlease try again later.");
    overlay.noAdsFrame = Ref<GameObject>(&frame);
    panel.SetActive(false);

    // A full-screen ad of the stand-in networks.
    GameObject& ad = Widget(engine, "FullScreenAd", root, {0, 0}, {1, 1}, {0, 0}, {0, 0});
    ad.AddComponent<Image>().color = Color(0.02f, 0.02f, 0.03f, 0.96f);
    overlay.adTitle = Ref<Text>(&Label(engine, "Title", ad, {0, 160}, {1400, 120}, 72, ""));
    overlay.adUnit = Ref<Text>(&Label(engine, "Unit", ad, {0, 40}, {1400, 60}, 32, ""));
    overlay.adCountdown = Ref<Text>(&Label(engine, "Countdown", ad, {0, -80}, {1400, 80}, 48, ""));
    GameObject& close = Widget(engine, "Close", ad, {1, 1}, {1, 1}, {-190, -80}, {320, 100});
    close.AddComponent<Image>().color = Color(0.85f, 0.85f, 0.88f, 1);
    Button& button = close.AddComponent<Button>();
    // The listener holds a plain reference to the component. That works because the button lives
    // below the root that owns the component, so the two belong to the same object tree.
    button.AddListener([&overlay] { overlay.CloseAd(); });
    overlay.closeButton = Ref<Button>(&button);
    Text& closeText = Label(engine, "Label", close, {0, 0}, {300, 90}, 36, "Close");
    closeText.color = Color(0.05f, 0.05f, 0.05f, 1);
    overlay.closeLabel = Ref<Text>(&closeText);
    overlay.fullScreen = Ref<GameObject>(&ad);
    ad.SetActive(false);

    // The banner strip along the bottom edge.
    GameObject& strip = Widget(engine, "Banner", root, {0, 0}, {1, 0}, {0, 60}, {0, 120});
    strip.AddComponent<Image>().color = Color(0.95f, 0.78f, 0.2f, 1);
    Text& stripText = Label(engine, "Text", strip, {0, 0}, {1600, 100}, 36, "");
    stripText.color = Color(0.1f, 0.08f, 0.02f, 1);
    overlay.banner = Ref<GameObject>(&strip);
    overlay.bannerText = Ref<Text>(&stripText);
    strip.SetActive(false);

    BuildNativeView(engine, root, overlay);

    // The toast: a short line above the banner.
    GameObject& toast = Widget(engine, "Toast", root, {0.5f, 0}, {0.5f, 0}, {0, 230}, {1000, 90});
    toast.AddComponent<Image>().color = Color(0.15f, 0.15f, 0.15f, 0.9f);
    overlay.toastText = Ref<Text>(&Label(engine, "Text", toast, {0, 0}, {960, 80}, 34, ""));
    overlay.toast = Ref<GameObject>(&toast);
    toast.SetActive(false);
    return panel;
}

// Only asks the sandbox to close its ad and touches no widget. The view goes away when LateUpdate
// next finds that Shown() is empty.
void AdsOverlay::CloseAd() {
    if (AdSandbox* sb = engine().GetSystem<AdSandbox>()) sb->CloseShown();
}

// Each reference is tested before use, so a missing widget or system skips its own part and the
// rest still updates.
void AdsOverlay::LateUpdate() {
    if (AdsManager* m = manager.get()) {
        if (AlphaGroup* g = noAdsGroup.get()) g->alpha = m->popUpNoAdsAlpha;
        if (GameObject* f = noAdsFrame.get())
            f->transform().SetLocalScale(Vec3(m->popUpNoAdsScale));
    }
    AdSandbox* sb = engine().GetSystem<AdSandbox>();
    // A missing sandbox reads as no ad on show, which also hides the full-screen view.
    std::optional<ShownAd> shown = sb ? sb->Shown() : std::nullopt;
    if (GameObject* fs = fullScreen.get()) {
        // SetActive is called on a change only, not on each frame. The banner and the toast below
        // follow the same pattern.
        if (fs->activeSelf() != shown.has_value()) fs->SetActive(shown.has_value());
    }
    if (shown) {
        double elapsed = sb->Now() - shown->startedAt;
        // Held at zero once the time is up. With 5 seconds to watch and 1.2 elapsed, 3.8 are left
        // and the rounding up below shows 4, so the text reaches 0 only when the wait is really
        // over.
        double left = std::max(0.0, shown->watchSeconds - elapsed);
        bool rewarded = shown->kind == "rewarded";
        // A kind other than "rewarded" and "appOpen" is shown as an interstitial.
        std::string kind = rewarded                   ? "Rewarded video"
                           : shown->kind == "appOpen" ? "App-open ad"
                                                      : "Interstitial";
        if (Text* t = adTitle.get())
            t->text = kind + " from " + (shown->network == "max" ? "MAX" : "AdMob");
        if (Text* t = adUnit.get()) t->text = "Ad unit " + MaskId(shown->unit) + " (sandbox)";
        if (Text* t = adCountdown.get()) {
            // Tested before the kind, so a rewarded ad that does not close by itself shows this
            // line and no countdown.
            if (!shown->closesByItself)
                t->text = "This ad does not close by itself";
            else if (rewarded)
                t->text = left > 0 ? "Reward in " + std::to_string(int(std::ceil(left))) + " s"
                                   : "Reward earned";
            else
                t->text = "Closes in " + std::to_string(int(std::ceil(left))) + " s";
        }
        // "Skip" warns that the reward is not earned yet: a rewarded ad with 3 seconds left says
        // "Skip", and at 0 it says "Close". Other kinds say "Close" throughout.
        if (Text* t = closeLabel.get())
            t->text = rewarded && left > 0 && shown->closesByItself ? "Skip" : "Close";
    }
    // The banner strip: whichever network's banner is shown and loaded.
    std::string bannerUnit = sb ? sb->max().VisibleBanner() : std::string();
    std::string bannerLine;
    if (!bannerUnit.empty()) bannerLine = "Banner from MAX - " + MaskId(bannerUnit) + " (sandbox)";
    AdsControl* control = AdsControl::Instance.get();
    // Runs after the MAX line is set and overwrites it, so the strip names the AdMob banner when
    // both networks have one visible.
    if (AdmobBanner* ab = control ? control->AdmobBannerOrNull() : nullptr; ab && ab->Visible())
        bannerLine = std::string("Banner from AdMob") +
                     (ab->_bannerView->collapsible() ? " (collapsible)" : "") + " - " +
                     MaskId(ab->_adUnitId) + " (sandbox)";
    if (GameObject* b = banner.get()) {
        // A full-screen ad hides the strip even while a banner is loaded, and the strip returns
        // once that ad is gone.
        bool on = !bannerLine.empty() && !shown;
        if (b->activeSelf() != on) b->SetActive(on);
        if (on && bannerText) bannerText->text = bannerLine;
    }
    UpdateNativeView(control, shown.has_value());
    const ToastState* t = CurrentToast(engine());
    if (GameObject* o = toast.get()) {
        if (o->activeSelf() != (t != nullptr)) o->SetActive(t != nullptr);
        if (t && toastText) toastText->text = t->text;
    }
}

// The order of the tests matters. Taking the card down comes before the timer, so it disappears on
// the first frame it is unwanted, while asking for an ad is held to one try per
// nativeCheckSeconds. Without a view or a native manager nothing changes.
void AdsOverlay::UpdateNativeView(AdsControl* control, bool fullScreenShown) {
    NativeUI* ui = nativeView.get();
    NativeAdmobManager* m = control ? control->NativeAdmobManagerOrNull() : nullptr;
    if (!ui || !m) return;
    bool wanted = NativeScene(engine().scenes().ActiveSceneName()) && !fullScreenShown;
    if (!wanted) {
        if (ui->Shown()) ui->Deactive();
        return;
    }
    if (ui->Shown()) return;
    // Unscaled time keeps the checks going when the game's time scale is zero. A check at 10.0
    // with the default 0.5 sets the next one to 10.5, and the initial 0 lets the first wanted
    // frame ask at once.
    double now = engine().time().unscaledTime;
    if (now < nextNativeCheck_) return;
    nextNativeCheck_ = now + nativeCheckSeconds;
    // The manager's ad is handed to the view only after CheckNative has said yes; otherwise the
    // next try waits for the timer.
    if (m->CheckNative()) ui->Init(m->nativeAd);
}

void AdsOverlay::DescribeActions(ActionList& a) const {
    a.Add("CloseAd", &AdsOverlay::CloseAd);
}

}  // namespace sl
