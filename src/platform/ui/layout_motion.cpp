// The moving parts of a layout: animator states and prepared tweens.
#include <algorithm>
#include <nlohmann/json.hpp>

#include "platform/tween/easing.h"
#include "platform/tween/prepared_tween.h"
#include "platform/ui/animator.h"
#include "platform/ui/layout_parts.h"

namespace sl {
namespace {

// One number fills x and y, and z too unless the property is scale, whose z stays 1. So 0.5 gives
// (0.5, 0.5, 1) for scale and (0.5, 0.5, 0.5) for rotation. A pair leaves z neutral, 1 for scale
// and 0 for the rest, so a flat scale does not collapse depth. Everything else has to read as a
// Vec3.
Vec3 ReadTweenValue(const JsonReader& r, TweenProperty p) {
    float z = p == TweenProperty::Scale ? 1.0f : 0.0f;
    if (r.value().is_number()) {
        float n = r.As<float>();
        return {n, n, p == TweenProperty::Scale ? 1.0f : n};
    }
    if (r.IsArray() && r.Size() == 2) {
        Vec2 v = r.As<Vec2>();
        return {v.x, v.y, z};
    }
    return r.As<Vec3>();
}

}  // namespace

// Fills one Animator from its "states" object. Track paths are only queued in `fix`, since the
// widgets they name may not be built yet; the caller has to run the queue once the tree is
// complete and while `obj` still exists.
void ReadLayoutAnimator(const JsonReader& r, GameObject& obj, LayoutFixups& fix) {
    r.AllowOnly({"default", "unscaledTime", "states"});
    auto& a = obj.AddComponent<Animator>();
    a.unscaledTime = r.Optional<bool>("unscaledTime", false);
    JsonReader states = r.Child("states");
    for (const std::string& name : states.Keys()) {
        JsonReader s = states.Child(name);
        s.AllowOnly({"length", "loop", "next", "tracks", "events"});
        AnimClip clip;
        clip.loop = s.Optional<bool>("loop", false);
        clip.next = s.Optional<std::string>("next", "");
        if (auto tracks = s.Find("tracks")) {
            for (const JsonReader& t : tracks->Elements()) {
                t.AllowOnly({"path", "property", "keys"});
                AnimTrack track;
                track.path = t.Optional<std::string>("path", "");
                std::string prop = t.Require<std::string>("property");
                if (!ParseAnimProperty(prop, track.property))
                    t.Member("property")
                        .Fail("unknown property \"" + prop +
                              "\" (anchoredX, anchoredY, scale, scaleX, scaleY, rotation, alpha, "
                              "fill)");
                for (const JsonReader& k : t.Array("keys").Elements()) {
                    // A key is a [time, value] pair read as a Vec2: [0.25, 1] means value 1 at
                    // 0.25.
                    Vec2 key = k.As<Vec2>();
                    if (key.x < 0) k.Fail("key times are not negative");
                    // Equal times pass, so a track can jump by giving two keys the same time; only
                    // going backwards fails.
                    if (!track.keys.empty() && key.x < track.keys.back().time)
                        k.Fail("keys are in time order");
                    track.keys.push_back({key.x, key.y});
                }
                if (track.keys.empty()) t.Member("keys").Fail("a track needs at least one key");
                clip.length = std::max(clip.length, track.keys.back().time);
                // The reader and the path are captured by value because the loop variables are
                // gone, and the track moved away, when the fixup runs. The object found is
                // ignored: the call is there to fail on a bad path.
                if (!track.path.empty())
                    fix.push_back([t, &obj, path = track.path] {
                        ResolveLayoutPath(t.Member("path"), obj, path);
                    });
                clip.tracks.push_back(std::move(track));
            }
        }
        if (auto events = s.Find("events")) {
            for (const JsonReader& e : events->Elements()) {
                e.AllowOnly({"time", "call"});
                clip.events.push_back(
                    {e.RequireRange<float>("time", 0, 1e6f), e.Require<std::string>("call")});
            }
        }
        // "length" can extend a clip but not cut it. With a last key at 0.4, a length of 1 gives
        // 1, while 0.2 leaves 0.4. Event times do not count towards the length.
        clip.length = std::max(clip.length, s.OptionalRange<float>("length", 0, 0, 1e6f));
        a.states[name] = std::move(clip);
    }
    // Checked after the loop, because HasState needs the finished table. An empty name means no
    // default and is accepted.
    a.defaultState = r.Optional<std::string>("default", "");
    if (!a.defaultState.empty() && !a.HasState(a.defaultState))
        r.Member("default").Fail("no state \"" + a.defaultState + "\"");
}

// Each list element adds its own PreparedTween, so one object can carry a fade and a move side by
// side.
void ReadLayoutTweens(const JsonReader& list, GameObject& obj) {
    for (const JsonReader& t : list.Elements()) {
        t.AllowOnly({"property", "from", "to", "duration", "delay", "ease", "loops", "pingPong",
                     "realTime", "playOnEnable", "onFinished"});
        auto& p = obj.AddComponent<PreparedTween>();
        std::string prop = t.Require<std::string>("property");
        if (!ParseTweenProperty(prop, p.property))
            t.Member("property")
                .Fail("unknown property \"" + prop +
                      "\" (alpha, position, localPosition, anchoredPosition, scale, rotation)");
        // The property has to be parsed before the end values, as it decides how a short value is
        // filled up to three components.
        p.from = ReadTweenValue(t.Member("from"), p.property);
        p.to = ReadTweenValue(t.Member("to"), p.property);
        p.duration = t.OptionalRange<float>("duration", 0.3f, 0, 1e6f);
        p.delay = t.OptionalRange<float>("delay", 0, 0, 1e6f);
        // Without "ease" the component keeps the ease it was constructed with.
        if (auto e = t.Find("ease")) {
            std::string name = e->As<std::string>();
            auto ease = EaseFromName(name);
            if (!ease) e->Fail("unknown ease \"" + name + "\"");
            p.ease = *ease;
        }
        // The range lets 0 through because it lies between -1 and 1, so it is refused separately.
        p.loops = t.OptionalRange<int>("loops", 1, -1, 1000000);
        if (p.loops == 0) t.Member("loops").Fail("loops is -1 (forever) or at least 1");
        p.loopType = t.Optional<bool>("pingPong", false) ? LoopType::PingPong : LoopType::Restart;
        p.realTime = t.Optional<bool>("realTime", false);
        p.playOnEnable = t.Optional<bool>("playOnEnable", false);
        p.onFinishedAction = t.Optional<std::string>("onFinished", "");
    }
}

}  // namespace sl
