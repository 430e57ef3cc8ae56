/*
 * Moves a RectMask's insets frame by frame so that a panel is uncovered or covered again. OpenAnim
 * takes the size of the motion from the canvas, stores it in w and h and starts the Open sequence;
 * CloseAnim starts Close, which reads the stored w and h again, so an opening has to come first.
 * Both sequences wait out their delay and then await one or two Steps in a row. Inset changes go
 * through SetInsets, which does nothing without a mask.
 */
#include "ui/anim_dash.h"

#include <algorithm>
#include <cmath>

#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/ui/canvas.h"
#include "platform/ui/layout.h"

namespace sl {

// Attaching twice to the same widget gives the same component with its earlier settings, so
// callers set each field they depend on.
AnimDash& AttachAnimDash(GameObject& root, std::string_view path) {
    Ref<RectMask> mask;
    BindWidget(root, path, mask);
    AnimDash* dash = mask->gameObject().GetComponent<AnimDash>();
    if (!dash) dash = &mask->gameObject().AddComponent<AnimDash>();
    dash->rect = mask;
    return *dash;
}

void AnimDash::Awake() {
    if (!rect) rect = gameObject().GetComponent<RectMask>();
}

Vec2 AnimDash::ScreenSize() const {
    // Insets are canvas units, so the "screen" is the canvas the mask lives on; a mask without
    // a canvas above it falls back to the window.
    if (const Canvas* canvas = gameObject().GetComponentInParent<Canvas>()) return canvas->size();
    return engine().input().screenSize;
}

void AnimDash::SetInsets(Vec4 insets) {
    if (RectMask* m = rect.get()) m->insets = insets;
}

template <class F>
Sequence AnimDash::Step(float seconds, F at, Vec4 final) {
    // The first frame shows p = 0, and each later one adds the real time that has passed. With 0.2
    // s and frames of 0.05 s, p runs 0, 0.25, 0.5, 0.75. A length of 0 skips the loop and goes
    // straight to the final insets.
    float e = 0;
    while (e < seconds) {
        SetInsets(at(std::clamp(e / seconds, 0.0f, 1.0f)));
        co_await NextFrame{};
        e += engine().time().unscaledDeltaTime;
    }
    // The loop ends before p reaches 1, so the end position has to be set on its own.
    SetInsets(final);
}

void AnimDash::OpenAnim() {
    Vec2 screen = ScreenSize();
    if (move == MoveFrom::center) {
        w = std::floor(screen.x / 2);
        h = std::floor(screen.y / 2);
        // Set before the sequence starts, so the panel is already collapsed while delayStart runs.
        // On a 1920 x 1080 canvas with both minus values at 10, the insets are 950 and 530, which
        // leaves a strip of 20 x 20 in the middle.
        SetInsets({w - minusW, h - minusH, w - minusW, h - minusH});
    } else {
        w = screen.x;
        h = screen.y;
        if (move == MoveFrom::right) SetInsets({w, 0, 0, 0});
    }
    openSeq_ = StartSequence(Open());
}

void AnimDash::CloseAnim() {
    closeSeq_ = StartSequence(Close());
}

Sequence AnimDash::Open() {
    co_await WaitReal{delayStart};
    // The step lambdas capture this local by reference; it stays alive because Open is only
    // suspended while it awaits a Step.
    const float sideW = w - minusW;
    if (move == MoveFrom::center) {
        // The height opens first at the strip's width, then the width follows. Without twoStep the
        // height is full from the first frame of the width step.
        if (twoStep) {
            const float sideH = h - minusH;
            co_await Step(
                timeStepH,
                [&](float p) {
                    return Vec4{sideW, sideH * (1 - p), sideW, sideH * (1 - p)};
                },
                Vec4{sideW, 0, sideW, 0});
        }
        co_await Step(
            timeStepW,
            [&](float p) {
                return Vec4{sideW * (1 - p), 0, sideW * (1 - p), 0};
            },
            Vec4{0, 0, 0, 0});
    } else if (move == MoveFrom::right) {
        // Only the left inset shrinks, from w to 0, so the panel appears from its right edge;
        // minusW and minusH play no part here.
        co_await Step(
            timeStepW,
            [&](float p) {
                return Vec4{w * (1 - p), 0, 0, 0};
            },
            Vec4{0, 0, 0, 0});
    } else {
        // No motion: the panel keeps its insets for the step, then shows unmasked.
        Vec4 held = rect ? rect->insets : Vec4{0, 0, 0, 0};
        co_await Step(
            timeStepW, [&](float) { return rect ? rect->insets : held; }, Vec4{0, 0, 0, 0});
    }
}

Sequence AnimDash::Close() {
    co_await WaitReal{delayFinish};
    const float sideW = w - minusW;
    if (move == MoveFrom::center) {
        // The width closes before the height, the reverse of opening.
        co_await Step(
            timeStepW,
            [&](float p) {
                return Vec4{sideW * p, 0, sideW * p, 0};
            },
            Vec4{sideW, 0, sideW, 0});
        if (twoStep) {
            // Closing runs to the full half height, while opening starts from h - minusH.
            co_await Step(
                timeStepH,
                [&](float p) {
                    return Vec4{sideW, h * p, sideW, h * p};
                },
                Vec4{sideW, h, sideW, h});
        }
    } else if (move == MoveFrom::right) {
        co_await Step(
            timeStepW,
            [&](float p) {
                return Vec4{0, 0, w * p, 0};
            },
            Vec4{0, 0, w, 0});
    } else {
        Vec4 held = rect ? rect->insets : Vec4{0, 0, 0, 0};
        co_await Step(
            timeStepW, [&](float) { return rect ? rect->insets : held; }, Vec4{0, 0, w, 0});
    }
}

void AnimDash::DescribeActions(ActionList& a) const {
    a.Add("OpenAnim", &AnimDash::OpenAnim);
    a.Add("CloseAnim", &AnimDash::CloseAnim);
}

void AnimDash::VisitFields(FieldVisitor& v) const {
    v("twoStep", twoStep);
    v("timeStepH", timeStepH);
    v("timeStepW", timeStepW);
    v("move", static_cast<int32_t>(move));
    v("w", w);
    v("h", h);
    v("minusW", minusW);
    v("minusH", minusH);
    v("delayStart", delayStart);
    v("delayFinish", delayFinish);
}

}  // namespace sl
