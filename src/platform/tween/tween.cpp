/*
 * Implements the handle to a tween. Copies of a handle share one TweenState, which TweenEngine
 * advances; on an empty handle the setters do nothing and the getters report inactive or 0. Kill
 * marks the state finished and leaves it to the engine to drop it from its list, and Restart
 * enlists it again.
 */
#include "platform/tween/tween.h"

#include <algorithm>
#include <cmath>

#include "platform/tween/tween_engine.h"
#include "platform/tween/tween_state.h"

namespace sl {

Tween& Tween::SetDelay(float seconds) {
    if (s_) {
        s_->delay = std::isfinite(seconds) ? std::max(0.0f, seconds) : 0.0f;
        // Once the start value is captured the delay is over, so a new delay waits for Restart.
        if (!s_->captured) s_->delayLeft = s_->delay;
    }
    return *this;
}

Tween& Tween::SetEase(Ease ease) {
    if (s_) s_->ease = ease;
    return *this;
}

Tween& Tween::SetLoops(int count, LoopType type) {
    if (s_) {
        s_->loops = count < 0 ? -1 : std::max(1, count);
        s_->loopType = type;
    }
    return *this;
}

Tween& Tween::SetRealTime(bool real) {
    if (s_) s_->realTime = real;
    return *this;
}

Tween& Tween::OnComplete(std::function<void()> fn) {
    if (s_) s_->onComplete = std::move(fn);
    return *this;
}

Tween& Tween::OnUpdate(std::function<void(float)> fn) {
    if (s_) s_->onUpdate = std::move(fn);
    return *this;
}

void Tween::Restart() {
    if (!s_) return;
    TweenState& s = *s_;
    s.delayLeft = s.delay;
    s.elapsed = 0;
    s.cycle = 0;
    s.finished = false;
    // Show the start at once: a panel replaying its fade must not flash its end state.
    if (s.captured && (!s.hasOwner || s.owner) && s.alive()) s.ApplyAt(0);
    if (!s.engineAlive.expired() && s.engine) s.engine->Enlist(s_);
}

void Tween::Kill(bool complete) {
    if (!s_ || s_->finished) return;
    s_->finished = true;
    if (complete && s_->alive()) {
        // A tween killed during its delay has not read its start value yet, and the apply
        // functions compute from it.
        if (!s_->captured) {
            s_->capture();
            s_->captured = true;
        }
        s_->ApplyEnd();
        if (s_->onComplete) {
            auto fn = s_->onComplete;
            fn();
        }
    }
}

bool Tween::IsActive() const {
    return s_ && !s_->finished;
}
float Tween::Elapsed() const {
    return s_ ? s_->elapsed : 0;
}
float Tween::Duration() const {
    return s_ ? s_->duration : 0;
}

}  // namespace sl
