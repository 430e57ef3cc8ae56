#pragma once
// The three ways to steer in free roam, picked in the pause settings and stored as
// "CurrentControllerType": two arrow buttons whose input ramps up while held, a steering wheel
// turned by dragging round its centre, and tilting the device. Each has its own sensitivity,
// stored as the slider's fill − 0.5 (−0.5..0.5).
//
// On a computer the arrows are the A/D (or arrow) keys and the d-pad, the wheel is dragged with
// the mouse (the keys turn it too), and tilt is the gamepad stick, the A/D keys or the mouse's
// x across the window.
#include <memory>

#include "platform/core/component.h"
#include "platform/core/math_types.h"
#include "platform/ui/graphic.h"
#include "platform/ui/pointer.h"

namespace sl {

class SliderPercentage;
struct Sprite;

enum class SteeringLayout : int32_t { arrows = 0, wheel = 1, tilt = 2 };

// A stored sensitivity held to −0.5..0.5; anything else (damaged store, not a number) is 0.
float CheckedSensitivity(float stored);
// Per second the arrow input rises while held: 0.5 .. 3.5.
inline float ArrowRampRate(float s) {
    return (CheckedSensitivity(s) * 1.5f + 1) * 2;
}
// Degrees the wheel turns for full lock: about 171.4 at 0.5, 1,200 at −0.5.
inline float WheelMaxAngle(float s) {
    return 300 / (CheckedSensitivity(s) * 1.5f + 1);
}
// Steer per unit of sideways acceleration: 0.05 .. 1.55.
inline float TiltFactor(float s) {
    return CheckedSensitivity(s) * 1.5f + 0.8f;
}

// The two arrow buttons' ramps: each side rises at `sensitivity` per second while held and falls
// at `gravity` while released; the steer is right − left.
struct ArrowsRamp {
    float sensitivity = 2, gravity = 5;
    float leftInput = 0, rightInput = 0;
    float Step(bool left, bool right, float dt);
};

// The steering wheel. The pointer and the wheel's centre are both in the canvas's units, so the
// dead zone round the centre is in canvas units too.
class SteeringWheel : public Component, public PointerHandler {
  public:
    float maxAngle = 500;             // degrees for full lock
    float wheelFreeSpeed = 10;        // degrees per frame back to centre once let go
    float centerDeadZoneRadius = 20;  // canvas units
    float keyTurnLocksPerSecond = 2;  // the keys turn it to full lock in half a second
    bool Interactable = true;
    float wheelAngle = 0, wheelTempAngle = 0, wheelNewAngle = 0;
    bool isHold = false;
    Vec2 wheelCenter{0, 0}, touchPos{0, 0};  // canvas units

    // The angle between up and `d` (0..180 degrees; 0 when `d` is nearly zero).
    static float AngleFromUp(Vec2 d);
    // Steer −1..1: the angle's share of full lock, to hundredths (halves to even).
    float GetInput() const;
    int GetAngle() const;
    bool isPressed() const { return isHold; }

    // The drag, in canvas units.
    void Press(Vec2 canvasPoint);
    void Drag(Vec2 canvasPoint);
    void Release() { isHold = false; }
    // One frame: `keys` −1..1 turns the wheel while it is not held; a free wheel returns.
    void Tick(float keys, float dt);

    uint32_t HandledPointerEvents() const override {
        return kPointerDown | kPointerUp | kDragEvents;
    }
    void OnPointerDown(const PointerData& e) override;
    void OnDrag(const PointerData& e) override { Drag(e.position); }
    void OnPointerUp(const PointerData&) override { Release(); }
    bool UseDragThreshold() const override { return false; }
    void VisitFields(FieldVisitor& v) const override;
};

// An on-screen arrow button: held while the pointer is down on it.
class ArrowsControlButton : public Component, public PointerHandler {
  public:
    bool right = false;
    bool pressing = false;
    uint32_t HandledPointerEvents() const override { return kPointerDown | kPointerUp; }
    void OnPointerDown(const PointerData&) override { pressing = true; }
    void OnPointerUp(const PointerData&) override { pressing = false; }
};

// The layout switch, the sensitivities and the steer each frame.
class SteeringControls : public Component {
  public:
    SteeringLayout layout = SteeringLayout::arrows;
    ArrowsRamp arrows;
    float tiltSensitivity = 0.8f;  // the tilt factor
    Ref<GameObject> controllerArrows, controllerSteering, controllerAccelerometer;
    Ref<Image> arrowsActivateButton, steeringactivateButton, tiltActivateButton;
    Ref<ArrowsControlButton> leftButton, rightButton;
    Ref<SteeringWheel> steeringWheelController;
    Ref<GameObject> wheelImage, tiltMarker;
    Ref<SliderPercentage> arrowSensitivitySlider, steeringWheelSensitivitySlider,
        tiltSensitivitySlider;
    float steer = 0;  // the last steer handed to the car
    Color activatedColor{0.95f, 0.65f, 0.1f, 1}, idleColor{0.28f, 0.31f, 0.4f, 0.95f};

    void Start() override;
    void Update() override;
    // The steer for this frame from the chosen layout. `controlSteer` is the "steer" control
    // (keys and stick); the arrows read it as their two buttons, the wheel turns by it.
    float Steer(float controlSteer, float dt);
    void ResetInputs();

    void ActivateArrowsController() { Activate(SteeringLayout::arrows); }
    void ActivateSteeringController() { Activate(SteeringLayout::wheel); }
    void ActivateTiltController() { Activate(SteeringLayout::tilt); }
    void Activate(SteeringLayout l);
    // Arrows, wheel, tilt, arrows, ... (a key on the pause screen).
    void NextLayout() { Activate(SteeringLayout((int32_t(layout) + 1) % 3)); }
    // Called by the settings sliders: store fill − 0.5 and apply.
    void SetArrowSensitivity();
    void SetSteeringWheelSensitivity();
    void SetTiltSensitivity();
    void DescribeActions(ActionList& a) const override;
    void VisitFields(FieldVisitor& v) const override;

  private:
    void ShowLayout();
    void ApplySensitivities();
    float StoreFromSlider(const Ref<SliderPercentage>& s, const char* key);
    Vec2 lastMouse_{-1, -1};
};

// A steering-wheel picture: a rim with three spokes, for the wheel layout.
std::shared_ptr<Sprite> PaintSteeringWheel(int size);

}  // namespace sl

namespace sl {
class Engine;
// Builds the three layouts' panels under `hud`, the layout selectors and the sensitivity sliders
// on the pause panel's `settingPage`, and the component that runs them.
SteeringControls& InstallSteeringControls(Engine& engine, GameObject& hud, GameObject& settingPage);
}  // namespace sl
