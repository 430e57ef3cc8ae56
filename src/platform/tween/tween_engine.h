#pragma once
// The TweenEngine: creates tweens and advances them in the frame's tween step. Reach it with
// TweenEngine::Of(engine); InstallGame adds it as a system.
#include <functional>
#include <memory>
#include <vector>

#include "platform/core/engine.h"
#include "platform/tween/tween.h"

namespace sl {

class AlphaGroup;
class Graphic;
class RectTransform;

class TweenEngine : public EngineSystem {
  public:
    TweenEngine();
    ~TweenEngine() override;

    // The engine's tween system; throws std::logic_error when none was installed.
    static TweenEngine& Of(Engine& engine);

    // Positions (world, or local to the parent), all axes or one.
    Tween Move(GameObject& obj, Vec3 to, float seconds);
    Tween MoveX(GameObject& obj, float to, float seconds);
    Tween MoveY(GameObject& obj, float to, float seconds);
    Tween MoveZ(GameObject& obj, float to, float seconds);
    Tween MoveLocal(GameObject& obj, Vec3 to, float seconds);
    Tween MoveLocalX(GameObject& obj, float to, float seconds);
    Tween MoveLocalY(GameObject& obj, float to, float seconds);
    Tween MoveLocalZ(GameObject& obj, float to, float seconds);
    // Anchored position of a widget (its RectTransform).
    Tween Anchored(GameObject& obj, Vec2 to, float seconds);
    Tween AnchoredX(GameObject& obj, float to, float seconds);
    Tween AnchoredY(GameObject& obj, float to, float seconds);
    // Rotation to Euler angles in degrees (world, or local).
    Tween Rotate(GameObject& obj, Vec3 eulerTo, float seconds, RotateMode mode = RotateMode::Fast);
    Tween RotateLocal(GameObject& obj, Vec3 eulerTo, float seconds,
                      RotateMode mode = RotateMode::Fast);
    // Local scale, all axes or one.
    Tween Scale(GameObject& obj, Vec3 to, float seconds);
    Tween ScaleX(GameObject& obj, float to, float seconds);
    Tween ScaleY(GameObject& obj, float to, float seconds);
    Tween ScaleZ(GameObject& obj, float to, float seconds);
    // Alpha of the object's group when it has one, else of its graphic (a widget's colour).
    Tween Alpha(GameObject& obj, float to, float seconds);
    Tween Alpha(AlphaGroup& group, float to, float seconds);
    Tween Alpha(Graphic& graphic, float to, float seconds);
    // A number from `from` to `to` handed to `onValue` every step. With an owner, the tween
    // belongs to it: it is cancelled with it and ends when it is destroyed.
    Tween Value(float from, float to, float seconds, std::function<void(float)> onValue,
                GameObject* owner = nullptr);

    // Stops every tween of the object (its own and its components'); with `complete` each first
    // jumps to its end and runs its completion callback. Returns how many were stopped.
    int Cancel(GameObject& obj, bool complete = false);
    bool IsTweening(const GameObject& obj) const;
    int ActiveCount() const;

    // Advances every tween (the frame's tween step calls it with the frame's clocks).
    void Advance(float scaledSeconds, float realSeconds);
    void OnAfterSequences(Engine& engine) override;

  private:
    Tween RotateIn(GameObject& obj, Vec3 eulerTo, float seconds, RotateMode mode, bool local);
    friend class Tween;
    Tween Make(GameObject* owner, std::function<bool()> alive, std::function<void()> capture,
               std::function<void(float)> apply, float seconds);
    void Enlist(const std::shared_ptr<TweenState>& s);

    std::vector<std::shared_ptr<TweenState>> tweens_;
    std::shared_ptr<bool> alive_;
};

}  // namespace sl
