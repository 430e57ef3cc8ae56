/*
 * Selects the cars that may be offered, builds a display-only copy of one, and runs the popup that
 * presents it. Open starts a wait, after which Appear either shows the panel or withdraws the
 * offer. No and BuyNow both go through Close and a second wait to Finish, which has the preview
 * car destroyed, hides the panel and passes a chosen car's id to the buy callback. Withdraw can
 * cut in during either wait or while the panel is up. The flags opening_ and closing_ keep these
 * stages from overlapping.
 */
#include "offers/car_offer.h"

#include <algorithm>

#include "car/car_catalogue.h"
#include "car/car_keepers.h"
#include "car/car_paint.h"
#include "car/stock_car_properties.h"
#include "platform/audio/audio_source.h"
#include "platform/core/engine.h"
#include "platform/core/format.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/resources.h"
#include "platform/physics/collider.h"
#include "platform/physics/rigidbody.h"
#include "platform/render/camera.h"
#include "platform/render/material.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/projector.h"
#include "platform/store/preference_store.h"
#include "platform/ui/animator.h"
#include "platform/ui/canvas.h"
#include "platform/ui/graphic.h"
#include "platform/ui/rect_transform.h"
#include "vehicle/vehicle_camera.h"
#include "vehicle/vehicle_controller.h"

namespace sl {

std::vector<std::shared_ptr<const StockCarData>> OfferCandidates(
    const std::vector<std::shared_ptr<const StockCarData>>& catalogue, const PreferenceStore& prefs,
    int32_t cash, const std::vector<Money>& currencies) {
    std::vector<std::shared_ptr<const StockCarData>> out;
    for (const auto& car : catalogue) {
        // Null entries are dropped here, so the checks below can read the car freely. An empty
        // currency list lets no car through.
        if (!car || std::find(currencies.begin(), currencies.end(), car->money) == currencies.end())
            continue;
        if (prefs.getInt(car->carID) == 1) continue;
        // A price equal to the cash still passes: with 5000 in hand a car at 5000 is offered and
        // one at 5001 is not.
        if (car->price > cash) continue;
        out.push_back(car);
    }
    return out;
}

std::vector<std::shared_ptr<const StockCarData>> CarCatalogue(Engine& engine) {
    // The stock numbers are registered beside each template; reading them builds no car.
    return engine.resources().loadAll<const StockCarData>("CarPrefabs");
}

namespace {

// Rims and tires as the stock car wears them, on the preview's own wheel anchors.
void DressWheels(Engine& e, GameObject& car, const StockCarData& data) {
    // BuildPreviewCar has already disabled this component; only its wheel anchors are read here.
    PartKeeperSimple* pk = car.GetComponent<PartKeeperSimple>();
    if (!pk) return;
    auto rim = e.resources().load<Template>("Wheels/Rims/" + data.stockRimID);
    auto tire =
        e.resources().load<Template>("Wheels/Tires/Standard/" + data.stockTireSizeID + "_Tire");
    // A missing template is only logged, and the other half of the wheel is still fitted.
    if (!rim) Log::Error("car offer: no rim \"Wheels/Rims/" + data.stockRimID + "\"");
    if (!tire)
        Log::Error("car offer: no tire \"Wheels/Tires/Standard/" + data.stockTireSizeID +
                   "_Tire\"");
    const float s = CurrentRimSize(data.stockTireSizeID);
    StockCarProperties* props = car.GetComponent<StockCarProperties>();
    for (int i = 0; i < 4; ++i) {
        GameObject* anchor = pk->wheelPositions[size_t(i)].get();
        if (!anchor) continue;
        // The same model serves all four wheels, so wheels 1 and 3 are turned half round about the
        // up axis.
        const Quat turn = i % 2 == 1 ? AngleAxis(180, kVecUp) : QuatIdentity();
        auto place = [&](const Template& t, float scale) -> GameObject& {
            GameObject& o = e.Instantiate(t, anchor, anchor->transform().Position(),
                                          anchor->transform().Rotation() * turn);
            o.transform().SetLocalPosition({0, 0, 0});
            o.transform().SetLocalRotation(turn);
            // Only y and z take the scale, so a larger rim grows in diameter while its x extent
            // stays as modelled.
            o.transform().SetLocalScale({1, scale, scale});
            return o;
        };
        // The old wheels are destroyed and their slots then overwritten with the new objects, or
        // with null where a template was missing, so no slot goes on naming a destroyed object.
        if (props && props->rimsFirst[size_t(i)].get()) e.Destroy(*props->rimsFirst[size_t(i)]);
        if (props && props->tiresFirst[size_t(i)].get()) e.Destroy(*props->tiresFirst[size_t(i)]);
        GameObject* r = rim ? &place(*rim, s) : nullptr;
        GameObject* t = tire ? &place(*tire, 1) : nullptr;
        if (props) {
            props->rimsFirst[size_t(i)] = r;
            props->tiresFirst[size_t(i)] = t;
        }
    }
}

// The shared paint of the player's car is replaced on the preview by paint of its own in the
// offered car's stock colour: the preview must not repaint the car being driven.
void OwnPaint(Engine& e, GameObject& car, const StockCarData& data) {
    static constexpr const char* kinds[] = {"carpaint_main", "carpaint_hood", "carpaint_roof"};
    std::shared_ptr<Material> own[3];
    for (int k = 0; k < 3; ++k) {
        auto shared = e.resources().load<Material>(std::string("CarMaterials/") + kinds[k]);
        // Cloning keeps the shared material untouched. If it cannot be loaded, a plain Standard
        // material takes its place, so own[k] is never null below.
        own[k] = shared ? shared->Clone() : std::make_shared<Material>("Standard");
        own[k]->name = std::string(kinds[k]) + "_1";
        own[k]->SetColor(data.stockColor);
    }
    for (MeshRenderer* r : car.GetComponentsInChildren<MeshRenderer>(true))
        for (auto& m : r->materials) {
            if (!m) continue;
            for (int k = 0; k < 3; ++k)
                if (m->name.find(kinds[k]) != std::string::npos) {
                    // The name only has to contain the kind, so "carpaint_hood_1" matches index 1
                    // and gets own[1]. Materials that match no kind stay shared with other
                    // objects.
                    m = own[k];
                    break;
                }
        }
}

}  // namespace

GameObject* BuildPreviewCar(Engine& e, const StockCarData& data, GameObject& anchor) {
    auto tmpl = e.resources().load<Template>(CarTemplatePath(data.carID));
    // Only a missing car template gives null; a missing rim, tire or paint still yields a car.
    if (!tmpl) {
        Log::Error("car offer: there is no car template \"" + CarTemplatePath(data.carID) + "\"");
        return nullptr;
    }
    GameObject& car =
        e.Instantiate(*tmpl, &anchor, anchor.transform().Position(), anchor.transform().Rotation());
    car.SetName("SuggestCar");
    // A picture, not a car: nothing on it drives, follows, collides or keeps parts.
    if (VehicleController* vc = car.GetComponent<VehicleController>()) vc->SetEnabled(false);
    for (VehicleCamera* c : car.GetComponentsInChildren<VehicleCamera>(true)) c->SetEnabled(false);
    if (PartKeeperSimple* pk = car.GetComponent<PartKeeperSimple>()) pk->SetEnabled(false);
    if (CarKeeper* k = car.GetComponent<CarKeeper>()) {
        k->SetEnabled(false);
        // The shadow under the preview, a little lower so it never flickers through the floor.
        if (GameObject* shadow = k->shadowProjector.get())
            shadow->transform().SetLocalPosition(shadow->transform().LocalPosition() -
                                                 Vec3(0, 0.1f, 0));
    }
    for (Collider* c : car.GetComponentsInChildren<Collider>(true)) c->SetEnabled(false);
    // With its colliders off, a dynamic body would fall under gravity; a kinematic one stays at
    // the anchor.
    if (Rigidbody* rb = car.GetComponent<Rigidbody>()) rb->SetIsKinematic(true);
    for (AudioSource* s : car.GetComponentsInChildren<AudioSource>(true)) {
        s->Stop();
        s->SetEnabled(false);
    }
    DressWheels(e, car, data);
    OwnPaint(e, car, data);
    return &car;
}

// ---- the popup ----

bool SuggestCarCtrl::Visible() const {
    // During the close animation the panel is still active but no longer counts as visible, so a
    // second press on either button does nothing.
    const GameObject* p = popup.get();
    return p && p->activeSelf() && !closing_;
}

bool SuggestCarCtrl::Shown() const {
    return opening_ || Visible();
}

void SuggestCarCtrl::SetOffer(const std::string& carName, int32_t price) {
    if (Text* t = carNameLabel.get()) t->text = carName;
    if (Text* t = priceLabel.get()) t->text = FormatInt(price, "n0") + " CASH";
}

void SuggestCarCtrl::Open() {
    // Shown() is already false while the popup closes, so closing_ is tested as well; otherwise
    // the pending Finish would take down the newly opened offer.
    if (Shown() || closing_) return;
    isBuy = false;
    opening_ = true;
    appear_ = StartSequence(AppearLater());
}

Sequence SuggestCarCtrl::AppearLater() {
    co_await WaitScaled{appearDelay};
    Appear();
}

void SuggestCarCtrl::Appear() {
    opening_ = false;
    if (blocked && blocked()) {
        // Something took the screen in the meantime (a challenge starting): the offer is
        // withdrawn rather than shown over it.
        Withdraw();
        if (withdrawn) withdrawn();
        return;
    }
    Time& t = engine().time();
    // Both values are kept: scaleBefore_ is what to restore, and ourScale_ is what Close compares
    // with to see whether anyone else has changed the scale.
    scaleBefore_ = t.timeScale;
    t.timeScale = slowMotion;
    ourScale_ = slowMotion;
    if (GameObject* p = popup.get()) p->SetActive(true);
    if (Animator* a = anim.get())
        if (a->HasState("Open")) a->Play("Open");
    if (Camera* c = cam.get()) c->SetEnabled(true);
    FitCameraToPicture();
}

// The preview camera draws into the popup's picture, wherever the layout puts it on screen.
void SuggestCarCtrl::FitCameraToPicture() {
    Camera* c = cam.get();
    RectTransform* r = picture.get();
    if (!c || !r) return;
    Canvas* canvas = r->gameObject().GetComponentInParent<Canvas>();
    // An empty canvas would mean a division by zero below, so the camera keeps its previous
    // rectangle.
    if (!canvas || canvas->size().x <= 0 || canvas->size().y <= 0) return;
    const UiRect b = r->CanvasBounds();
    const Vec2 size = canvas->size();
    // The rectangle is in fractions of the canvas: a picture at (480, 270) sized 960 by 540 on a
    // 1920 by 1080 canvas gives (0.25, 0.25, 0.5, 0.5).
    c->rect = Vec4(b.x / size.x, b.y / size.y, b.width / size.x, b.height / size.y);
}

void SuggestCarCtrl::No() {
    if (!Visible()) return;
    isBuy = false;
    Close();
}

void SuggestCarCtrl::BuyNow() {
    if (!Visible()) return;
    isBuy = true;
    Close();
}

void SuggestCarCtrl::Close() {
    closing_ = true;
    // Slow motion is handed back only while it is still ours: a pause or another panel that
    // set its own scale since keeps it.
    Time& t = engine().time();
    // If the scale went from 1 to 0.2 and is still 0.2, it returns to 1; if a pause has set it to
    // 0, it stays 0. A saved scale of 0 is replaced by 1, so closing does not freeze the world.
    if (ourScale_ >= 0 && t.timeScale == ourScale_)
        t.timeScale = scaleBefore_ > 0 ? scaleBefore_ : 1;
    ourScale_ = -1;
    if (Animator* a = anim.get())
        if (a->HasState("Close")) a->Play("Close");
    // The wait starts after the scale is restored: at scale 1 the 0.55 scaled seconds last 0.55
    // real ones, while at 0.2 they would last 2.75.
    close_ = StartSequence(CloseLater());
}

Sequence SuggestCarCtrl::CloseLater() {
    co_await WaitScaled{kCloseSeconds};
    Finish();
}

void SuggestCarCtrl::Withdraw() {
    // Both waits are stopped so that neither Appear nor Finish runs later for an offer already
    // withdrawn.
    appear_.Stop();
    close_.Stop();
    opening_ = false;
    const bool wasUp = popup.get() && popup->activeSelf();
    if (!wasUp && !closing_) {
        // Never shown: only the preview car has to go.
        if (destroyCar) destroyCar();
        return;
    }
    // This also cancels a purchase chosen with BuyNow whose close animation is still running:
    // Finish will then not call buy.
    isBuy = false;
    // When closing has already begun, Close has dealt with the time scale, so it is left alone.
    if (!closing_) {
        Time& t = engine().time();
        if (ourScale_ >= 0 && t.timeScale == ourScale_)
            t.timeScale = scaleBefore_ > 0 ? scaleBefore_ : 1;
        ourScale_ = -1;
    }
    closing_ = true;
    Finish();
}

void SuggestCarCtrl::Finish() {
    if (Camera* c = cam.get()) c->SetEnabled(false);
    // The id is read before the car goes.
    const std::string id = offeredCarID ? offeredCarID() : std::string();
    if (destroyCar) destroyCar();
    if (GameObject* p = popup.get()) p->SetActive(false);
    closing_ = false;
    // The choice is copied and the popup's state reset before buy runs, because that callback may
    // leave the scene. Nothing is charged or stored here; only the id is passed on.
    const bool bought = isBuy;
    isBuy = false;
    if (bought) {
        if (id.empty()) {
            Log::Error("car offer: the offered car is gone; nothing is shown in the garage");
            return;
        }
        if (buy) buy(id);
    }
}

void SuggestCarCtrl::Update() {
    Camera* c = cam.get();
    GameObject* pivot = camTrs.get();
    // The enabled camera is the sign that the popup is up. Finish is what disables it, so the
    // picture goes on turning through the close animation.
    if (!c || !pivot || !c->enabled()) return;
    FitCameraToPicture();
    // Unscaled time keeps the turn steady in slow motion: at -50 degrees per second a full turn
    // takes 7.2 real seconds, where scaled time at 0.2 would make it 36.
    pivot->transform().Rotate(kVecUp, turnDegrees * engine().time().unscaledDeltaTime,
                              Space::World);
}

void SuggestCarCtrl::DescribeActions(ActionList& a) const {
    a.Add("Open", &SuggestCarCtrl::Open);
    a.Add("No", &SuggestCarCtrl::No);
    a.Add("BuyNow", &SuggestCarCtrl::BuyNow);
}

void SuggestCarCtrl::VisitFields(FieldVisitor& v) const {
    v("isBuy", isBuy);
    // During the close animation both shown and opening read false, although the panel is still
    // active.
    const bool shown = Visible();
    v("shown", shown);
    const bool opening = opening_;
    v("opening", opening);
}

}  // namespace sl
