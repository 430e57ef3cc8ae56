#pragma once
// The inside of a tween, shared by its handles and the engine's list.
#include <functional>
#include <memory>

#include "platform/core/object.h"
#include "platform/tween/easing.h"
#include "platform/tween/tween.h"

namespace sl {

class GameObject;

struct TweenState {
    Ref<GameObject> owner;  // cancel-by-target key; null for free value tweens
    bool hasOwner = false;
    std::function<bool()> alive;       // false once a target is gone
    std::function<void()> capture;     // reads the start value
    std::function<void(float)> apply;  // eased progress (may overshoot 0..1)
    std::function<void()> onComplete;
    std::function<void(float)> onUpdate;

    float duration = 0, delay = 0;
    Ease ease = Ease::OutQuad;
    int loops = 1;  // -1: forever
    LoopType loopType = LoopType::Restart;
    bool realTime = false;

    float delayLeft = 0, elapsed = 0;
    int cycle = 0;
    bool captured = false, finished = false, listed = false;

    TweenEngine* engine = nullptr;
    std::weak_ptr<bool> engineAlive;

    bool Forward() const { return !(loopType == LoopType::PingPong && cycle % 2 == 1); }
    // The eased value of the current play at `elapsed`.
    void ApplyAt(float linear) { apply(EaseValue(ease, Forward() ? linear : 1 - linear)); }
    // Jumps to the end of the last play.
    void ApplyEnd() {
        bool lastForward = !(loopType == LoopType::PingPong && loops > 0 && loops % 2 == 0);
        apply(EaseValue(ease, lastForward ? 1.0f : 0.0f));
    }
};

}  // namespace sl
