#pragma once
// The drift extreme ("DRIFT-X"): drift points banked from the free-roam drift score, either
// before a timer runs out or along a checkpoint route on which driving the wrong way stops the
// scoring; a diamond doubles the drift score for ten seconds.
//
// The component holds the run's state and its dashboard and answers the on-screen controls
// (DoubleDrift); the family (drift_extreme.cpp) plugs it into the lifecycle.
#include <cstdint>
#include <vector>

#include "challenges/family_rules.h"
#include "platform/core/component.h"

namespace sl {

class MenuController;
class Text;
class Image;
class TimerObject;

class DriftExtreme : public Component {
  public:
    static constexpr float kBoostSeconds = 10;  // per diamond of the boost price

    // ---- dashboard ----
    Ref<GameObject> driftExtremeDashboardParent, driftExtremeTimeParent,
        driftExtremeCheckpointParent, wrongWayParent, doubleDriftButton, doubleDriftParent;
    Ref<Text> driftExtremeTimerLabel, driftExtremeRequiredPointsLabel,
        driftExtremeCurrentPointsLabel, driftPercentLabel, driftTotalCheckpointsLabel,
        driftCurrentCheckpointLabel, doubleDriftDiamondLabel;
    Ref<Image> driftExtremeSlider, doubleDriftSlider;
    Ref<MenuController> mc;

    // ---- the run ----
    bool running = false;         // between the prepare step and the end of the run
    bool checkpointMode = false;  // the route variant
    bool activateWrongWay = false;
    Ref<TimerObject> timerClass;  // the timed variant's clock (its expiry fails the run)
    int32_t requiredPointsToComplete = 0;
    bool eventFinished = false;  // the win is recorded
    WrongWayWatch wrongWay;
    std::vector<Vec3> checkpoints;
    int32_t currentCheckpointNumber = 0;
    Ref<GameObject> driftExtremeParent;  // the course
    Ref<GameObject> checkpointCollider;  // the route's live checkpoint, reused between runs
    float boostLeft = 0;                 // seconds of the double drift still to run
    SequenceHandle doubleDriftCo;

    // A drift was banked while the run is on: refresh the dashboard, and in the timed variant
    // record the win once the points are there.
    void SetDriftExtremeDashboard();
    // The boost: one diamond for ten seconds of doubled drift metres. Without a diamond, or
    // outside a run, nothing happens.
    void DoubleDrift();
    // Ends a running boost at once (multiplier 1, panel hidden, button back).
    void EndBoost();
    // Shows or hides the sign and tells the drift scoring.
    void SetWrongWay(bool on);
    // Every frame of the run: the wrong-way watch and the boost bar.
    void Tick(float dt);
    // The clock stops (a win, a loss, the run abandoned) and never fails a later run.
    void StopTimer();

    void DescribeActions(ActionList& a) const override;
    void VisitFields(FieldVisitor& v) const override;

  private:
    Sequence BoostSequence();
};

}  // namespace sl
