#pragma once
// The lap race's side of ghosts: the ghost of the best run on the course with the player's car
// class, the gap to it at every checkpoint, and, once the player's run has become the new best,
// the button (and key) that races the new ghost at once.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/object.h"
#include "replay/best_runs.h"
#include "replay/ghost_car.h"

namespace sl {

class GameObject;
class Text;
class TrackManager;
class UiManager;

// Checkpoints split every lap into this many sectors; the last one of the last lap is the
// finish line.
inline constexpr int kSectorsPerLap = 3;
// The checkpoints the car of `tracker` has passed (at most laps × sectors).
int RaceCheckpointsPassed(const TrackManager& tracker, int totalLaps);

class RaceGhostLink : public Component {
  public:
    Ref<UiManager> ui;
    Ref<TrackManager> tracker;  // the player's car
    Ref<GhostCar> ghost;        // none when there is no best run yet
    Ref<Text> gapText, finalTime;
    Ref<GameObject> newGhostButton;
    float gapShownSeconds = 4;  // how long a gap stays up (game seconds)

    // The best run raced against (when there is one).
    uint64_t bestStart = 0;
    std::vector<uint64_t> bestCheckpoints;
    float bestStepSeconds = 0.02f;
    double bestSeconds = 0;

    // ---- state ----
    uint64_t steps = 0, startStep = 0;
    int checkpointsPassed = 0;
    double lastGap = 0;  // seconds; positive: behind the ghost
    bool hasGap = false;
    bool newBest = false;

    void FixedUpdate() override;
    void LateUpdate() override;
    void Update() override;

    // The recorder's word at the finish: the run's time and whether it is now the best.
    void RunFinished(double seconds, bool isNewBest);
    // The button and the key: the race again at once, against the run just kept.
    void RaceTheNewGhost();

    void DescribeActions(ActionList& a) const override;
    void VisitFields(FieldVisitor& v) const override;

  private:
    double gapUntil_ = 0;
    bool keyWasDown_ = false;
};

}  // namespace sl
