#pragma once
// Tweens: a property of a widget or object moving from where it is to a target over a duration,
// after a delay, along an easing curve, once, several times or forever (restarting or going back
// and forth), on game time (stops while the time scale is 0) or real time.
//
// The start value is read when the tween starts (after its delay), so tweens can be chained.
// Tweens keep running on inactive objects. A tween whose target is destroyed ends without
// touching it and without its completion callback. Everything runs on the main thread in the
// tween step of the frame (after sequences, before LateUpdate).
#include <functional>
#include <memory>

#include "platform/core/math_types.h"
#include "platform/tween/easing.h"

namespace sl {

class GameObject;
class TweenEngine;
struct TweenState;

enum class LoopType { Restart, PingPong };

class Tween {
  public:
    Tween() = default;
    explicit Tween(std::shared_ptr<TweenState> s) : s_(std::move(s)) {}

    Tween& SetDelay(float seconds);
    Tween& SetEase(Ease ease);
    // Number of plays (1 = once); -1 plays forever. With PingPong every other play goes back.
    Tween& SetLoops(int count, LoopType type = LoopType::Restart);
    // Real time keeps running while the game is paused (time scale 0).
    Tween& SetRealTime(bool real = true);
    Tween& OnComplete(std::function<void()> fn);
    // Called after every step with the linear progress of the current play (0..1).
    Tween& OnUpdate(std::function<void(float)> fn);

    // Back to the values it started from, delay included, and playing again (also after it
    // finished or was killed).
    void Restart();
    // Stops it; with `complete` it first jumps to its end and runs its completion callback.
    void Kill(bool complete = false);
    bool IsActive() const;  // started or waiting, not finished or killed
    float Elapsed() const;  // seconds into the current play
    float Duration() const;
    explicit operator bool() const { return bool(s_); }

  private:
    std::shared_ptr<TweenState> s_;
};

enum class RotateMode {
    Fast,   // the shortest way round
    Euler,  // each Euler angle on its own, so 0 → 360 spins once
};

}  // namespace sl
