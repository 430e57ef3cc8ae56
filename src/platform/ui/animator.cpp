/*
 * Plays keyframed clips on a widget tree: a clock moves through the current clip, each track's
 * value at that time is written to the widget its path names, and events the clock passes call
 * actions by name. Play resets the shared state name, time and playing flag, then samples and
 * fires the events at time zero. Update advances the same three values and handles looping, ending
 * and moving to a next clip. Because an event may start another state or destroy the animator, the
 * code after firing rechecks what is current before going on.
 */
#include "platform/ui/animator.h"

#include <algorithm>
#include <array>

#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/ui/alpha_group.h"
#include "platform/ui/graphic.h"
#include "platform/ui/named_action.h"
#include "platform/ui/rect_transform.h"

namespace sl {
namespace {

// Times outside the keys hold the first or last value, and these early returns also guarantee that
// the search below finds a key on both sides of t. With keys (0, 0) and (2, 10), t = 0.5 gives 0 +
// 10 * 0.25 = 2.5.
float Evaluate(const std::vector<AnimKey>& keys, float t) {
    if (keys.empty()) return 0;
    if (t <= keys.front().time) return keys.front().value;
    if (t >= keys.back().time) return keys.back().value;
    auto it = std::upper_bound(keys.begin(), keys.end(), t,
                               [](float v, const AnimKey& k) { return v < k.time; });
    const AnimKey& b = *it;
    const AnimKey& a = *(it - 1);
    float span = b.time - a.time;
    return span <= 0 ? b.value : a.value + (b.value - a.value) * ((t - a.time) / span);
}

// Writes one property and keeps the neighbouring axes: Scale sets x and y but leaves z, Rotation
// sets only the z angle. Alpha goes to a group in preference to a graphic, and a widget lacking
// the needed component is skipped silently.
void Apply(GameObject& obj, AnimProperty p, float v) {
    Transform& t = obj.transform();
    switch (p) {
        case AnimProperty::AnchoredX:
            EnsureRect(obj).SetAnchoredX(v);
            break;
        case AnimProperty::AnchoredY:
            EnsureRect(obj).SetAnchoredY(v);
            break;
        case AnimProperty::Scale:
            t.SetLocalScale({v, v, t.LocalScale().z});
            break;
        case AnimProperty::ScaleX:
            t.SetLocalScale({v, t.LocalScale().y, t.LocalScale().z});
            break;
        case AnimProperty::ScaleY:
            t.SetLocalScale({t.LocalScale().x, v, t.LocalScale().z});
            break;
        case AnimProperty::Rotation: {
            Vec3 e = t.LocalEulerAngles();
            t.SetLocalEulerAngles({e.x, e.y, v});
            break;
        }
        case AnimProperty::Alpha:
            if (auto* g = obj.GetComponent<AlphaGroup>())
                g->alpha = v;
            else if (auto* gr = obj.GetComponent<Graphic>())
                gr->SetAlpha(v);
            break;
        case AnimProperty::Fill:
            if (auto* im = obj.GetComponent<Image>()) im->SetFillAmount(v);
            break;
    }
}

}  // namespace

bool ParseAnimProperty(std::string_view name, AnimProperty& out) {
    static const std::array<std::pair<std::string_view, AnimProperty>, 8> names{{
        {"anchoredX", AnimProperty::AnchoredX},
        {"anchoredY", AnimProperty::AnchoredY},
        {"scale", AnimProperty::Scale},
        {"scaleX", AnimProperty::ScaleX},
        {"scaleY", AnimProperty::ScaleY},
        {"rotation", AnimProperty::Rotation},
        {"alpha", AnimProperty::Alpha},
        {"fill", AnimProperty::Fill},
    }};
    // Matching is case-sensitive, and `out` is left untouched when no name matches.
    for (auto& [n, p] : names)
        if (n == name) return out = p, true;
    return false;
}

bool Animator::Play(std::string_view state) {
    if (!HasState(state)) {
        Log::Error(ObjectPath(gameObject()) + ": the animator has no state \"" +
                   std::string(state) + "\"");
        return false;
    }
    current_ = std::string(state);
    time_ = 0;
    playing_ = true;
    Sample();
    // Events at the very start belong to this play.
    FireEvents(states.find(current_)->second, 0, 0, true);
    return true;
}

void Animator::Sample() {
    auto it = states.find(current_);
    if (it == states.end()) return;
    for (const AnimTrack& track : it->second.tracks) {
        Transform* t = track.path.empty() ? &transform() : transform().Find(track.path);
        if (!t) continue;  // the layout checked the paths when it was loaded
        Apply(t->gameObject(), track.property, Evaluate(track.keys, time_));
    }
}

void Animator::FireEvents(const AnimClip& clip, float from, float to, bool inclusiveFrom) {
    // Copied because an action may call Play and overwrite current_, which is how the switch is
    // noticed below.
    std::string state = current_;
    Ref<Animator> self(this);
    for (const AnimEvent& ev : clip.events) {
        float at = std::min(ev.time, clip.length);
        // The start is normally excluded and the end included, so an event on a frame boundary
        // fires once: at 0.5 it belongs to the step 0.2 to 0.5, not to 0.5 to 0.8. Only a start at
        // zero includes its own start.
        bool hit = inclusiveFrom ? (at >= from && at <= to) : (at > from && at <= to);
        if (!hit) continue;
        std::string err;
        if (ev.action.find('.') != std::string::npos) {
            err = CallNamedAction(gameObject(), ev.action);
        } else {
            // The first live component offering the action takes it, and the search stops there,
            // so the component list is not walked further after a call that may have changed it.
            bool called = false;
            for (auto& c : gameObject().Components())
                if (!c->IsDestroyed() && c->Actions().Find(ev.action)) {
                    c->CallAction(ev.action);
                    called = true;
                    break;
                }
            if (!called) err = "no component here has the action " + ev.action;
        }
        // The action may have destroyed this animator, so this test comes before any member is
        // touched, including for the log.
        if (!self) return;
        if (!err.empty()) Log::Error(ObjectPath(gameObject()) + ": animator event: " + err);
        // An event may have started another state; the old clip's remaining events are void.
        if (current_ != state || !playing_) return;
    }
}

void Animator::OnEnable() {
    if (!defaultState.empty()) Play(defaultState);
}

void Animator::Update() {
    if (!playing_) return;
    auto it = states.find(current_);
    if (it == states.end()) return void(playing_ = false);
    const AnimClip& clip = it->second;
    const Time& clock = engine().time();
    float dt = unscaledTime ? clock.unscaledDeltaTime : clock.deltaTime;
    float before = time_;
    time_ += dt;
    // A looping clip of zero length takes the ending path below, since subtracting zero would
    // never leave this while loop.
    if (clip.loop && clip.length > 0) {
        // One long frame may wrap several times, and each wrap fires the tail of the clip and then
        // the events at zero. With length 1, time 0.9 and a step of 0.3, it fires up to 1, then
        // those at 0, and leaves time 0.2 for the sampling below.
        while (time_ >= clip.length) {
            FireEvents(clip, before, clip.length, false);
            if (!playing_ || current_ != it->first) return;
            time_ -= clip.length;
            before = 0;
            FireEvents(clip, 0, 0, true);
        }
        Sample();
        FireEvents(clip, before, time_, false);
        return;
    }
    if (time_ >= clip.length) {
        // Clamping makes the last pose exact, and sampling before the events lets their handlers
        // see it. Time beyond the end is dropped, not carried into the next clip.
        time_ = clip.length;
        Sample();
        std::string state = current_;
        FireEvents(clip, before, clip.length + 1e9f, false);
        if (current_ != state || !playing_) return;  // an end event played something else
        // Cleared before Play, which sets it again on success; if `next` names an unknown state,
        // the animator stays stopped on its last pose.
        playing_ = false;
        if (!clip.next.empty()) Play(clip.next);
        return;
    }
    Sample();
    FireEvents(clip, before, time_, false);
}

void Animator::VisitFields(FieldVisitor& v) const {
    v("state", current_);
    v("time", time_);
    v("playing", playing_);
}

}  // namespace sl
