#pragma once
// A canvas: the root of a UI tree. It is authored at a reference resolution and scaled to the
// window, blending between matching the width and matching the height (0 = width, 1 = height)
// so one layout fits wide and tall windows alike. Canvas units: the canvas's own rectangle runs
// from (0, 0) to size() with y up, and the canvas object sits at its centre.
#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/math_types.h"
#include "platform/core/object.h"

namespace sl {

class AudioSource;

class Canvas : public Component {
  public:
    Vec2 referenceResolution{1920, 1080};
    float matchWidthOrHeight = 0.5f;
    int sortingOrder = 0;  // higher canvases draw on top and take pointers first

    // Window pixels per canvas unit for a window of `screen` pixels.
    float ScaleFactor(Vec2 screen) const;
    // The canvas size in canvas units for the last laid-out screen.
    Vec2 size() const { return size_; }
    float scaleFactor() const { return scale_; }
    Vec2 ScreenToCanvas(Vec2 screenPixels) const { return screenPixels / scale_; }
    Vec2 CanvasToScreen(Vec2 canvasPoint) const { return canvasPoint * scale_; }

    // The sound a button or toggle on this canvas makes when the player presses it (a clip
    // path; empty: silent), heard the same wherever the camera is.
    std::string clickSound = "Sounds/Click";
    float clickVolume = 0.5f;  // 0..1
    // Plays the click sound once (controls call it when they take a click).
    void PlayClick();
    int clicksPlayed() const { return clicksPlayed_; }

    // Sizes the canvas for the window and lays out every rectangle below it.
    void Layout(Vec2 screenPixels);

    void Awake() override;
    ~Canvas() override;

    // Every canvas of this engine that has woken, whatever its state (callers filter): kept as
    // a list so the UI does not search every object for canvases each frame.
    static const std::vector<Canvas*>& Known() { return known_; }
    void VisitFields(FieldVisitor& v) const override;

  private:
    static inline std::vector<Canvas*> known_;
    Vec2 size_{1920, 1080};
    float scale_ = 1;
    Ref<AudioSource> clickSource_;
    int clicksPlayed_ = 0;
    // What the last layout pass saw (see Layout).
    bool laidOut_ = false;
    Vec2 laidOutSize_{0, 0};
    uint64_t laidOutVersion_ = 0;
};

}  // namespace sl
