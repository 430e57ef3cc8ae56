#pragma once
// The countdown of a timed run. It counts scaled time (so it stands still while paused), writes
// the time left into its label every frame and, when the time is up, fails the run once and
// switches itself off; the next run switches it on again with a new time.
#include <string>

#include "platform/core/component.h"

namespace sl {

class MenuController;
class Text;

// "mm:ss:hh" for `seconds` left: minutes, seconds and hundredths, two digits each, carried
// from the rounded hundredths so no part ever shows three digits (59.999 s is "01:00:00").
// Nothing left, or less, is "00:00:00"; beyond 99:59:99 it stays there.
std::string TimerText(float seconds);

class TimerObject : public Component {
  public:
    float time = 0;  // seconds left
    Ref<MenuController> mc;
    Ref<Text> label;
    bool failed = false;  // this run's time ran out

    // A new run: `seconds` on the clock, running.
    void Begin(float seconds);
    void Update() override;
    void VisitFields(FieldVisitor& v) const override;
};

}  // namespace sl
