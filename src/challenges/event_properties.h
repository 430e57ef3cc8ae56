#pragma once
// The record on every challenge starter: what the offer panel shows, what the run asks for and
// what it pays. The content loader fills it from assets/challenges/ when the starter template is
// instantiated; the lifecycle copies the one it offers and reads nothing from the starter later.
#include <cstdint>
#include <memory>
#include <string>

#include "platform/core/component.h"

namespace sl {

struct StarterSpec;

class EventProperties : public Component {
  public:
    std::string eventType;   // "TimeTrial", "Parkour", "DriftExtreme", "SpeedCamera", "StreetShow"
    std::string eventNo;     // number within its family ("0", "1", ...)
    std::string eventName;   // display name
    int32_t cashReward = 0;  // prize shown on a speed camera's marker
    int32_t cupReward = 0;
    float time = 0;  // seconds: time limit of a time trial or timed drift
    int32_t requiredPointsToComplete = 0;
    bool freeMode = false;
    bool driftCheckpointMode = false;
    int32_t lap = 0;  // laps of a time trial; 0 = a single run
    int32_t winCash = 0;
    int32_t loseCash = 0;  // the entry bet

    // The level this starter was made for, and the content it came from (course, family data).
    int32_t level = 0;
    std::shared_ptr<const StarterSpec> starterSpec;

    void VisitFields(FieldVisitor& v) const override;
};

// A copy of a starter's record that outlives the starter: an offer keeps one, so a second
// starter touched meanwhile, or the starter's destruction after a win, cannot change the run.
struct EventRecord {
    std::string eventType, eventNo, eventName;
    int32_t cashReward = 0, cupReward = 0;
    float time = 0;
    int32_t requiredPointsToComplete = 0;
    bool freeMode = false, driftCheckpointMode = false;
    int32_t lap = 0, winCash = 0, loseCash = 0;
    int32_t level = 0;
    std::shared_ptr<const StarterSpec> starterSpec;

    static EventRecord From(const EventProperties& p);
    // The record of a starter's content, without a starter object (drive-mode runs, retries).
    static EventRecord FromSpec(const std::shared_ptr<const StarterSpec>& s);
    bool empty() const { return eventType.empty(); }
};

}  // namespace sl
