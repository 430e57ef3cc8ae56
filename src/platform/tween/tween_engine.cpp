/*
 * Builds tweens and moves them forward once per frame. A factory checks its numbers, then hands
 * Make closures that test whether the target lives, read the start value into shared storage and
 * write an interpolated value; Make wraps them in a TweenState and lists it. Advance takes the
 * listed states through delay, capture, elapsed time and completion, and removes finished ones at
 * the end. Callbacks may start, restart or cancel tweens meanwhile, so Cancel walks a copy of the
 * list and Advance a count fixed beforehand.
 */
#include "platform/tween/tween_engine.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "platform/tween/tween_state.h"
#include "platform/ui/alpha_group.h"
#include "platform/ui/graphic.h"
#include "platform/ui/rect_transform.h"

namespace sl {
namespace {

float Finite(float v, const char* what) {
    if (!std::isfinite(v))
        throw std::invalid_argument(std::string("tween: ") + what + " is not finite");
    return v;
}

Vec3 Finite(Vec3 v, const char* what) {
    Finite(v.x, what), Finite(v.y, what), Finite(v.z, what);
    return v;
}

// Ties a tween to one object or component. It turns false once the reference is empty or its
// target is marked destroyed, so capture and apply may dereference the target after this test.
template <class T>
std::function<bool()> AliveWhile(Ref<T> ref) {
    return [ref] { return ref && !ref->IsDestroyed(); };
}

// Angles are not wrapped: 0 to 360 at k = 0.5 gives 180, whereas a quaternion blend sees the same
// orientation at both ends and would not turn.
Vec3 LerpEuler(Vec3 a, Vec3 b, float k) {
    return a + (b - a) * k;
}

}  // namespace

// States watch this flag's lifetime, so Tween::Restart can tell that the engine is gone before
// using its stored pointer; a Tween handle may outlive the engine.
TweenEngine::TweenEngine() : alive_(std::make_shared<bool>(true)) {}
TweenEngine::~TweenEngine() {
    *alive_ = false;
}

TweenEngine& TweenEngine::Of(Engine& engine) {
    auto* t = engine.GetSystem<TweenEngine>();
    if (!t)
        throw std::logic_error("no TweenEngine is installed in this engine (InstallGame adds it)");
    return *t;
}

Tween TweenEngine::Make(GameObject* owner, std::function<bool()> alive,
                        std::function<void()> capture, std::function<void(float)> apply,
                        float seconds) {
    auto s = std::make_shared<TweenState>();
    s->owner = owner;
    // An empty owner alone can't tell a tween that never had one from a tween whose owner is gone.
    // The first keeps running, the second must end.
    s->hasOwner = owner != nullptr;
    s->alive = std::move(alive);
    s->capture = std::move(capture);
    s->apply = std::move(apply);
    // Finite runs first, so NaN and infinity throw; a negative length becomes 0.
    s->duration = std::max(0.0f, Finite(seconds, "duration"));
    s->engine = this;
    s->engineAlive = alive_;
    Enlist(s);
    return Tween(s);
}

void TweenEngine::Enlist(const std::shared_ptr<TweenState>& s) {
    // A state listed twice would be advanced twice per step. Restart also calls this for tweens
    // still in the list, such as one restarted from its own completion callback.
    if (s->listed) return;
    s->listed = true;
    tweens_.push_back(s);
}

// ---- transforms ----

#define SL_TWEEN_VEC3(Name, Read, Write)                                                    \
    Tween TweenEngine::Name(GameObject& obj, Vec3 to, float seconds) {                      \
        Finite(to, "target");                                                               \
        Ref<GameObject> ref(obj);                                                           \
        auto from = std::make_shared<Vec3>();                                               \
        return Make(                                                                        \
            &obj, AliveWhile(ref), [ref, from] { *from = ref->transform().Read(); },        \
            [ref, from, to](float k) { ref->transform().Write(*from + (to - *from) * k); }, \
            seconds);                                                                       \
    }

// The capture and apply closures share from, which is filled only when the tween starts. With from
// 10, to 20 and k = 0.25 this writes 12.5. k is not clamped here, which leaves the back and
// elastic curves room to overshoot.
SL_TWEEN_VEC3(Move, Position, SetPosition)
SL_TWEEN_VEC3(MoveLocal, LocalPosition, SetLocalPosition)
SL_TWEEN_VEC3(Scale, LocalScale, SetLocalScale)
#undef SL_TWEEN_VEC3

#define SL_TWEEN_AXIS(Name, Read, Write, Axis)                                             \
    Tween TweenEngine::Name(GameObject& obj, float to, float seconds) {                    \
        Finite(to, "target");                                                              \
        Ref<GameObject> ref(obj);                                                          \
        auto from = std::make_shared<float>();                                             \
        return Make(                                                                       \
            &obj, AliveWhile(ref), [ref, from] { *from = ref->transform().Read()[Axis]; }, \
            [ref, from, to](float k) {                                                     \
                Vec3 v = ref->transform().Read();                                          \
                v[Axis] = *from + (to - *from) * k;                                        \
                ref->transform().Write(v);                                                 \
            },                                                                             \
            seconds);                                                                      \
    }

SL_TWEEN_AXIS(MoveX, Position, SetPosition, 0)
SL_TWEEN_AXIS(MoveY, Position, SetPosition, 1)
SL_TWEEN_AXIS(MoveZ, Position, SetPosition, 2)
SL_TWEEN_AXIS(MoveLocalX, LocalPosition, SetLocalPosition, 0)
SL_TWEEN_AXIS(MoveLocalY, LocalPosition, SetLocalPosition, 1)
SL_TWEEN_AXIS(MoveLocalZ, LocalPosition, SetLocalPosition, 2)
SL_TWEEN_AXIS(ScaleX, LocalScale, SetLocalScale, 0)
SL_TWEEN_AXIS(ScaleY, LocalScale, SetLocalScale, 1)
SL_TWEEN_AXIS(ScaleZ, LocalScale, SetLocalScale, 2)
#undef SL_TWEEN_AXIS

namespace {
// A rotation tween in world or local space; Euler mode turns each angle, the other takes the
// shortest way.
struct RotationAccess {
    bool local;
    Quat Get(const Transform& t) const { return local ? t.LocalRotation() : t.Rotation(); }
    Vec3 GetEuler(const Transform& t) const {
        return local ? t.LocalEulerAngles() : t.EulerAngles();
    }
    void Set(Transform& t, const Quat& q) const {
        local ? t.SetLocalRotation(q) : t.SetRotation(q);
    }
};
}  // namespace

// Both forms of the start are captured, and the apply closure uses the one that mode asks for.
Tween TweenEngine::RotateIn(GameObject& obj, Vec3 eulerTo, float seconds, RotateMode mode,
                            bool local) {
    Finite(eulerTo, "rotation");
    Ref<GameObject> ref(obj);
    auto fromQ = std::make_shared<Quat>();
    auto fromE = std::make_shared<Vec3>();
    Quat toQ = EulerToQuat(eulerTo);
    RotationAccess access{local};
    return Make(
        &obj, AliveWhile(ref),
        [ref, fromQ, fromE, access] {
            *fromQ = access.Get(ref->transform());
            *fromE = access.GetEuler(ref->transform());
        },
        [ref, fromQ, fromE, toQ, eulerTo, mode, access](float k) {
            if (mode == RotateMode::Euler)
                access.Set(ref->transform(), EulerToQuat(LerpEuler(*fromE, eulerTo, k)));
            else
                access.Set(ref->transform(), QuatSlerp(*fromQ, toQ, k));
        },
        seconds);
}

Tween TweenEngine::Rotate(GameObject& obj, Vec3 eulerTo, float seconds, RotateMode mode) {
    return RotateIn(obj, eulerTo, seconds, mode, false);
}

Tween TweenEngine::RotateLocal(GameObject& obj, Vec3 eulerTo, float seconds, RotateMode mode) {
    return RotateIn(obj, eulerTo, seconds, mode, true);
}

// ---- widgets ----

Tween TweenEngine::Anchored(GameObject& obj, Vec2 to, float seconds) {
    Finite(Vec3(to, 0), "anchored position");
    // The tween's life is tied to the rect transform and not just the object, since the closures
    // work on that component.
    Ref<RectTransform> rt(EnsureRect(obj));
    auto from = std::make_shared<Vec2>();
    return Make(
        &obj, AliveWhile(rt), [rt, from] { *from = rt->anchoredPosition(); },
        [rt, from, to](float k) { rt->SetAnchoredPosition(*from + (to - *from) * k); }, seconds);
}

// Writes one axis only, so an x tween and a y tween can run together on the same object.
Tween TweenEngine::AnchoredX(GameObject& obj, float to, float seconds) {
    Finite(to, "anchored x");
    Ref<RectTransform> rt(EnsureRect(obj));
    auto from = std::make_shared<float>();
    return Make(
        &obj, AliveWhile(rt), [rt, from] { *from = rt->anchoredPosition().x; },
        [rt, from, to](float k) { rt->SetAnchoredX(*from + (to - *from) * k); }, seconds);
}

Tween TweenEngine::AnchoredY(GameObject& obj, float to, float seconds) {
    Finite(to, "anchored y");
    Ref<RectTransform> rt(EnsureRect(obj));
    auto from = std::make_shared<float>();
    return Make(
        &obj, AliveWhile(rt), [rt, from] { *from = rt->anchoredPosition().y; },
        [rt, from, to](float k) { rt->SetAnchoredY(*from + (to - *from) * k); }, seconds);
}

Tween TweenEngine::Alpha(GameObject& obj, float to, float seconds) {
    // The group is tried first, so an object with both fades through its group.
    if (auto* g = obj.GetComponent<AlphaGroup>()) return Alpha(*g, to, seconds);
    if (auto* gr = obj.GetComponent<Graphic>()) return Alpha(*gr, to, seconds);
    throw std::invalid_argument("tween: " + obj.name() +
                                " has neither an alpha group nor a graphic to fade");
}

Tween TweenEngine::Alpha(AlphaGroup& group, float to, float seconds) {
    Finite(to, "alpha");
    Ref<AlphaGroup> ref(group);
    auto from = std::make_shared<float>();
    return Make(
        &group.gameObject(), AliveWhile(ref), [ref, from] { *from = ref->alpha; },
        [ref, from, to](float k) { ref->alpha = *from + (to - *from) * k; }, seconds);
}

Tween TweenEngine::Alpha(Graphic& graphic, float to, float seconds) {
    Finite(to, "alpha");
    Ref<Graphic> ref(graphic);
    auto from = std::make_shared<float>();
    return Make(
        &graphic.gameObject(), AliveWhile(ref), [ref, from] { *from = ref->alpha(); },
        [ref, from, to](float k) { ref->SetAlpha(*from + (to - *from) * k); }, seconds);
}

// The start is fixed by the caller, so capture does nothing. Without an owner, Cancel can't reach
// the tween, and it runs until it completes or is killed through its handle.
Tween TweenEngine::Value(float from, float to, float seconds, std::function<void(float)> onValue,
                         GameObject* owner) {
    Finite(from, "start value");
    Finite(to, "end value");
    std::function<bool()> alive = [] { return true; };
    if (owner) alive = AliveWhile(Ref<GameObject>(owner));
    return Make(
        owner, std::move(alive), [] {},
        [from, to, fn = std::move(onValue)](float k) {
            if (fn) fn(from + (to - from) * k);
        },
        seconds);
}

// ---- control ----

int TweenEngine::Cancel(GameObject& obj, bool complete) {
    int n = 0;
    // Copy: a completion callback may start or cancel other tweens.
    auto list = tweens_;
    for (auto& s : list) {
        // finished is tested at each entry because the callback of an earlier one may have killed
        // this tween; such a tween is not counted.
        if (s->finished || !s->hasOwner || s->owner.get() != &obj) continue;
        Tween(s).Kill(complete);
        ++n;
    }
    return n;
}

bool TweenEngine::IsTweening(const GameObject& obj) const {
    for (auto& s : tweens_)
        if (!s->finished && s->hasOwner && s->owner.get() == &obj) return true;
    return false;
}

int TweenEngine::ActiveCount() const {
    int n = 0;
    // Ended tweens can stay in the list until Advance sweeps it.
    for (auto& s : tweens_) n += s->finished ? 0 : 1;
    return n;
}

void TweenEngine::OnAfterSequences(Engine& engine) {
    Advance(engine.time().deltaTime, engine.time().unscaledDeltaTime);
}

void TweenEngine::Advance(float scaledSeconds, float realSeconds) {
    // Tweens started by a callback during this step begin in the next one.
    const size_t count = tweens_.size();
    for (size_t i = 0; i < count; ++i) {
        // The index and the copied pointer are needed because a callback that starts a tween can
        // make the vector reallocate.
        std::shared_ptr<TweenState> s = tweens_[i];
        if (s->finished) continue;
        if ((s->hasOwner && !s->owner) || !s->alive()) {
            s->finished = true;  // the target is gone: leave it alone
            continue;
        }
        float dt = s->realTime ? realSeconds : scaledSeconds;
        if (s->delayLeft > 0) {
            s->delayLeft -= dt;
            if (s->delayLeft > 0) continue;
            // Time left over from the delay goes to the tween: with 0.1 s to wait, a 0.25 s step
            // plays 0.15 s.
            dt = -s->delayLeft;
            s->delayLeft = 0;
        }
        if (!s->captured) {
            // Reading the start this late lets a tween delayed until after another begin from
            // where that one left the value.
            s->capture();
            s->captured = true;
        }
        s->elapsed += dt;
        bool done = false;
        int guard = 0;
        // One step may span several plays. With duration 1, elapsed 1.25 and three loops, the
        // first pass counts one play and carries 0.25 into the next.
        while (s->elapsed >= s->duration) {
            ++s->cycle;
            if (s->loops >= 0 && s->cycle >= s->loops) {
                done = true;
                break;
            }
            // A zero-length tween that loops forever plays once per step, not endlessly.
            if (s->duration <= 0 || ++guard > 1000) {
                // Past 1000 plays in one step the remaining time is dropped, which bounds the loop
                // for tiny durations.
                s->elapsed = 0;
                break;
            }
            s->elapsed -= s->duration;
        }
        if (done) {
            s->elapsed = s->duration;
            // Set before the callbacks, so that a Restart inside one can clear it and keep the
            // tween listed.
            s->finished = true;
            s->ApplyEnd();
            if (s->onUpdate) s->onUpdate(1);
            if (s->onComplete) {
                auto fn = s->onComplete;  // the callback may restart this very tween
                fn();
            }
            continue;
        }
        // Avoids dividing by zero; a zero-length tween with more plays to come counts as fully
        // played.
        float linear = s->duration > 0 ? s->elapsed / s->duration : 1;
        s->ApplyAt(linear);
        if (s->onUpdate) s->onUpdate(linear);
    }
    // Drop what ended (a restarted tween is listed again by Restart).
    std::erase_if(tweens_, [](const std::shared_ptr<TweenState>& s) {
        if (!s->finished) return false;
        // Cleared so that a later Restart can enlist the state again.
        s->listed = false;
        return true;
    });
}

}  // namespace sl
