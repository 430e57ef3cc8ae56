#pragma once
// The street show ("STREET-X"): smash the point boxes of its course for points, keep off the
// anti-boxes that take them away, and reach the required points before the time runs out; a
// diamond buys extra time. The boxes score only while a street show runs.
#include <cstdint>

#include "challenges/family_rules.h"
#include "platform/core/component.h"

namespace sl {

class MenuController;
class Text;
class Image;
class TimerObject;

class StreetShow : public Component {
  public:
    static constexpr float kLabelSeconds = 2;  // the smash label stays this long after a change

    // ---- dashboard ----
    Ref<GameObject> streetShowDashboardParent, smashPointParent, extraTimeSmashButton;
    Ref<Text> smashPointLabel, streetShowTimerLabel, streetShowPointsLabel, streetShowRequiredLabel,
        extraTimeSmashLabel, extraTimeSmashDiamondLabel;
    Ref<Image> streetShowSlider;
    Ref<MenuController> mc;

    // ---- the run ----
    bool running = false;
    Ref<TimerObject> timerClass;  // the show's clock (its expiry fails the run)
    int32_t requiredPointsToComplete = 0;
    bool eventFinished = false;
    SmashCounter smash;
    Ref<GameObject> course;
    SequenceHandle smashCo;

    void StreetShowPointUp(int32_t points);
    void StreetShowPointDown(int32_t points);
    // The win check alone.
    void SetStreetShowSliderValue();
    // One diamond for more time; only while the show's clock runs and a diamond is there.
    void ExtraTimeSmash();
    // The clock runs (between the go step and the end of the run).
    bool TimerRunning() const;
    void StopTimer();
    // Seconds a diamond buys: five per event level (at least one level).
    int32_t ExtraSeconds() const;

    void DescribeActions(ActionList& a) const override;
    void VisitFields(FieldVisitor& v) const override;

  private:
    void Changed(int32_t points);
    Sequence HideSmashLater();
};

}  // namespace sl
