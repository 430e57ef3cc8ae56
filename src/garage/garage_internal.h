#pragma once
// Small helpers shared by the garage controller's files.
#include <string>

#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/tween/tween_engine.h"
#include "platform/ui/graphic.h"

namespace sl::garage {

inline TweenEngine& Tweens() {
    return TweenEngine::Of(Engine::Current());
}
// Slides a widget to an anchored x over 0.3 s with the in-out back easing.
inline void SlideX(const Ref<GameObject>& obj, float x, float seconds = 0.3f) {
    if (GameObject* o = obj.get()) {
        Tweens().Cancel(*o);
        Tweens().AnchoredX(*o, x, seconds).SetEase(Ease::InOutBack);
    }
}

}  // namespace sl::garage
