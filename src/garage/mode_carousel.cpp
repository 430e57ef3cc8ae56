/*
 * Moves two rows of interface content sideways by tweening their anchored x. In the first, point
 * is the current card and the sequence held in co_ advances it; a drag or wheel step stops that
 * sequence and a new one starts afterwards, so the wait begins afresh. In the second, index is the
 * current page, and a running tween sets isTweening and clears scrollEnabled, so paging requests
 * and new drags are ignored until its callback restores both. Target positions come from ModeCardX
 * and SnapModeCard in the first and from the pages' own positions in the second.
 */
#include "garage/mode_carousel.h"

#include <algorithm>
#include <cmath>

#include "garage/garage_internal.h"
#include "garage/garage_rules.h"
#include "garage/main_garage_manager.h"
#include "platform/ui/graphic.h"
#include "platform/ui/rect_transform.h"

namespace sl {

using garage::Tweens;

namespace {
const Color kBarOn{1, 1, 1, 1}, kBarOff{0.45f, 0.45f, 0.5f, 1};
}

// ---- the mode cards ----

void ScrollModeCtrl::ChangeBar(int index) {
    for (int i = 0; i < int(barImage.size()); ++i)
        if (Image* b = barImage[size_t(i)].get()) b->color = i == index ? kBarOn : kBarOff;
}

void ScrollModeCtrl::OnEnable() {
    point = 0;
    // Any earlier sequence is stopped before a new one starts, since two running together would
    // page the cards twice as often.
    co_.Stop();
    co_ = StartSequence(AutoPage());
}

// The previous tween is cancelled first so that two do not pull the same x. The bar follows when
// the slide completes, not when it starts.
void ScrollModeCtrl::SlideTo(int card, float seconds) {
    RectTransform* c = contentRect.get();
    if (!c) return;
    Tweens().Cancel(c->gameObject());
    Tweens()
        .AnchoredX(c->gameObject(), originX + ModeCardX(card), seconds)
        .SetEase(Ease::OutCubic)
        .OnComplete([this, card] { ChangeBar(card); });
}

// Runs until co_ is stopped. Cards go 0, 1, 2 and back to 0, one every 3.5 scaled seconds: 3 of
// waiting and 0.5 for the slide.
Sequence ScrollModeCtrl::AutoPage() {
    while (true) {
        co_await WaitScaled{kAutoPageWait};
        point = point + 1 > 2 ? 0 : point + 1;
        SlideTo(point, 0.5f);
        co_await WaitScaled{0.5f};
    }
}

void ScrollModeCtrl::StartMove() {
    isTouch = true;
    co_.Stop();
    if (RectTransform* c = contentRect.get()) Tweens().Cancel(c->gameObject());
}

// The row stays within 640 of originX on either side. With originX 0, a row at 600 dragged by 100
// stops at 640.
void ScrollModeCtrl::OnDrag(const PointerData& e) {
    if (RectTransform* c = contentRect.get())
        c->SetAnchoredX(
            std::clamp(c->anchoredPosition().x + e.delta.x, originX - 640, originX + 640));
}

void ScrollModeCtrl::EndMove() {
    isTouch = false;
    RectTransform* c = contentRect.get();
    if (!c) return;
    // The snap works on the distance from originX, so the card found does not depend on where the
    // row rests on screen.
    point = SnapModeCard(c->anchoredPosition().x - originX);
    SlideTo(point, 0.2f);
    co_.Stop();
    co_ = StartSequence(AutoPage());
}

void ScrollModeCtrl::OnScroll(const PointerData&, float notches) {
    co_.Stop();
    // The wheel stops at the first and last cards, while AutoPage wraps round.
    point = std::clamp(point + (notches > 0 ? -1 : 1), 0, 2);
    SlideTo(point, 0.2f);
    co_ = StartSequence(AutoPage());
}

void ScrollModeCtrl::DriftMode() {
    if (MainGarageManager* m = mgm.get()) m->DriveButton(DriveMode::drift);
}
void ScrollModeCtrl::TimerMode() {
    if (MainGarageManager* m = mgm.get()) m->DriveButton(DriveMode::timer);
}
void ScrollModeCtrl::ParkourMode() {
    if (MainGarageManager* m = mgm.get()) m->DriveButton(DriveMode::parkour);
}

void ScrollModeCtrl::DescribeActions(ActionList& a) const {
    a.Add("StartMove", &ScrollModeCtrl::StartMove)
        .Add("EndMove", &ScrollModeCtrl::EndMove)
        .Add("DriftMode", &ScrollModeCtrl::DriftMode)
        .Add("TimerMode", &ScrollModeCtrl::TimerMode)
        .Add("ParkourMode", &ScrollModeCtrl::ParkourMode);
}

void ScrollModeCtrl::VisitFields(FieldVisitor& v) const {
    v("point", point);
    v("isTouch", isTouch);
}

// ---- the paged view ----

float CustomScollView::TargetX(int i) const {
    if (objChil.empty()) return 0;
    i = ClampIndex(i, int(objChil.size()));
    const RectTransform* first = objChil.front().get();
    const RectTransform* page = objChil[size_t(i)].get();
    if (!first || !page) return 0;
    // The row moves opposite to the page: with the first page at 0 and this one at 840, the target
    // is -840.
    return first->anchoredPosition().x - page->anchoredPosition().x;
}

void CustomScollView::ChangePaper(int i) {
    for (int k = 0; k < int(imgPaper.size()); ++k)
        if (Image* p = imgPaper[size_t(k)].get()) p->color = k == i ? currentPaper : otherPaper;
}

void CustomScollView::ChangeInstant(int i) {
    // A view with fewer pages than asked for opens on its last page.
    index = ClampIndex(i, int(objChil.size()));
    // Cancelling the tween may leave its completion callback unrun, so the two flags are restored
    // by hand; otherwise paging could stay blocked.
    if (RectTransform* c = rectContent.get()) Tweens().Cancel(c->gameObject());
    isTweening = false;
    scrollEnabled = true;
    ChangePaper(index);
    if (RectTransform* c = rectContent.get()) c->SetAnchoredX(TargetX(index));
}

// Callers set index beforehand; passing the current index slides a dragged row back into place.
// The duration depends on the distance left and on whether the page was chosen directly.
void CustomScollView::TweenTo(int i, bool directChoice) {
    RectTransform* c = rectContent.get();
    if (!c) return;
    Tweens().Cancel(c->gameObject());
    isTweening = true;
    scrollEnabled = false;
    ChangePaper(i);
    const float target = TargetX(i);
    const float seconds = PageTweenSeconds(target - c->anchoredPosition().x, directChoice);
    Tweens().AnchoredX(c->gameObject(), target, seconds).OnComplete([this] {
        isTweening = false;
        scrollEnabled = true;
    });
}

void CustomScollView::Previous() {
    if (isTweening || !scrollEnabled || index <= 0) return;
    TweenTo(--index, false);
}

void CustomScollView::Next() {
    if (isTweening || !scrollEnabled || index + 1 >= int(objChil.size())) return;
    TweenTo(++index, false);
}

void CustomScollView::ChangeToggle(int i) {
    if (isTweening || !scrollEnabled || i == index || i < 0 || i >= int(objChil.size())) return;
    index = i;
    TweenTo(i, true);
}

// An object that is not one of the pages gives 0, the same answer as the first page.
int CustomScollView::GetindexParent(const GameObject& obj) const {
    for (int i = 0; i < int(objChil.size()); ++i)
        if (objChil[size_t(i)].get() && &objChil[size_t(i)]->gameObject() == &obj) return i;
    return 0;
}

void CustomScollView::OnBeginDrag(const PointerData& e) {
    // A drag begun during a tween leaves isDrag false, so its later move and end events are
    // ignored as well.
    if (isTweening || !scrollEnabled) return;
    isDrag = true;
    startPos = e.position.x;
}

void CustomScollView::OnDrag(const PointerData& e) {
    if (!isDrag) return;
    if (RectTransform* c = rectContent.get()) c->SetAnchoredX(c->anchoredPosition().x + e.delta.x);
}

void CustomScollView::OnEndDrag(const PointerData& e) {
    if (!isDrag) return;
    isDrag = false;
    if (isTweening || !scrollEnabled) return;
    const float dx = e.position.x - startPos;
    // A drag must pass a third of the width to turn the page. With the default 420 that is 140, so
    // 140 slides back and 141 turns.
    if (std::fabs(dx) <= screenWidth / 3) {
        TweenTo(index, false);
    } else if (dx > 0) {
        // On the first page Previous would return without moving anything and leave the row where
        // it was dropped, so it is tweened back instead. The last page below is treated alike.
        if (index > 0)
            Previous();
        else
            TweenTo(index, false);
    } else {
        if (index + 1 < int(objChil.size()))
            Next();
        else
            TweenTo(index, false);
    }
}

void CustomScollView::DescribeActions(ActionList& a) const {
    a.Add("Previous", &CustomScollView::Previous).Add("Next", &CustomScollView::Next);
}

void CustomScollView::VisitFields(FieldVisitor& v) const {
    v("index", index);
    v("isTweening", isTweening);
}

}  // namespace sl
