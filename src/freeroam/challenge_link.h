#pragma once
// Where free roam meets the challenges. The challenge lifecycle is built above free roam
// (src/challenges/) and plugs into the scene's MenuController through this interface when the
// scene is built; free roam's triggers, keys and pause reach it here and never name its types.
// Without challenges installed (free-roam tests) the link is empty and free roam runs alone.
#include <string>

namespace sl {

class ActionList;
class FieldVisitor;
class GameObject;

class ChallengeLink {
  public:
    virtual ~ChallengeLink() = default;
    // The car entered a starter's trigger (tag "event") or a checkpoint (tag "checkpoint").
    virtual void StarterEntered(GameObject& trigger) = 0;
    virtual void CheckpointReached(GameObject& trigger) = 0;
    // A world trigger asked for an operation by name; true when a challenge took it.
    virtual bool CallByName(const std::string& name) = 0;
    // Called every frame before free roam reads its buttons; true when a challenge panel (the
    // offer, the results, the pause panel during a run) took the keys this frame, so free roam
    // must not act on them too.
    virtual bool ReadButtons(bool pause, bool back, bool paused) = 0;
    // The pause panel opened or closed.
    virtual void Paused() = 0;
    virtual void Resumed() = 0;
    // A challenge is under way (from the start to the results): free roam's own prompts, such
    // as the garage entrance, stay shut.
    virtual bool InChallenge() const = 0;
    // A challenge has the screen: its offer, its run (the start to the results) or a speed
    // camera's photo. The gift box and the diamond shop wait until it is over.
    virtual bool HoldsScreen() const = 0;
    virtual void VisitFields(FieldVisitor& v) const = 0;
};

}  // namespace sl
