#include "offers/gift_ctrl.h"

#include <algorithm>

#include "car/car_record.h"
#include "car/stock_car_properties.h"
#include "offers/offers_content.h"
#include "platform/core/engine.h"
#include "platform/core/format.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/store/preference_store.h"
#include "platform/tween/tween_engine.h"
#include "platform/ui/alpha_group.h"
#include "platform/ui/animator.h"
#include "platform/ui/graphic.h"
#include "platform/ui/rect_transform.h"
#include "state/the_manager.h"

namespace sl {

bool GrantCar(PreferenceStore& store, const StockCarData& car) {
    if (store.getInt(car.carID) == 1) return false;
    store.setInt(car.carID, 1);
    store.setInt("RimID" + car.stockRimID, 1);
    WriteFirstCarRecord(store, car);
    return true;
}

namespace {

TweenEngine& Tweens(Engine& e) {
    return TweenEngine::Of(e);
}

RectTransform* Rect(const Ref<GameObject>& o) {
    GameObject* g = o.get();
    return g ? g->GetComponent<RectTransform>() : nullptr;
}

void SetAlpha(const Ref<GameObject>& o, float a) {
    GameObject* g = o.get();
    if (!g) return;
    if (AlphaGroup* group = g->GetComponent<AlphaGroup>())
        group->alpha = a;
    else if (Graphic* gr = g->GetComponent<Graphic>())
        gr->color.a = a;
}

void PlayState(const Ref<Animator>& a, const char* state) {
    if (Animator* anim = a.get())
        if (anim->HasState(state)) anim->Play(state);
}

// The first car of the gift's list the player does not own; the first one when all are owned.
std::string ChooseCar(PreferenceStore& store, const GiftContent& gift) {
    for (const std::string& id : gift.cars)
        if (store.getInt(id) != 1) return id;
    return gift.cars.empty() ? std::string() : gift.cars.front();
}

}  // namespace

float GiftCtrl::TargetOf(int32_t gift) const {
    const auto& gifts = OffersContentOf(engine()).gifts;
    if (gift < 1 || gift > int32_t(gifts.size())) return 0;
    return gifts[size_t(gift - 1)].km;
}

void GiftCtrl::StartGift() {
    PreferenceStore& store = engine().prefs();
    if (store.hasKey("Gift")) {
        numOfGift = store.getInt("Gift");
    } else {
        numOfGift = 1;
        store.setInt("Gift", 1);
    }
    if (numOfGift > kGiftCount || numOfGift < 1) {
        // Every gift is taken (a value below 1 is no gift of the game either).
        Show(view, false);
        return;
    }
    OpenGift();
}

void GiftCtrl::OpenGift() {
    Show(view, true);
    if (RectTransform* r = Rect(barParent)) r->SetAnchoredPosition({0, -162.5f});
    kmTarget = TargetOf(numOfGift);
    isOpenGift = false;
    kmDrive = engine().prefs().getFloat("DriveKM");
    // The reward cars, chosen now from what the player owns.
    const auto& gifts = OffersContentOf(engine()).gifts;
    for (int i = 0; i < kGiftCount && i < int(gifts.size()); ++i) {
        idCarRw[size_t(i)] = ChooseCar(engine().prefs(), gifts[size_t(i)]);
        auto car = TheManager::StockCar(idCarRw[size_t(i)]);
        if (Text* t = carNameLabels[size_t(i)].get())
            t->text = car ? car->nameCar : idCarRw[size_t(i)];
        // The icon wears the car's own colour.
        if (GameObject* icon = carIcons[size_t(i)].get(); icon && car)
            for (Image* img : icon->GetComponentsInChildren<Image>(true))
                if (img->gameObject().name() == "Body" || img->gameObject().name() == "Cabin")
                    img->color = Color(car->stockColor.r, car->stockColor.g, car->stockColor.b, 1);
    }
    UpdateBar();
}

void GiftCtrl::Update() {
    if (numOfGift < 1 || numOfGift > kGiftCount) return;
    UpdateBar();
}

void GiftCtrl::UpdateBar() {
    kmCurrent = kmDrive + (visitKm ? visitKm() : 0);
    if (Text* t = currentKmLabel.get()) t->text = FormatNumber(kmCurrent, "00.00");
    if (Text* t = targetKmLabel.get()) t->text = FormatNumber(kmTarget, "00.0");
    if (Image* f = barFill.get()) f->SetFillAmount(kmTarget > 0 ? kmCurrent / kmTarget : 1);
    RectTransform* b = Rect(bar);
    RectTransform* s = Rect(startMarker);
    RectTransform* e = Rect(endMarker);
    if (kmCurrent <= kmTarget && b && s && e && kmTarget > 0) {
        x = e->anchoredPosition().x - s->anchoredPosition().x;
        x1 = x / kmTarget;
        x2 = x1 * kmCurrent;
        b->SetAnchoredPosition({s->anchoredPosition().x + x2, b->anchoredPosition().y});
    }
    // A full bar pops the box only when it may be opened: the gift that fills during a
    // challenge (or under another panel) waits for it to end.
    if (kmCurrent >= kmTarget && !isOpenGift && !(blocked && blocked())) {
        isOpenGift = true;
        PlayState(barAnim, "Open");
        if (b && e) b->SetAnchoredPosition({e->anchoredPosition().x, b->anchoredPosition().y});
    }
}

bool GiftCtrl::TakeReady() const {
    return panelOpen_ && !closing_ && takeShown_;
}

void GiftCtrl::OpenBox() {
    // One box at a time: a second press while the panel is up (or closing) changes nothing.
    if (!isOpenGift || panelOpen_ || closing_) return;
    if (numOfGift < 1 || numOfGift > kGiftCount) return;
    if (blocked && blocked()) return;
    panelOpen_ = true;
    takeShown_ = false;
    isUnlock = false;
    PlayState(barAnim, "OpenBox");
    Time& t = engine().time();
    scaleBefore_ = t.timeScale;
    t.timeScale = kSlowMotion;
    ourScale_ = kSlowMotion;
    Show(rewardPanel, true);
    Show(backdrop, true);
    Show(takeButton, false);
    numOfCarRw = numOfGift;
    for (int i = 0; i < kGiftCount; ++i) Show(carIcons[size_t(i)], i == numOfCarRw - 1);
    SetAlpha(picture, 0);
    SetAlpha(laterButton, 0);
    const float d = kSlide * t.timeScale;
    if (GameObject* p = picture.get()) {
        Tweens(engine()).Cancel(*p);
        if (RectTransform* r = p->GetComponent<RectTransform>()) r->SetAnchoredX(kOffX);
        Tweens(engine()).Alpha(*p, 1, d).SetDelay(d);
        Ref<GiftCtrl> self = *this;
        Tweens(engine())
            .AnchoredX(*p, kPictureX, d)
            .SetDelay(d)
            .SetEase(Ease::InOutBack)
            .OnComplete([self] {
                if (GiftCtrl* g = self.get()) g->ShowTakeButton();
            });
    }
    if (GameObject* l = laterButton.get()) {
        Tweens(engine()).Cancel(*l);
        Tweens(engine()).Alpha(*l, 1, d).SetDelay(d);
    }
}

void GiftCtrl::ShowTakeButton() {
    if (!panelOpen_ || closing_) return;
    GameObject* b = takeButton.get();
    if (!b) return;
    b->SetActive(true);
    takeShown_ = true;
    Tweens(engine()).Cancel(*b);
    if (RectTransform* r = b->GetComponent<RectTransform>()) r->SetAnchoredX(-kOffX);
    SetAlpha(takeButton, 0);
    const float d = kSlide * engine().time().timeScale;
    Tweens(engine()).Alpha(*b, 1, d);
    Tweens(engine()).AnchoredX(*b, 0, d).SetEase(Ease::InOutBack);
}

void GiftCtrl::Unlock() {
    if (!TakeReady()) return;
    Close(true);
}

void GiftCtrl::Later() {
    if (!panelOpen_ || closing_) return;
    Close(false);
}

void GiftCtrl::Close(bool take) {
    closing_ = true;
    isUnlock = take;
    if (take) {
        // The car is the player's the moment it is taken, and the gift is counted with it: a
        // run that ends on the way to the garage loses neither, and neither happens twice.
        const std::string id = idCarRw[size_t(numOfCarRw - 1)];
        if (auto car = TheManager::StockCar(id)) {
            if (!GrantCar(engine().prefs(), *car))
                Log::Info("gift: the car \"" + id + "\" was already owned");
        }
        engine().prefs().setInt("Gift", numOfGift + 1);
    }
    PlayState(rewardAnim, "Close");
    const float d = kSlide * engine().time().timeScale;
    for (const Ref<GameObject>* o : {&picture, &takeButton, &laterButton})
        if (GameObject* g = o->get()) {
            Tweens(engine()).Cancel(*g);
            Tweens(engine()).Alpha(*g, 0, d);
        }
    if (GameObject* p = picture.get())
        Tweens(engine()).AnchoredX(*p, -kOffX, d).SetEase(Ease::InOutBack);
    if (GameObject* b = takeButton.get(); b && b->activeSelf())
        Tweens(engine()).AnchoredX(*b, kOffX, d).SetEase(Ease::InOutBack);
    StartSequence(FinishLater(kFinish * engine().time().timeScale));
}

Sequence GiftCtrl::FinishLater(float seconds) {
    co_await WaitScaled{seconds};
    Finish();
}

void GiftCtrl::Finish() {
    Show(rewardPanel, false);
    Show(backdrop, false);
    panelOpen_ = closing_ = takeShown_ = false;
    // The slow motion is handed back only while it is still the panel's.
    Time& t = engine().time();
    if (ourScale_ >= 0 && t.timeScale == ourScale_)
        t.timeScale = scaleBefore_ > 0 ? scaleBefore_ : 1;
    ourScale_ = -1;
    if (isUnlock) {
        const std::string id = idCarRw[size_t(numOfCarRw - 1)];
        numOfGift = engine().prefs().getInt("Gift");
        isOpenGift = false;
        // The way back clears the hand-over of a plain return on its way out; the taken car is
        // handed over when this scene goes, after that, and shown by the garage's start.
        handOver_ = id;
        if (goToGarage) goToGarage();
        TheManager::idCarRw = id;
        TheManager::isShowCarRw = true;
        if (numOfGift > kGiftCount) {
            Show(view, false);
        } else {
            // The next gift counts from the same start of the visit: the stored total now
            // holds this visit's distance too, so it is not read again.
            kmTarget = TargetOf(numOfGift);
            UpdateBar();
        }
    } else {
        PlayState(barAnim, "CloseBox");
    }
}

void GiftCtrl::OnDestroy() {
    if (handOver_.empty()) return;
    TheManager::idCarRw = handOver_;
    TheManager::isShowCarRw = true;
}

void GiftCtrl::DescribeActions(ActionList& a) const {
    a.Add("OpenGift", &GiftCtrl::OpenGift);
    a.Add("OpenBox", &GiftCtrl::OpenBox);
    a.Add("Unlock", &GiftCtrl::Unlock);
    a.Add("Later", &GiftCtrl::Later);
}

void GiftCtrl::VisitFields(FieldVisitor& v) const {
    v("numOfGift", numOfGift);
    v("kmTarget", kmTarget);
    v("kmDrive", kmDrive);
    v("kmCurrent", kmCurrent);
    v("isOpenGift", isOpenGift);
    v("isUnlock", isUnlock);
    v("numOfCarRw", numOfCarRw);
    const bool panel = panelOpen_;
    v("panelOpen", panel);
}

}  // namespace sl
