#pragma once
// The moving checkpoint of the checkpoint challenges (time trial, parkour, drift along
// checkpoints): one trigger that stands at the live checkpoint only, so checkpoints are taken
// in order and one cannot be skipped by driving round it. Reaching it moves it on. The trigger
// is made once per scene from its template and reused by later runs; a marker on it faces the
// camera, and an arrow above the car points at it.
#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/math_types.h"

namespace sl {

class CheckPointKeeper;
class Material;
class Text;

// On the checkpoint trigger: turns its marker to face the camera (upright) every frame.
class CheckpointRotator : public Component {
  public:
    Ref<GameObject> ct;           // the camera, taken when the trigger is made
    Ref<GameObject> mainSprite;   // the marker whose colour is set
    Ref<GameObject> panelObject;  // pops when the checkpoint is reached
    std::shared_ptr<Material> markerMaterial;
    void SetColor(Color c);
    Color color() const;
    void Pop();
    void LateUpdate() override;
};

// Above the player's car, pointing at its target (the live checkpoint).
class NavArrow : public Component {
  public:
    Ref<GameObject> target;
    Ref<GameObject> carTransform;
    Vec3 above{0, 2.0f, 0};
    void LateUpdate() override;
};

class CheckpointRoute {
  public:
    // Points at the course's checkpoints and puts the trigger (made from `triggerPath` the
    // first time) at checkpoint 0 with the marker in `color`. False when the course has no
    // checkpoints.
    bool Begin(Engine& engine, const CheckPointKeeper& course, const std::string& triggerPath,
               Color color);
    int current() const { return current_; }
    int count() const { return int(checkpoints_.size()); }
    bool IsLast(int index) const { return index == count() - 1; }
    GameObject* trigger() const { return trigger_.get(); }
    // The checkpoint's object (its position and rotation), null outside the course.
    GameObject* Checkpoint(int index) const;
    bool IsLiveTrigger(const GameObject* obj) const { return obj && obj == trigger_.get(); }
    // The trigger to checkpoint `index` (and live again).
    void MoveTo(int index);
    void SetColor(Color c);
    Color color() const;
    void Pop();
    // Hidden until the next Begin; Destroy drops the trigger altogether (it is made again).
    void Hide();
    void Destroy(Engine& engine);
    // The HUD's "next checkpoint" arrow above the car.
    void ShowArrow(Engine& engine, bool on);

  private:
    Ref<GameObject> trigger_;
    Ref<GameObject> arrow_;
    std::vector<Ref<GameObject>> checkpoints_;
    int current_ = 0;
};

// Registers the checkpoint triggers "Events/CheckpointCollider" (time trial),
// "Events/CheckpointColliderParkour" (parkour) and the arrow "Misc/NavArrow".
void RegisterCheckpointTemplates(Engine& engine);

}  // namespace sl
