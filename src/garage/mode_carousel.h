#pragma once
// The two carousels of the garage: the challenge-mode cards of the drive menu, which page by
// themselves and snap to the nearest card when let go, and a general paged view with page
// indicators, swipes, previous and next buttons and direct choice of a page.
#include <vector>

#include "platform/core/component.h"
#include "platform/core/object.h"
#include "platform/ui/pointer.h"

namespace sl {

class Image;
class RectTransform;
class MainGarageManager;

class ScrollModeCtrl : public Component, public PointerHandler {
  public:
    static constexpr float kAutoPageWait = 3.0f;  // scaled seconds
    Ref<MainGarageManager> mgm;
    Ref<RectTransform> contentRect;
    float originX = 0;  // the row's rest position for the middle card
    std::vector<Ref<Image>> barImage;
    bool isTouch = false;
    int point = 0;

    void StartMove();
    void EndMove();
    void DriftMode();
    void TimerMode();
    void ParkourMode();
    void ChangeBar(int index);

    uint32_t HandledPointerEvents() const override { return kDragEvents | kScroll; }
    void OnBeginDrag(const PointerData&) override { StartMove(); }
    // The wheel steps one card.
    void OnScroll(const PointerData&, float notches) override;
    void OnDrag(const PointerData& e) override;
    void OnEndDrag(const PointerData&) override { EndMove(); }

    void OnEnable() override;
    void DescribeActions(ActionList& a) const override;
    void VisitFields(FieldVisitor& v) const override;

  private:
    Sequence AutoPage();
    void SlideTo(int card, float seconds);
    SequenceHandle co_;
};

class CustomScollView : public Component, public PointerHandler {
  public:
    std::vector<Ref<RectTransform>> objChil;
    Ref<RectTransform> rectContent;
    int index = 0;
    float screenWidth = 420;
    float startPos = 0;
    bool isTweening = false, isDrag = false;
    bool scrollEnabled = true;
    std::vector<Ref<Image>> imgPaper;
    Color currentPaper{1, 1, 1, 1}, otherPaper{0.45f, 0.45f, 0.5f, 1};

    void Previous();
    void Next();
    void ChangeToggle(int i);
    void ChangeInstant(int i);
    void ChangePaper(int i);
    int GetindexParent(const GameObject& obj) const;
    float TargetX(int i) const;

    uint32_t HandledPointerEvents() const override { return kDragEvents | kScroll; }
    void OnBeginDrag(const PointerData& e) override;
    // The wheel pages: up the previous page, down the next.
    void OnScroll(const PointerData&, float notches) override {
        if (notches > 0)
            Previous();
        else
            Next();
    }
    void OnDrag(const PointerData& e) override;
    void OnEndDrag(const PointerData& e) override;
    void Start() override { ChangeInstant(2); }
    void DescribeActions(ActionList& a) const override;
    void VisitFields(FieldVisitor& v) const override;

  private:
    void TweenTo(int i, bool directChoice);
};

}  // namespace sl
