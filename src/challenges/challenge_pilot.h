#pragma once
// A computer driver for the checkpoint challenges: it holds the same named controls a player's
// keys hold (gas, brake, steer), steering at the live checkpoint and keeping to a speed, and
// backs out when it is stuck. Scenarios switch it on to play a course from end to end
// (MenuController.ChallengePilot with the cruising speed and the speed near a checkpoint in
// km/h; a cruising speed of 0 switches it off and lets go of the controls).
#include "platform/core/component.h"

namespace sl {

class MenuController;

class ChallengePilot : public Component {
  public:
    Ref<MenuController> mc;
    float cruiseKmh = 0;   // 0: off
    float cornerKmh = 40;  // near a checkpoint
    void Update() override;
    void VisitFields(FieldVisitor& v) const override;

  private:
    float stuckSeconds_ = 0, reverseSeconds_ = 0;
};

}  // namespace sl
