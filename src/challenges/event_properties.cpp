/*
 * Reports a starter's record field by field and copies it into the plain EventRecord that a run
 * keeps. From reads a live starter and FromSpec its content, and both fill the same fields, so
 * later code need not know which one was used.
 */
#include "challenges/event_properties.h"

#include "challenges/challenge_content.h"

namespace sl {

void EventProperties::VisitFields(FieldVisitor& v) const {
    v("eventType", eventType);
    v("eventNo", eventNo);
    v("eventName", eventName);
    v("cashReward", cashReward);
    v("cupReward", cupReward);
    v("time", time);
    v("requiredPointsToComplete", requiredPointsToComplete);
    v("freeMode", freeMode);
    v("driftCheckpointMode", driftCheckpointMode);
    v("lap", lap);
    v("winCash", winCash);
    v("loseCash", loseCash);
    v("level", level);
}

// A field added to the record must be copied here and in FromSpec, or it silently keeps its
// default. The shared starterSpec keeps the content alive after the starter is gone.
EventRecord EventRecord::From(const EventProperties& p) {
    EventRecord r;
    r.eventType = p.eventType;
    r.eventNo = p.eventNo;
    r.eventName = p.eventName;
    r.cashReward = p.cashReward;
    r.cupReward = p.cupReward;
    r.time = p.time;
    r.requiredPointsToComplete = p.requiredPointsToComplete;
    r.freeMode = p.freeMode;
    r.driftCheckpointMode = p.driftCheckpointMode;
    r.lap = p.lap;
    r.winCash = p.winCash;
    r.loseCash = p.loseCash;
    r.level = p.level;
    r.starterSpec = p.starterSpec;
    return r;
}

EventRecord EventRecord::FromSpec(const std::shared_ptr<const StarterSpec>& s) {
    EventRecord r;
    // No content gives a default record, which empty() recognises by its blank eventType.
    if (!s) return r;
    r.eventType = s->type;
    r.eventNo = s->no;
    r.eventName = s->name;
    r.cashReward = s->cashReward;
    r.cupReward = s->cupReward;
    r.time = s->time;
    r.requiredPointsToComplete = s->requiredPointsToComplete;
    r.freeMode = s->freeMode;
    r.driftCheckpointMode = s->driftCheckpointMode;
    r.lap = s->lap;
    r.winCash = s->winCash;
    r.loseCash = s->loseCash;
    r.level = s->level;
    r.starterSpec = s;
    return r;
}

}  // namespace sl
