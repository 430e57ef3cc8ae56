/*
 * Replays a stored tween on its own object: the start value is written directly, then a matching
 * TweenEngine tween runs to the target with the component's delay, ease and loop settings.
 * SetValue and PlayFromStart switch over the same properties and have to address the same target
 * for each. The running tween is held in tween_, which Stop ends; when it completes by itself, the
 * listeners run first and the named action last.
 */
#include "platform/tween/prepared_tween.h"

#include <array>

#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/tween/tween_engine.h"
#include "platform/ui/alpha_group.h"
#include "platform/ui/graphic.h"
#include "platform/ui/named_action.h"
#include "platform/ui/rect_transform.h"

namespace sl {

void PreparedTween::SetValue(Vec3 v) {
    Transform& t = transform();
    switch (property) {
        // The group wins over the graphic, the same order TweenEngine::Alpha uses. With neither,
        // nothing is written here and TweenEngine::Alpha then throws.
        case TweenProperty::Alpha:
            if (auto* g = GetComponent<AlphaGroup>())
                g->alpha = v.x;
            else if (auto* gr = GetComponent<Graphic>())
                gr->SetAlpha(v.x);
            break;
        case TweenProperty::Position:
            t.SetPosition(v);
            break;
        case TweenProperty::LocalPosition:
            t.SetLocalPosition(v);
            break;
        case TweenProperty::AnchoredPosition:
            EnsureRect(gameObject()).SetAnchoredPosition({v.x, v.y});
            break;
        case TweenProperty::Scale:
            t.SetLocalScale(v);
            break;
        case TweenProperty::Rotation:
            t.SetLocalEulerAngles(v);
            break;
    }
}

void PreparedTween::PlayFromStart() {
    // The old tween has to end first, or it would go on writing the property beside the new one.
    // The new one reads its start only after the delay, so from must already be in place.
    Stop();
    SetValue(from);
    TweenEngine& te = TweenEngine::Of(engine());
    GameObject& obj = gameObject();
    switch (property) {
        case TweenProperty::Alpha:
            tween_ = te.Alpha(obj, to.x, duration);
            break;
        case TweenProperty::Position:
            tween_ = te.Move(obj, to, duration);
            break;
        case TweenProperty::LocalPosition:
            tween_ = te.MoveLocal(obj, to, duration);
            break;
        case TweenProperty::AnchoredPosition:
            tween_ = te.Anchored(obj, {to.x, to.y}, duration);
            break;
        case TweenProperty::Scale:
            tween_ = te.Scale(obj, to, duration);
            break;
        case TweenProperty::Rotation:
            tween_ = te.RotateLocal(obj, to, duration, RotateMode::Euler);
            break;
    }
    Ref<PreparedTween> self(this);
    tween_.SetDelay(delay)
        .SetEase(ease)
        .SetLoops(loops, loopType)
        .SetRealTime(realTime)
        .OnComplete([self] {
            PreparedTween* p = self.get();
            if (!p || p->IsDestroyed()) return;
            // Listeners run from a copy because one may change onFinished. One may also remove
            // this component, so self is tested again before the action.
            auto listeners = p->onFinished;
            for (auto& fn : listeners) fn();
            if (self && !p->onFinishedAction.empty()) {
                std::string err = CallNamedAction(p->gameObject(), p->onFinishedAction);
                if (!err.empty()) Log::Error(ObjectPath(p->gameObject()) + ": " + err);
            }
        });
}

void PreparedTween::Stop() {
    // Leaves the property where it is and does not run the completion callback.
    if (tween_.IsActive()) tween_.Kill();
}

void PreparedTween::OnEnable() {
    if (playOnEnable) PlayFromStart();
}

void PreparedTween::VisitFields(FieldVisitor& v) const {
    v("property", int(property));
    v("from", from);
    v("to", to);
    v("duration", duration);
    v("delay", delay);
    v("playing", IsPlaying());
}

PreparedTween* FindPreparedTween(GameObject& obj, TweenProperty property) {
    for (auto& c : obj.Components())
        if (auto* p = dynamic_cast<PreparedTween*>(c.get());
            p && !p->IsDestroyed() && p->property == property)
            return p;
    return nullptr;
}

bool ParseTweenProperty(std::string_view name, TweenProperty& out) {
    static const std::array<std::pair<std::string_view, TweenProperty>, 6> names{{
        {"alpha", TweenProperty::Alpha},
        {"position", TweenProperty::Position},
        {"localPosition", TweenProperty::LocalPosition},
        {"anchoredPosition", TweenProperty::AnchoredPosition},
        {"scale", TweenProperty::Scale},
        {"rotation", TweenProperty::Rotation},
    }};
    // Matching is case-sensitive, unlike EaseFromName, and out stays unchanged when nothing
    // matches.
    for (auto& [n, p] : names)
        if (n == name) return out = p, true;
    return false;
}

}  // namespace sl
