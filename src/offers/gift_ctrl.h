#pragma once
// The distance gift of free roam: a bar fills toward the next gift's distance (10, 20 and then
// 50 km of total driving); once it is full the box opens on a reward panel offering a car of the
// catalogue the player does not own yet. Taking it grants the car at once and goes to the garage
// to show it; declining leaves the box ready for later in the same visit.
//
// The panel's motion runs in slow motion (time scale 0.2) and is timed against it: every
// duration is multiplied by the time scale, so it takes the same real time as at full speed.
#include <array>
#include <cstdint>
#include <functional>
#include <string>

#include "platform/core/component.h"
#include "platform/core/object.h"

namespace sl {

class Animator;
class Image;
class PreferenceStore;
class Text;
struct StockCarData;

// Owns the car for the player: the car's key, its stock rim and its first record. Nothing is
// written for a car already owned (its record and tuning stay). True when it was granted now.
bool GrantCar(PreferenceStore& store, const StockCarData& car);

class GiftCtrl : public Component {
  public:
    static constexpr int kGiftCount = 3;
    static constexpr float kSlowMotion = 0.2f;
    static constexpr float kSlide = 0.5f;      // seconds of each slide and fade, times the scale
    static constexpr float kFinish = 1;        // seconds after the closing slides begin, likewise
    static constexpr float kPictureX = -6.5f;  // the picture's resting x
    static constexpr float kOffX = 1000;       // where the picture and the take button wait

    // ---- set in the scene ----
    Ref<GameObject> view;  // the whole gift view of the HUD
    Ref<GameObject> barParent;
    Ref<GameObject> bar, startMarker, endMarker;  // the box rides the bar from start to end
    Ref<Image> barFill;                           // the filled part of the bar, 0..1
    Ref<Text> currentKmLabel, targetKmLabel;
    Ref<Animator> barAnim;  // "Open", "OpenBox", "CloseBox"
    Ref<GameObject> rewardPanel, backdrop;
    Ref<Animator> rewardAnim;  // "Close"
    Ref<GameObject> picture, takeButton, laterButton;
    std::array<Ref<GameObject>, kGiftCount> carIcons;
    std::array<Ref<Text>, kGiftCount> carNameLabels;
    std::array<std::string, kGiftCount> idCarRw;  // the car each gift offers

    // What the gift needs from its scene: the km driven in this visit, and the way to the
    // garage once a car was taken (saving the visit's progress first).
    std::function<float()> visitKm;
    std::function<void()> goToGarage;
    // Whether the box must stay shut now (the game paused, another panel up, a challenge
    // under way, leaving); while it is, a full bar does not pop the box either.
    std::function<bool()> blocked;

    // ---- state ----
    int32_t numOfGift = 1;  // 1..3; 4 and more: every gift was taken
    float kmTarget = 10, kmDrive = 0, kmCurrent = 0;
    float x = 0, x1 = 0, x2 = 0;
    bool isOpenGift = false;
    bool isUnlock = false;
    int32_t numOfCarRw = 0;

    // Reads "Gift" (stored as 1 when missing) and opens the view, or hides it when every gift
    // was taken. The free-roam controller calls it when the scene starts.
    void StartGift();
    void OpenGift();
    void OpenBox();
    void Unlock();
    void Later();

    // The target of gift n (1..3), from the content.
    float TargetOf(int32_t gift) const;
    bool PanelOpen() const { return panelOpen_; }
    bool TakeReady() const;  // the take button is up and may be pressed

    void Update() override;
    void OnDestroy() override;
    void DescribeActions(ActionList& a) const override;
    void VisitFields(FieldVisitor& v) const override;

  private:
    void UpdateBar();
    void ShowTakeButton();
    void Close(bool take);
    void Finish();
    Sequence FinishLater(float seconds);

    bool panelOpen_ = false, closing_ = false, takeShown_ = false;
    std::string handOver_;  // a taken car for the garage to show, handed over as the scene goes
    float ourScale_ = -1, scaleBefore_ = 1;
};

}  // namespace sl
