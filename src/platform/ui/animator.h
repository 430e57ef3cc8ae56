#pragma once
// Named animation states of a widget tree: each state is a clip of keyframed widget properties
// (anchored position, scale, rotation, alpha, fill) and events that call operations by name.
// The default state plays whenever the object becomes active; a state that ends holds its last
// values, or moves on to its `next` state.
#include <map>
#include <string>
#include <vector>

#include "platform/core/component.h"

namespace sl {

enum class AnimProperty { AnchoredX, AnchoredY, Scale, ScaleX, ScaleY, Rotation, Alpha, Fill };

struct AnimKey {
    float time;  // seconds from the start of the state
    float value;
};

struct AnimTrack {
    std::string path;  // child path below the animator's object; empty for the object itself
    AnimProperty property = AnimProperty::Alpha;
    std::vector<AnimKey> keys;  // sorted by time; values between keys are linear
};

struct AnimEvent {
    float time;          // seconds; a time at or past the clip's end fires when it ends
    std::string action;  // "Action" on any component of the animator's object, or "Type.Action"
};

struct AnimClip {
    float length = 0;  // seconds; at least the last key's time
    bool loop = false;
    std::string next;  // state to play when this one ends (not looping); empty: hold
    std::vector<AnimTrack> tracks;
    std::vector<AnimEvent> events;
};

class Animator : public Component {
  public:
    std::map<std::string, AnimClip, std::less<>> states;
    std::string defaultState;   // plays on every activation; empty: nothing plays by itself
    bool unscaledTime = false;  // popups of a paused game animate on real time

    // Starts a state from its beginning. An unknown name is logged and changes nothing.
    bool Play(std::string_view state);
    const std::string& currentState() const { return current_; }
    float stateTime() const { return time_; }
    bool IsPlaying() const { return playing_; }
    bool HasState(std::string_view state) const { return states.find(state) != states.end(); }

    // Applies the current state at its current time (used after Play and by tests).
    void Sample();

    void OnEnable() override;
    void Update() override;
    void VisitFields(FieldVisitor& v) const override;

  private:
    void FireEvents(const AnimClip& clip, float from, float to, bool inclusiveFrom);
    std::string current_;
    float time_ = 0;
    bool playing_ = false;
};

// "anchoredX", "alpha", ... for layouts; false when the name is unknown.
bool ParseAnimProperty(std::string_view name, AnimProperty& out);

}  // namespace sl
