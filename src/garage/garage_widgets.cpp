/*
 * Drives the garage's panels: sliding button groups, the dashboard, the camera orbit, the stance
 * and rim-size sliders, the item lists and the small buttons. Input is turned into a value or an
 * index, often through the garage rules, and choices are passed on to MainGarageManager through a
 * Ref that is checked first. Panels that slide out are switched off only after the movement, so
 * opening one again has to cancel what its closing left pending.
 */
#include "garage/garage_widgets.h"

#include <algorithm>
#include <cmath>

#include "ads/ads_manager.h"
#include "car/car_paint.h"
#include "garage/garage_internal.h"
#include "garage/garage_rules.h"
#include "garage/main_garage_manager.h"
#include "platform/core/engine.h"
#include "platform/core/format.h"
#include "platform/physics/wheel_collider.h"
#include "platform/store/preference_store.h"
#include "platform/ui/alpha_group.h"
#include "platform/ui/animator.h"
#include "platform/ui/controls.h"
#include "platform/ui/rect_transform.h"
#include "state/the_manager.h"
#include "vehicle/vehicle_controller.h"

namespace sl {

using garage::Tweens;

// ---- button groups ----

void ItemUpgrade::MoveUp(int i) {
    // A slide still running from MoveDown would pull the item the other way, so it is dropped
    // first.
    Tweens().Cancel(gameObject());
    Tweens()
        .MoveLocalY(gameObject(), 0, AnimUpgradeCtrl::kMoveSeconds)
        .SetDelay(float(i) * AnimUpgradeCtrl::kStagger)
        .SetEase(Ease::InOutCubic);
}

// The index is ignored: the items leave together, which lets Close wait a single kMoveSeconds
// before switching the group off.
void ItemUpgrade::MoveDown(int) {
    Tweens().Cancel(gameObject());
    Tweens()
        .MoveLocalY(gameObject(), -AnimUpgradeCtrl::kOffset, AnimUpgradeCtrl::kMoveSeconds)
        .SetEase(Ease::InOutCubic);
}

// Has to run before Open, which moves only the items collected here, and again when the children
// change. Child order sets the order of the stagger.
void AnimUpgradeCtrl::CollectItems() {
    item.clear();
    for (Transform* child : transform().Children()) {
        ItemUpgrade* it = child->gameObject().GetComponent<ItemUpgrade>();
        if (!it) it = &child->gameObject().AddComponent<ItemUpgrade>();
        item.push_back(*it);
    }
}

void AnimUpgradeCtrl::Open() {
    // A Desable still pending from Close would hide the group just after it opened.
    desable_.Cancel();
    gameObject().SetActive(true);
    SetTakesTouches(true);
    for (int i = 0; i < int(item.size()); ++i)
        if (ItemUpgrade* it = item[size_t(i)].get()) {
            Transform& t = it->transform();
            const Vec3 p = t.LocalPosition();
            // Items at rest are dropped by kOffset so they have a way to rise, while items already
            // down stay put. The 1 allows for rounding: with an offset of 200, an item at -199.5
            // counts as down.
            t.SetLocalPosition({p.x, p.y <= -kOffset + 1 ? p.y : p.y - kOffset, p.z});
            it->MoveUp(i);
        }
}

void AnimUpgradeCtrl::Close() {
    for (int i = 0; i < int(item.size()); ++i)
        if (ItemUpgrade* it = item[size_t(i)].get()) it->MoveDown(i);
    // Only one timer may be pending, since Open can cancel only the one held in desable_.
    desable_.Cancel();
    desable_ = Invoke([this] { Desable(); }, kMoveSeconds);
}

void AnimUpgradeCtrl::Desable() {
    gameObject().SetActive(false);
}

void AnimUpgradeCtrl::SetTakesTouches(bool on) {
    AlphaGroup* g = GetComponent<AlphaGroup>();
    if (!g) g = &gameObject().AddComponent<AlphaGroup>();
    g->interactable = on;
    g->blocksRaycasts = on;
}

// ---- dashboard ----

void PerformanceBarsCtrl::Close() {
    // Only starts the clip; the object stays active until Disable runs, which DescribeActions
    // offers by name. The Open methods and Show therefore activate the object before they play.
    if (Animator* a = anim.get())
        if (gameObject().activeInHierarchy()) a->Play("Close");
}
void PerformanceBarsCtrl::OpenMainToUpgrade() {
    gameObject().SetActive(true);
    if (Animator* a = anim.get()) a->Play("MainToUpgrade");
}
void PerformanceBarsCtrl::OpenUpgradeToMain() {
    gameObject().SetActive(true);
    if (Animator* a = anim.get()) a->Play("UpgradeToMain");
}
void PerformanceBarsCtrl::Show() {
    gameObject().SetActive(true);
    if (Animator* a = anim.get()) a->Play("UpgradeToMain");
}
void PerformanceBarsCtrl::Disable() {
    gameObject().SetActive(false);
}
void PerformanceBarsCtrl::DescribeActions(ActionList& a) const {
    a.Add("Disable", &PerformanceBarsCtrl::Disable);
}

// ---- orbit ----

void CameraRotateAroundObject::Drag(Vec2 delta) {
    dragging_ = true;
    // The player's hand takes over from a return to rest that is still fading.
    reset = false;
    yaw_ += delta.x * degreesPerUnit;
    pitch_ = std::clamp(pitch_ - delta.y * degreesPerUnit, minPitch, maxPitch);
    lastDelta_ = delta;
    // The floor of 1 ms keeps the division below finite when a frame reports no time.
    const float dt = std::max(engine().time().unscaledDeltaTime, 1e-3f);
    // The glide after a release starts at the drag's speed, held to a turn a second.
    auto cap = [](float v) { return std::clamp(v, -360.0f, 360.0f); };
    // At 0.2 degrees per unit, a drag of 40 units in 1/60 s is 8 degrees, or 480 a second, and is
    // held to 360. The y sign matches the pitch change above.
    velocity_ = Vec2(cap(delta.x * degreesPerUnit / dt), cap(-delta.y * degreesPerUnit / dt));
}

void CameraRotateAroundObject::EndDrag() {
    dragging_ = false;
}

void CameraRotateAroundObject::Update() {
    const float dt = engine().time().unscaledDeltaTime;
    if (reset) {
        // Back to rest: the drag's angles fade out.
        const float k = std::min(1.0f, dt * 5);
        yaw_ += (0 - yaw_) * k;
        pitch_ += (0 - pitch_) * k;
        velocity_ = Vec2(0, 0);
        // The fade only ever covers a share of what is left, so it is ended by hand once both
        // angles are under 0.05 degrees.
        if (std::fabs(yaw_) < 0.05f && std::fabs(pitch_) < 0.05f) {
            yaw_ = pitch_ = 0;
            reset = false;
        }
    } else if (!dragging_) {
        // The orbit glides on after a release and slows down.
        yaw_ += velocity_.x * dt;
        pitch_ = std::clamp(pitch_ + velocity_.y * dt, minPitch, maxPitch);
        // The exponential makes the slowdown depend on elapsed time and not on the number of
        // frames.
        velocity_ *= std::exp(-inertiaDamping * dt);
    }
    if (GameObject* p = pivot.get()) p->transform().SetLocalEulerAngles({pitch_, yaw_, 0});
}

void CameraRotateAroundObject::VisitFields(FieldVisitor& v) const {
    v("yaw", yaw_);
    v("pitch", pitch_);
    v("reset", reset);
}

// ---- stance ----

namespace {
WheelCollider* FrontLeft() {
    VehicleController* vc = TheManager::vehicleController.get();
    return vc && vc->FrontLeftWheelCollider
               ? vc->FrontLeftWheelCollider->gameObject().GetComponent<WheelCollider>()
               : nullptr;
}
}  // namespace

// Call this before the panel's first Update, which reads the sliders every frame and would
// otherwise push their old positions onto the car. One wheel stands for the whole car here. Values
// outside the range are clamped: a suspension of 0.3 shows at the end stop and is read back as
// 0.22.
void TuningStanceSetter::UpdateSliders() {
    WheelCollider* w = FrontLeft();
    if (!w) return;
    if (Slider* c = camberSlider.get())
        c->SetValueWithoutNotify(SliderFromCamber(w->camber(), camberMultiplier));
    if (Slider* h = heightSlider.get())
        h->SetValueWithoutNotify(SliderFromHeight(w->suspensionDistance()));
}

void TuningStanceSetter::UpdateLabels() {
    SetText(camberLabel, FormatNumber(camberValue, "0.0") + "°");
    SetText(heightLabel, FormatNumber(heightValue * 100, "0") + " cm");
}

// The sliders are polled instead of listened to; if one is missing, its last value is still
// applied.
void TuningStanceSetter::Update() {
    if (!gameObject().activeInHierarchy()) return;
    if (Slider* c = camberSlider.get())
        camberValue = CamberFromSlider(c->value(), camberMultiplier);
    if (Slider* h = heightSlider.get()) heightValue = HeightFromSlider(h->value());
    SetSuspension(camberValue, heightValue);
    UpdateLabels();
}

// ---- rim size ----

void RimSizeParentCtrl::Open() {
    GameObject& g = gameObject();
    RectTransform* r = g.GetComponent<RectTransform>();
    // The rest position is taken once, because on a later call the panel may be in the middle of a
    // slide.
    if (r && !haveRest_) {
        restX_ = r->anchoredPosition().x;
        haveRest_ = true;
    }
    if (!shown_ && r) {
        r->SetAnchoredX(restX_ + 500);
        // The closing slide ends in Disable, so it has to go before the panel slides back in.
        Tweens().Cancel(g);
        Tweens().AnchoredX(g, restX_, 0.3f).SetEase(Ease::InOutBack);
    }
    g.SetActive(true);
    shown_ = true;
    // Tire size "040" is level 3, which puts the slider at 0.5 and the label at 19 INCH.
    countOfRimSize = GetRimSizeLevel(TheManager::currentTireSizeID);
    x = countOfRimSize;
    if (Slider* s = rimSizeSlider.get()) s->SetValueWithoutNotify(float(countOfRimSize) / 6);
    SetText(sizeLabel, std::to_string(16 + countOfRimSize) + " INCH");
}

void RimSizeParentCtrl::Close() {
    // A second Close must not restart the slide. Clearing shown_ at once, not at the slide's end,
    // lets an Open in between slide the panel in again.
    if (!shown_) return;
    shown_ = false;
    Tweens().Cancel(gameObject());
    Tweens()
        .AnchoredX(gameObject(), restX_ + 500, 0.3f)
        .SetEase(Ease::InOutBack)
        .OnComplete([this] { Disable(); });
}

void RimSizeParentCtrl::Disable() {
    gameObject().SetActive(false);
    if (RectTransform* r = GetComponent<RectTransform>()) r->SetAnchoredX(restX_);
}

void RimSizeParentCtrl::PointUpSlider() {
    Slider* s = rimSizeSlider.get();
    if (!s) return;
    // Snapping waits for the release, so the drag itself stays smooth: 0.4 becomes level 2, the
    // slider moves to 0.333 and the label reads 18 INCH.
    x = SnapRimSizeLevel(s->value());
    s->SetValueWithoutNotify(float(x) / 6);
    SetText(sizeLabel, std::to_string(16 + x) + " INCH");
    if (MainGarageManager* m = mgm.get()) m->SetRimSizeShow(x);
}

void RimSizeParentCtrl::VisitFields(FieldVisitor& v) const {
    v("x", x);
    v("countOfRimSize", countOfRimSize);
}

// ---- lists ----

void ListItem::ClickMe() {
    if (ItemListCtrl* l = list.get()) l->SelectItem(id);
}

void ListItem::OpenItem(int i, float fromX) {
    RectTransform* r = GetComponent<RectTransform>();
    if (!r) return;
    Tweens().Cancel(gameObject());
    // A start of 0 means placing the item without a slide, as Frame wants when it only scrolls.
    if (fromX == 0) {
        r->SetAnchoredX(0);
        return;
    }
    r->SetAnchoredX(fromX);
    Tweens().AnchoredX(gameObject(), 0, 0.3f).SetDelay(float(i) * 0.15f).SetEase(Ease::InOutBack);
}

void ListItem::DescribeActions(ActionList& a) const {
    a.Add("ClickMe", &ListItem::ClickMe);
}

// Moves the frame and reports the choice through Chosen. Frame below only moves the frame, so it
// suits a choice that was made elsewhere and must not be reported back.
void ItemListCtrl::SelectItem(int id) {
    if (items.empty()) return;
    index = ClampIndex(id, int(items.size()));
    if (GameObject* f = selectRect.get())
        if (ListItem* it = items[size_t(index)].get()) {
            f->transform().SetParent(&it->transform(), false);
            f->transform().SetLocalPosition({0, 0, 0});
            f->SetActive(true);
        }
    Chosen(index);
}

void ItemListCtrl::Frame(int id) {
    // ShowWindow switches the list on, so a hidden list has to be left alone here.
    if (items.empty() || !gameObject().activeSelf()) return;
    const int before = index;
    index = ClampIndex(id, int(items.size()));
    // Scroll only when the item is not wholly on show.
    RectTransform* c = content.get();
    // Undoes ShowWindow's scroll offset to find the first row on show. With first at 2 and four
    // rows visible, rows 2 to 5 need no scrolling and row 6 does.
    const int first = c ? int(std::lround(c->anchoredPosition().y / kItemStep)) : 0;
    (void)before;
    if (index < first || index >= first + VisibleItems())
        ShowWindow(0);
    else if (GameObject* f = selectRect.get())
        if (ListItem* it = items[size_t(index)].get()) {
            f->transform().SetParent(&it->transform(), false);
            f->transform().SetLocalPosition({0, 0, 0});
            f->SetActive(true);
        }
}

int ItemListCtrl::VisibleItems() const {
    const RectTransform* r = gameObject().GetComponent<RectTransform>();
    const float height = r ? r->rect().height : 0;
    // Counts whole rows only, and at least one, so a list without a measured height still gets a
    // window.
    return std::max(1, int(height / kItemStep));
}

void ItemListCtrl::ShowWindow(float fromX) {
    gameObject().SetActive(true);
    const int count = int(items.size());
    if (count == 0) return;
    index = ClampIndex(index, count);
    if (GameObject* f = selectRect.get())
        if (ListItem* it = items[size_t(index)].get()) {
            f->transform().SetParent(&it->transform(), false);
            f->transform().SetLocalPosition({0, 0, 0});
            f->SetActive(true);
        }
    // A window of as many items as the list shows, the selected one in its middle.
    const int visible = VisibleItems();
    // With 12 items, 4 visible and index 10, the window starts at 8, the last start that fills it.
    // The inner max keeps the bounds in order when the list is shorter than the window.
    const int first = std::clamp(index - visible / 2, 0, std::max(0, count - visible));
    if (RectTransform* c = content.get()) c->SetAnchoredPosition({0, float(first) * kItemStep});
    // Runs one row past the visible count, to cover the row cut off at the lower edge.
    for (int i = 0; i <= visible && first + i < count; ++i)
        if (ListItem* it = items[size_t(first + i)].get()) it->OpenItem(i, fromX);
}

void ItemListCtrl::Hide() {
    gameObject().SetActive(false);
}

void ItemListCtrl::DescribeActions(ActionList& a) const {
    a.Add("Hide", &ItemListCtrl::Hide);
}

void ScrollRimsCtrl::Open() {
    // Locks are set before the rows slide in. A rim shows no lock if it is on the car or its
    // "RimID" preference is 1; entries whose item is gone are skipped.
    for (ListItem* it : [this] {
             std::vector<ListItem*> v;
             for (auto& r : items)
                 if (r.get()) v.push_back(r.get());
             return v;
         }())
        Show(it->lockObj, it->itemID != TheManager::currentRimID &&
                              engine().prefs().getInt("RimID" + it->itemID) != 1);
    ShowWindow(1000);
}

void ScrollRimsCtrl::Chosen(int id) {
    if (MainGarageManager* m = mgm.get()) m->SelectRims(id);
}

void VinylListCtrl::Open() {
    // The family has to match as well, since the same id can occur in more than one family.
    const bool ours = TheManager::currentVinylType == family;
    for (auto& r : items)
        if (ListItem* it = r.get())
            Show(it->lockObj, !(ours && it->itemID == TheManager::currentVinylID));
    ShowWindow(-1000);
}

void VinylListCtrl::Chosen(int id) {
    if (MainGarageManager* m = mgm.get()) m->SelectVinyl(id);
}

// ---- arrows and presets ----

void PartSelector::OnClick() {
    MainGarageManager* m = mgm.get();
    if (!m) return;
    if (arrayUp)
        m->SelectorUp();
    else if (arrayDown)
        m->SelectorDown();
}

void PartSelector::DescribeActions(ActionList& a) const {
    a.Add("OnClick", &PartSelector::OnClick);
}

void MetallicButton::OnClick() {
    // The values are copied and the manager is held by Ref because the callback may run after an
    // ad, when this button may no longer exist.
    Ref<MainGarageManager> m = mgm;
    const Color c = metallicColor;
    const float k = metallic;
    const int32_t mult = priceMultiplier;
    ShowInterstialOrRun(AdsManager::PositionAds::menu_openVisual, [m, c, k, mult] {
        if (MainGarageManager* g = m.get()) g->ChooseMetalPreset(c, k, mult);
    });
}

void MetallicButton::DescribeActions(ActionList& a) const {
    a.Add("OnClick", &MetallicButton::OnClick);
}

void QuestionMarkButton::OnClick() {
    GameObject* q = questionParent.get();
    if (!q) return;
    q->SetActive(true);
    // Without an alpha group the panel simply appears; with one, each click starts the fade again
    // from 0.
    if (AlphaGroup* g = q->GetComponent<AlphaGroup>()) {
        g->alpha = 0;
        TweenEngine::Of(engine()).Alpha(*g, 1, 0.25f);
    }
    if (Text* t = questionLabel.get()) t->text = explanation;
}

void QuestionMarkButton::DescribeActions(ActionList& a) const {
    a.Add("OnClick", &QuestionMarkButton::OnClick);
}

}  // namespace sl
