#include "challenges/event_properties.h"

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
    r.spec = p.spec;
    return r;
}

}  // namespace sl
