/*
 * Begin arms the countdown and Update runs it down to a single FailedEvent, with the failed flag
 * as the latch between them. Both write the label through TimerText.
 */
#include "challenges/timer_object.h"

#include <cmath>
#include <cstdio>

#include "freeroam/menu_controller.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/ui/graphic.h"

namespace sl {

std::string TimerText(float seconds) {
    if (!(seconds > 0)) return "00:00:00";
    // Rounding once to whole hundredths keeps the parts consistent: 75.5 s is 7550, which splits
    // into 1, 15 and 50, or "01:15:50".
    long long hundredths = std::llround(double(seconds) * 100.0);
    const long long cap = 99LL * 6000 + 59 * 100 + 99;
    if (hundredths > cap) hundredths = cap;
    const int minutes = int(hundredths / 6000);
    const int secs = int((hundredths / 100) % 60);
    const int hund = int(hundredths % 100);
    char buf[16];
    std::snprintf(buf, sizeof buf, "%02d:%02d:%02d", minutes, secs, hund);
    return buf;
}

void TimerObject::Begin(float seconds) {
    time = seconds;
    failed = false;
    gameObject().SetActive(true);
    SetEnabled(true);
    if (Text* t = label.get()) t->text = TimerText(time);
}

void TimerObject::Update() {
    if (time > 0) {
        time -= engine().time().deltaTime;
        if (Text* t = label.get()) t->text = TimerText(time);
    }
    if (time <= 0 && !failed) {
        // Set before FailedEvent, so code called from there already sees the run as out of time.
        failed = true;
        time = 0;
        if (Text* t = label.get()) t->text = "00:00:00";
        if (MenuController* m = mc.get()) m->FailedEvent();
        gameObject().SetActive(false);
    }
}

void TimerObject::VisitFields(FieldVisitor& v) const {
    v("time", time);
    v("failed", failed);
}

}  // namespace sl
