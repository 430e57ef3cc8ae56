// The free-roam controller's part of the car offer: when to ask, and the way to the garage.
#include "car/stock_car_properties.h"
#include "freeroam/freeroam_offers.h"
#include "freeroam/game_play_manager.h"
#include "freeroam/menu_controller.h"
#include "offers/car_offer.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/render/camera.h"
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
    SuggestCarCtrl* popup = suggestCarCtrl.get();
    if (!popup || !popup->Visible()) return false;
    if (yes) popup->BuyNow();
    if (no || back) popup->No();
    return true;
}

bool MenuController::OfferBlocked() const {
    return paused || leaving || TheManager::driveMode != DriveMode::free;
}

namespace {
// The preview stands far above the city, where nothing else is in the camera's short view.
const Vec3 kPreviewSpot{0, 600, 0};
}  // namespace

void InstallFreeroamOffers(Engine& engine, GameObject& canvas, MenuController& mc,
                           GamePlayManager& gpm) {
    GameObject& spot = engine.CreateObject("CarSuggestTrans");
    spot.transform().SetPosition(kPreviewSpot);
    spot.transform().SetRotation(AngleAxis(200, kVecUp));
    gpm.carSuggestTrans = spot;

    GameObject& pivot = engine.CreateObject("SuggestCamPivot");
    pivot.transform().SetPosition(kPreviewSpot + Vec3(0, 0.6f, 0));
    GameObject& camObj = engine.CreateObject("SuggestCam", &pivot);
    camObj.transform().SetLocalPosition({0, 1.1f, -6.2f});
    camObj.transform().SetLocalEulerAngles({8, 0, 0});
    Camera& cam = camObj.AddComponent<Camera>();
    cam.depth = 5;  // over the main camera, inside the popup's picture
    cam.fieldOfView = 40;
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
}

}  // namespace sl
