// The free-roam controller's part of the car offer: when to ask, and the way to the garage.
#include "car/car_paint.h"
#include "car/stock_car_properties.h"
#include "freeroam/auto_driver.h"
#include "freeroam/challenge_link.h"
#include "freeroam/freeroam_offers.h"
#include "freeroam/game_play_manager.h"
#include "freeroam/menu_controller.h"
#include "offers/car_offer.h"
#include "offers/gift_ctrl.h"
#include "offers/offers_content.h"
#include "offers/shop_manager.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/input/controls.h"
#include "platform/render/camera.h"
#include "platform/store/preference_store.h"
#include "platform/ui/animator.h"
#include "platform/ui/layout.h"
#include "platform/ui/rect_transform.h"
#include "state/the_manager.h"

namespace sl {

void MenuController::CallSuggestCar() {
    GamePlayManager* g = gpm.get();
    SuggestCarCtrl* popup = suggestCarCtrl.get();
    if (g && !OfferBlocked() && g->CheckSuggestCar()) {
        if (popup && !popup->Shown()) {
            if (!g->listCar.empty())
                popup->SetOffer(g->listCar.back()->nameCar, g->listCar.back()->price);
            popup->Open();
        }
        g->isFirstSuggest = true;
    } else if (popup && popup->Shown()) {
        // Withdrawn, not merely hidden: the slow motion, the preview camera and the preview
        // car go with it.
        popup->Withdraw();
    }
}

bool MenuController::ReadOfferKeys(bool yes, bool no, bool back) {
    // The shop reads its own keys while it is open.
    if (ShopHoldsKeys()) return true;
    // Under the pause panel the keys are the pause panel's (a panel behind it waits).
    if (paused) return false;
    if (GiftCtrl* g = giftCtrl.get(); g && g->PanelOpen()) {
        if (yes) g->Unlock();
        if (no || back) g->Later();
        return true;
    }
    SuggestCarCtrl* popup = suggestCarCtrl.get();
    if (!popup || !popup->Visible()) return false;
    if (yes) popup->BuyNow();
    if (no || back) popup->No();
    return true;
}

bool MenuController::OfferBlocked() const {
    if (paused || leaving || TheManager::driveMode != DriveMode::free || ShopHoldsKeys())
        return true;
    // A challenge under way (its start included) keeps the screen to itself.
    if (challenges && challenges->InChallenge()) return true;
    const GiftCtrl* g = giftCtrl.get();
    return g && g->PanelOpen();
}

bool MenuController::PanelHoldsScreen() const {
    if (ShopHoldsKeys()) return true;
    if (const GiftCtrl* g = giftCtrl.get(); g && g->PanelOpen()) return true;
    const SuggestCarCtrl* popup = suggestCarCtrl.get();
    return popup && popup->Visible();
}

namespace {
// The preview stands far above the city, where nothing else is in the camera's short view.
const Vec3 kPreviewSpot{0, 600, 0};
}  // namespace

// ---- the shop and the gift box's keys ----

bool FreeroamOffers::ShopOpen() const {
    const ShopManager* s = shop.get();
    return s && s->gameObject().activeSelf();
}

void FreeroamOffers::OpenShop() {
    MenuController* m = mc.get();
    ShopManager* s = shop.get();
    if (!m || !s || ShopOpen() || m->paused || m->leaving) return;
    // A challenge's offer, run or results keep the screen: the shop would stop its clock.
    if (m->challenges && m->challenges->HoldsScreen()) return;
    if (GiftCtrl* g = gift.get(); g && g->PanelOpen()) return;
    if (SuggestCarCtrl* o = m->suggestCarCtrl.get(); o && o->Shown()) return;
    // The world stands still while the player shops.
    Time& t = engine().time();
    scaleBefore_ = t.timeScale;
    t.timeScale = 0;
    ourScale_ = 0;
    EnableCarSounds(false);
    s->gameObject().SetActive(true);
}

void FreeroamOffers::CloseShop() {
    ShopManager* s = shop.get();
    if (!s || !ShopOpen()) return;
    s->gameObject().SetActive(false);
    Time& t = engine().time();
    if (ourScale_ >= 0 && t.timeScale == ourScale_)
        t.timeScale = scaleBefore_ > 0 ? scaleBefore_ : 1;
    ourScale_ = -1;
    EnableCarSounds(true);
    if (MenuController* m = mc.get()) m->ResetCarInputs();
}

void FreeroamOffers::Update() {
    // Edges of the two controls, read every frame so a press is never remembered.
    const Controls& c = engine().controls();
    const bool giftHeld = c.Held("gift_box"), shopHeld = c.Held("shop");
    const bool giftDown = giftHeld && !giftWas_, shopDown = shopHeld && !shopWas_;
    giftWas_ = giftHeld;
    shopWas_ = shopHeld;
    MenuController* m = mc.get();
    if (!m || m->paused || m->leaving || ShopHoldsKeys()) return;
    if (m->phoneBackGara && m->phoneBackGara->activeSelf()) return;
    if (giftDown)
        if (GiftCtrl* g = gift.get(); g && g->isOpenGift) g->OpenBox();
    if (shopDown) OpenShop();
}

void FreeroamOffers::DescribeActions(ActionList& a) const {
    a.Add("OpenShop", &FreeroamOffers::OpenShop);
    a.Add("CloseShop", &FreeroamOffers::CloseShop);
    a.Add("CallSuggestCar", &FreeroamOffers::CallSuggestCar);
}

void FreeroamOffers::CallSuggestCar() {
    if (MenuController* m = mc.get()) m->CallSuggestCar();
}

void InstallFreeroamOffers(Engine& engine, GameObject& canvas, MenuController& mc,
                           GamePlayManager& gpm) {
    const OffersContent& content = OffersContentOf(engine);
    FreeroamOffers& offers = engine.CreateObject("FreeroamOffers").AddComponent<FreeroamOffers>();
    offers.mc = mc;
    Ref<MenuController> mref = mc;

    // The gift view and its reward panel.
    GameObject& ui = LoadUiLayout(engine, "freeroam_offers", &canvas);
    GiftCtrl& gift = engine.CreateObject("GiftCtrl").AddComponent<GiftCtrl>();
    gift.view = FindWidgetObject(ui, "GiftView");
    gift.barParent = FindWidgetObject(ui, "GiftView/BarParent");
    gift.bar = FindWidgetObject(ui, "GiftView/BarParent/Box");
    gift.startMarker = FindWidgetObject(ui, "GiftView/BarParent/Start");
    gift.endMarker = FindWidgetObject(ui, "GiftView/BarParent/End");
    BindWidget(ui, "GiftView/BarParent/Fill", gift.barFill);
    BindWidget(ui, "GiftView/BarParent/Current", gift.currentKmLabel);
    BindWidget(ui, "GiftView/BarParent/Target", gift.targetKmLabel);
    gift.barAnim = FindWidgetObject(ui, "GiftView/BarParent").GetComponent<Animator>();
    gift.rewardPanel = FindWidgetObject(ui, "GiftReward");
    gift.backdrop = FindWidgetObject(ui, "GiftBackdrop");
    gift.rewardAnim = FindWidgetObject(ui, "GiftReward").GetComponent<Animator>();
    gift.picture = FindWidgetObject(ui, "GiftReward/Picture");
    gift.takeButton = FindWidgetObject(ui, "GiftReward/Take");
    gift.laterButton = FindWidgetObject(ui, "GiftReward/Later");
    for (int i = 0; i < GiftCtrl::kGiftCount; ++i) {
        const std::string icon = "GiftReward/Picture/Car" + std::to_string(i + 1);
        gift.carIcons[size_t(i)] = FindWidgetObject(ui, icon);
        BindWidget(ui, icon + "/Name", gift.carNameLabels[size_t(i)]);
    }
    gift.visitKm = [mref] { return mref ? mref->driveKM() : 0.0f; };
    gift.blocked = [mref] {
        const MenuController* c = mref.get();
        if (!c || c->paused || c->leaving || ShopHoldsKeys()) return true;
        // The gift waits for a challenge's offer, run and results to be over.
        if (c->challenges && c->challenges->HoldsScreen()) return true;
        const SuggestCarCtrl* o = c->suggestCarCtrl.get();
        return o && o->Shown();
    };
    gift.goToGarage = [mref] {
        if (MenuController* c = mref.get()) c->GoBackGaraWithCheckPoint();
    };
    mc.giftCtrl = gift;
    offers.gift = gift;
    gift.StartGift();

    // The diamond shop, over everything else of the HUD.
    GameObject& shopObj = LoadUiLayout(engine, "diamond_shop", &canvas);
    ShopManager& shop = shopObj.AddComponent<ShopManager>();
    BindShop(shopObj, shop, content);
    TheManager::shopManager = shop;
    TheManager::marketParent = shopObj;
    Ref<FreeroamOffers> oref = offers;
    shop.close = [oref] {
        if (FreeroamOffers* o = oref.get()) o->CloseShop();
    };
    offers.shop = shop;
    GameObject& spot = engine.CreateObject("CarSuggestTrans");
    spot.transform().SetPosition(kPreviewSpot);
    spot.transform().SetRotation(AngleAxis(200, kVecUp));
    gpm.carSuggestTrans = spot;

    GameObject& pivot = engine.CreateObject("SuggestCamPivot");
    pivot.transform().SetPosition(kPreviewSpot + Vec3(0, 0.6f, 0));
    GameObject& camObj = engine.CreateObject("SuggestCam", &pivot);
    camObj.transform().SetLocalPosition({0, 1.0f, -5.6f});
    camObj.transform().SetLocalEulerAngles({8, 0, 0});
    Camera& cam = camObj.AddComponent<Camera>();
    cam.depth = 5;  // over the main camera, inside the popup's picture
    cam.fieldOfView = 36;
    cam.nearClipPlane = 0.1f;
    cam.farClipPlane = 40;
    cam.clearFlags = CameraClearFlags::SolidColor;
    cam.backgroundColor = Color(0.16f, 0.18f, 0.24f, 1);
    cam.SetEnabled(false);

    GameObject& popupObj = LoadUiLayout(engine, "car_offer", &canvas);
    // The controller lives beside the panel: its timed steps must run while the panel is hidden.
    SuggestCarCtrl& popup = engine.CreateObject("SuggestCarCtrl").AddComponent<SuggestCarCtrl>();
    popup.popup = popupObj;
    popup.anim = popupObj.GetComponent<Animator>();
    popup.cam = cam;
    popup.camTrs = pivot;
    popup.appearDelay = content.carOffer.appearSeconds;
    popup.slowMotion = content.carOffer.slowMotion;
    popup.turnDegrees = content.carOffer.turnDegreesPerSecond;
    popup.picture = FindWidgetObject(popupObj, "Window/Picture").GetComponent<RectTransform>();
    BindWidget(popupObj, "Window/Top/CarName", popup.carNameLabel);
    BindWidget(popupObj, "Window/Bottom/Price", popup.priceLabel);
    Ref<GamePlayManager> g = gpm;
    Ref<MenuController> m = mc;
    popup.offeredCarID = [g] { return g ? g->IDCarSuggest() : std::string(); };
    popup.destroyCar = [g] {
        if (GamePlayManager* p = g.get()) p->DestroyCar();
    };
    popup.blocked = [m] { return !m || m->OfferBlocked(); };
    popup.withdrawn = [g] {
        // Withdrawn before it was seen: the next challenge's end may offer again.
        if (GamePlayManager* p = g.get()) p->isFirstSuggest = false;
    };
    popup.buy = [m](const std::string& carId) {
        MenuController* c = m.get();
        if (!c || c->leaving) return;
        // The garage start reads these after the way back; GoBackGaraWithCheckPoint clears
        // them for the plain way home, so they are set once it has run.
        c->GoBackGaraWithCheckPoint();
        TheManager::idCarSuggest = carId;
        TheManager::isShowCarSuggest = true;
    };
    mc.suggestCarCtrl = popup;

    // A computer driver for long drives (scenarios reach the gifts' distances with it).
    FreeRoamAutoDriver& driver =
        engine.CreateObject("FreeRoamAutoDriver").AddComponent<FreeRoamAutoDriver>();
    driver.mc = mc;
    if (GameObject* runway = engine.Find("World/Airport/Runway"))
        driver.runwayCentre = runway->transform().Position();

    // The car offer's popup and the shop stay above the gift panel.
    popupObj.transform().SetAsLastSibling();
    shopObj.transform().SetAsLastSibling();
}

}  // namespace sl
