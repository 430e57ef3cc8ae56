#pragma once
// On a course: where the car starts and the checkpoints in driving order (the last one is the
// finish).
#include <vector>

#include "platform/core/component.h"

namespace sl {

class CheckPointKeeper : public Component {
  public:
    Ref<GameObject> startPoint;
    std::vector<Ref<GameObject>> checkpoints;

    void VisitFields(FieldVisitor& v) const override {
        v("startPoint", startPoint);
        v("checkpointCount", int(checkpoints.size()));
    }
};

}  // namespace sl
