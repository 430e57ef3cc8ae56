/*
 * Times the player's race in physics steps and sets it against the best run's recorded steps, both
 * for the gap read-out and for the ghost's place. FixedUpdate counts steps and notices the release
 * and new checkpoints, LateUpdate turns the same count into a pose, and Update times out the
 * read-out and watches the key. RunFinished must have reported a new best before RaceTheNewGhost
 * does anything.
 */
#include "replay/race_ghost.h"

#include <algorithm>
#include <cmath>

#include "platform/core/engine.h"
#include "platform/core/fields.h"
#include "platform/core/game_object.h"
#include "platform/ui/graphic.h"
#include "race/track_manager.h"
#include "race/ui_manager.h"

namespace sl {

namespace {
// With the recorder: after the drivers, before the cars step.
const bool kOrderSet = (SetExecutionOrder("RaceGhostLink", 5), true);

const Color kAhead(0.3f, 1.0f, 0.45f, 1);
const Color kBehind(1.0f, 0.35f, 0.3f, 1);
}  // namespace

// With a lap of 3000 a sector is 1000, so a progress of 4200 gives 4. Progress below zero counts
// as 0, and three laps cap the count at 9.
int RaceCheckpointsPassed(const TrackManager& tracker, int totalLaps) {
    const double sector = double(tracker.LapLength()) / kSectorsPerLap;
    const double passed = std::floor(double(tracker._progressDistance) / sector);
    return int(std::clamp(passed, 0.0, double(std::max(totalLaps, 0) * kSectorsPerLap)));
}

void RaceGhostLink::FixedUpdate() {
    ++steps;
    UiManager* m = ui.get();
    if (!m) return;
    if (startStep == 0 && m->running) startStep = steps;
    TrackManager* t = tracker.get();
    if (startStep == 0 || !t) return;
    const int passed = RaceCheckpointsPassed(*t, m->totalLaps);
    // Rolling back over a checkpoint does not lower the count, so passing it again shows no second
    // gap.
    if (passed <= checkpointsPassed) return;
    checkpointsPassed = passed;
    // Only a ghost that passed this checkpoint too has a gap to show.
    if (!ghost.get() || size_t(passed) > bestCheckpoints.size()) return;
    // At step 1700 of a race released at step 200, with steps of 0.02 s, the live time is 30 s; a
    // best run that needed 1450 steps gives 29 s, a gap of +1.
    const double live = double(steps - startStep) * engine().time().fixedDeltaTime;
    const double best = double(bestCheckpoints[size_t(passed - 1)]) * bestStepSeconds;
    lastGap = live - best;
    hasGap = true;
    gapUntil_ = engine().time().time + gapShownSeconds;
    if (Text* text = gapText.get()) {
        // The fifth checkpoint gives lap 4 / 3 + 1 = 2 and sector 4 % 3 + 1 = 2.
        const int lap = (passed - 1) / kSectorsPerLap + 1;
        const int sector = (passed - 1) % kSectorsPerLap + 1;
        text->text = "LAP " + std::to_string(lap) + " S" + std::to_string(sector) + "  " +
                     FormatGap(lastGap);
        text->color = lastGap <= 0 ? kAhead : kBehind;
        text->gameObject().SetActive(true);
    }
}

void RaceGhostLink::Update() {
    if (Text* text = gapText.get();
        text && text->gameObject().activeSelf() && engine().time().time >= gapUntil_)
        text->gameObject().SetActive(false);
    // The key works while the button shows, as a press of it would.
    const bool down = engine().controls().Get("ghost_race") > 0.5f;
    GameObject* button = newGhostButton.get();
    if (down && !keyWasDown_ && button && button->activeInHierarchy()) RaceTheNewGhost();
    keyWasDown_ = down;
}

// With the best run released at step 150 and this one at 200, step 260 shows pose 210; until the
// release pose 149 is shown.
void RaceGhostLink::LateUpdate() {
    GhostCar* g = ghost.get();
    if (!g) return;
    // Step for step with the player's car from the release on; on the grid until then.
    const double step =
        startStep == 0 ? double(bestStart) - 1 : double(bestStart) + double(steps - startStep);
    g->ShowAt(std::max(0.0, step));
}

// bestSeconds is still the best as read when the race was built, so a new best is measured against
// the one it replaces: 90.5 s after 92 s gives -1.5.
void RaceGhostLink::RunFinished(double seconds, bool isNewBest) {
    newBest = isNewBest;
    if (GameObject* b = newGhostButton.get()) b->SetActive(isNewBest);
    if (Text* t = finalTime.get()) {
        std::string line = "TIME " + FormatRunTime(seconds);
        if (isNewBest && bestSeconds > 0)
            line += "   NEW BEST (" + FormatGap(seconds - bestSeconds) + ")";
        else if (isNewBest)
            line += "   NEW BEST";
        else if (bestSeconds > 0)
            line += "   BEST " + FormatRunTime(bestSeconds);
        t->text = line;
    }
}

void RaceGhostLink::RaceTheNewGhost() {
    if (!newBest) return;
    newBest = false;  // one restart per press
    // The rebuilt race looks up the best run again, which brings in the new ghost.
    engine().scenes().LoadScene(engine().scenes().ActiveSceneName());
}

void RaceGhostLink::DescribeActions(ActionList& a) const {
    a.Add("RaceTheNewGhost", &RaceGhostLink::RaceTheNewGhost);
}

void RaceGhostLink::VisitFields(FieldVisitor& v) const {
    v("hasGhost", ghost.get() != nullptr);
    v("bestSeconds", bestSeconds);
    v("checkpointsPassed", checkpointsPassed);
    v("hasGap", hasGap);
    v("lastGap", lastGap);
    v("gapText", gapText.get() ? gapText->text : std::string());
    v("newBest", newBest);
    v("ghost", ghost);
}

}  // namespace sl
