/*
 * Turns arrow buttons, keys, an on-screen wheel or device tilt into one steer value, and keeps the
 * player's layout and sensitivities in the preference store. InstallSteeringControls builds the
 * widgets and binds them; Start then loads the stored choices into them. Steer advances the active
 * layout by one time step and keeps the result, while Update only draws the arrows, wheel and
 * marker from that state. Slider setters store a centred value and apply it at once; a layout
 * change goes through the ad call first and clears the old input.
 */
#include "freeroam/steering_layouts.h"

#include <algorithm>
#include <cmath>

#include "ads/ads_manager.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/input/controls.h"
#include "platform/input/input.h"
#include "platform/render/texture.h"
#include "platform/store/preference_store.h"
#include "platform/ui/layout.h"
#include "platform/ui/rect_transform.h"
#include "state/the_manager.h"
#include "ui/slider_percentage.h"

namespace sl {

namespace {
using P = AdsManager::PositionAds;
constexpr float kRadToDeg = 57.29578f;
constexpr float kFullTiltRadians = 0.7853982f;  // a mouse at the window's edge: 45°

}  // namespace

// Stored values run from -0.5 to 0.5 with 0 in the middle. The finite test comes first because a
// clamp lets NaN through; a stored 0.8 becomes 0.5 and NaN becomes 0.
float CheckedSensitivity(float stored) {
    return std::isfinite(stored) ? std::clamp(stored, -0.5f, 0.5f) : 0.0f;
}

// Each side has its own ramp from 0 to 1, rising by the sensitivity and falling by the gravity per
// second. At a sensitivity of 2, holding right for 0.1 s from rest gives 0.2. With both sides
// fully ramped the result is 0, and a change of direction blends as one ramp falls while the other
// rises.
float ArrowsRamp::Step(bool left, bool right, float dt) {
    auto ramp = [&](float& v, bool held) {
        v += held ? dt * sensitivity : -dt * gravity;
        v = std::clamp(v, 0.0f, 1.0f);
    };
    ramp(leftInput, left);
    ramp(rightInput, right);
    return rightInput - leftInput;
}

// ---------------------------------------------------------------- the wheel

float SteeringWheel::AngleFromUp(Vec2 d) {
    // The angle has no sign: a point straight right and one straight left both give 90, so Drag
    // has to work out the side itself.
    const float len = std::sqrt(d.x * d.x + d.y * d.y);
    // At the centre there is no direction, and dividing by the length would give NaN.
    if (len < 1e-5f) return 0;
    // Rounding can push the ratio just past 1, where acos would return NaN.
    return std::acos(std::clamp(d.y / len, -1.0f, 1.0f)) * kRadToDeg;
}

float SteeringWheel::GetInput() const {
    // Written as a negated test so that a NaN limit gives 0 too. Otherwise the result is the share
    // of full lock in hundredths: 50 of 180 degrees gives 0.28.
    if (!(maxAngle > 0)) return 0;
    // nearbyint rounds halves to even in the default rounding mode.
    return std::nearbyint(wheelAngle / maxAngle * 100) / 100;
}

int SteeringWheel::GetAngle() const {
    // Floor rounds towards the negative side, so -0.5 gives -1, not 0.
    return int(std::floor(wheelAngle));
}

void SteeringWheel::Press(Vec2 p) {
    isHold = true;
    touchPos = p;
    // The grab angle becomes the reference for the first Drag, so the wheel does not jump to the
    // finger.
    wheelTempAngle = AngleFromUp(touchPos - wheelCenter);
}

void SteeringWheel::Drag(Vec2 p) {
    if (!isHold || !Interactable) return;
    touchPos = p;
    const Vec2 d = touchPos - wheelCenter;
    wheelNewAngle = AngleFromUp(d);
    // Close to the centre a tiny movement swings the angle widely, so the wheel ignores it there.
    // Outside, moving from 30 to 50 degrees adds 20 on the right side and takes 20 off on the
    // left.
    if (std::sqrt(d.x * d.x + d.y * d.y) > centerDeadZoneRadius) {
        // Right of the centre a growing angle from up turns clockwise; left of it, anticlockwise.
        if (touchPos.x > wheelCenter.x)
            wheelAngle += wheelNewAngle - wheelTempAngle;
        else
            wheelAngle -= wheelNewAngle - wheelTempAngle;
        // Held at the lock, so dragging further stores up no extra turn and dragging back takes
        // effect at once.
        wheelAngle = std::clamp(wheelAngle, -maxAngle, maxAngle);
    }
    // Updated inside the dead zone as well; otherwise leaving it would apply all the skipped
    // movement in one jump.
    wheelTempAngle = wheelNewAngle;
}

void SteeringWheel::Tick(float keys, float dt) {
    // Keys act only while no pointer holds the wheel. With a limit of 200 and a rate of 2 locks
    // per second, a full key for 0.1 s adds 40 degrees. The early return keeps the spring-back
    // below from working against the keys.
    if (!isHold && keys != 0 && Interactable) {
        wheelAngle = std::clamp(wheelAngle + keys * maxAngle * keyTurnLocksPerSecond * dt,
                                -maxAngle, maxAngle);
        return;
    }
    if (isHold || std::fabs(wheelAngle) < 1e-3f) return;
    // The released wheel returns by a fixed step per call, and snaps to 0 when the step exceeds
    // what is left, so it cannot swing past the centre. With a step of 5, 12 goes to 7, 2 and then
    // 0.
    if (std::fabs(wheelFreeSpeed) > std::fabs(wheelAngle))
        wheelAngle = 0;
    else
        wheelAngle += wheelAngle > 0 ? -std::fabs(wheelFreeSpeed) : std::fabs(wheelFreeSpeed);
}

void SteeringWheel::OnPointerDown(const PointerData& e) {
    // The centre is measured again on each press, before Press takes its reference angle from it.
    // Without a RectTransform the former centre stays.
    if (auto* r = gameObject().GetComponent<RectTransform>())
        wheelCenter = r->CanvasBounds().center();
    Press(e.position);
}

void SteeringWheel::VisitFields(FieldVisitor& v) const {
    v("wheelAngle", wheelAngle);
    v("maxAngle", maxAngle);
    v("isHold", isHold);
}

std::shared_ptr<Sprite> PaintSteeringWheel(int size) {
    auto t = std::make_shared<Texture2D>(size, size, Color(0, 0, 0, 0));
    t->name = "SteeringWheel";
    // The radii are shares of the half size: 128 pixels give an outer radius of 63.5, a rim
    // starting at about 49.5 and a hub of about 14. Pixels outside rim, hub and spokes stay
    // transparent.
    const float c = float(size - 1) * 0.5f, outer = c, inner = c * 0.78f, hub = c * 0.22f;
    const Color rim(0.12f, 0.12f, 0.14f, 0.95f), grip(0.95f, 0.65f, 0.1f, 1);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const float dx = float(x) - c, dy = float(y) - c;
            const float r = std::sqrt(dx * dx + dy * dy);
            const float a = std::atan2(dx, dy) * kRadToDeg;  // 0 up, clockwise positive
            const bool onRim = r <= outer && r >= inner;
            const bool onHub = r <= hub;
            // Spokes to the left, the right and down.
            const bool spoke =
                r < inner && ((std::fabs(dy) < c * 0.09f && std::fabs(dx) > hub * 0.5f) ||
                              (dy < 0 && std::fabs(dx) < c * 0.09f));
            // The rim within 12 degrees of straight up gets the grip colour, which makes the
            // wheel's turn visible.
            if (onRim)
                t->SetPixel(x, y, std::fabs(a) < 12 ? grip : rim);
            else if (onHub || spoke)
                t->SetPixel(x, y, rim);
        }
    return Sprite::FromTexture(t, "SteeringWheel");
}

// ---------------------------------------------------------------- the layouts

void SteeringControls::Start() {
    PreferenceStore& p = engine().prefs();
    const int32_t type = p.getInt(TheManager::PlayerKey("CurrentControllerType"));
    // Any stored number other than 1 or 2 falls back to the arrows. Activate stores the enum's own
    // number, so these values must stay in step with SteeringLayout.
    layout = type == 1   ? SteeringLayout::wheel
             : type == 2 ? SteeringLayout::tilt
                         : SteeringLayout::arrows;
    ApplySensitivities();
    auto fill = [&](const Ref<SliderPercentage>& s, const char* key) {
        if (SliderPercentage* sl = s.get())
            if (Image* bar = sl->slider.get()) {
                // Shifts the stored range to a bar fill of 0 to 1: a stored 0.2 shows as 0.7.
                // StoreFromSlider does the reverse.
                bar->SetFillAmount(CheckedSensitivity(p.getFloat(TheManager::PlayerKey(key))) +
                                   0.5f);
                sl->UpdateLabel();
            }
    };
    fill(arrowSensitivitySlider, "ArrowSensitivity");
    fill(steeringWheelSensitivitySlider, "SteeringWheelSensitivity");
    fill(tiltSensitivitySlider, "TiltSensitivity");
    ShowLayout();
}

void SteeringControls::ApplySensitivities() {
    PreferenceStore& p = engine().prefs();
    arrows.sensitivity = ArrowRampRate(p.getFloat(TheManager::PlayerKey("ArrowSensitivity")));
    if (SteeringWheel* w = steeringWheelController.get())
        w->maxAngle = WheelMaxAngle(p.getFloat(TheManager::PlayerKey("SteeringWheelSensitivity")));
    tiltSensitivity = TiltFactor(p.getFloat(TheManager::PlayerKey("TiltSensitivity")));
}

void SteeringControls::Activate(SteeringLayout l) {
    // The action may run after this object has gone, so it holds a Ref and looks it up again
    // instead of capturing this.
    Ref<SteeringControls> self = *this;
    ShowInterstialOrRun(P::gameplay_settings, [self, l] {
        SteeringControls* s = self.get();
        if (!s) return;
        s->layout = l;
        s->engine().prefs().setInt(TheManager::PlayerKey("CurrentControllerType"), int32_t(l));
        // Clears what the former layout left behind, so that its steer is not carried into the new
        // one.
        s->ResetInputs();
        s->ShowLayout();
    });
}

void SteeringControls::ShowLayout() {
    Show(controllerArrows, layout == SteeringLayout::arrows);
    Show(controllerSteering, layout == SteeringLayout::wheel);
    Show(controllerAccelerometer, layout == SteeringLayout::tilt);
    auto mark = [&](const Ref<Image>& i, SteeringLayout l) {
        if (Image* img = i.get()) img->color = layout == l ? activatedColor : idleColor;
    };
    mark(arrowsActivateButton, SteeringLayout::arrows);
    mark(steeringactivateButton, SteeringLayout::wheel);
    mark(tiltActivateButton, SteeringLayout::tilt);
}

float SteeringControls::StoreFromSlider(const Ref<SliderPercentage>& s, const char* key) {
    const SliderPercentage* sl = s.get();
    // A missing slider yields the middle setting and leaves the stored preference untouched.
    if (!sl) return 0;
    const float stored = CheckedSensitivity(sl->value() - 0.5f);
    engine().prefs().setFloat(TheManager::PlayerKey(key), stored);
    return stored;
}

void SteeringControls::SetArrowSensitivity() {
    arrows.sensitivity = ArrowRampRate(StoreFromSlider(arrowSensitivitySlider, "ArrowSensitivity"));
}

void SteeringControls::SetSteeringWheelSensitivity() {
    const float s = StoreFromSlider(steeringWheelSensitivitySlider, "SteeringWheelSensitivity");
    if (SteeringWheel* w = steeringWheelController.get()) w->maxAngle = WheelMaxAngle(s);
}

void SteeringControls::SetTiltSensitivity() {
    tiltSensitivity = TiltFactor(StoreFromSlider(tiltSensitivitySlider, "TiltSensitivity"));
}

void SteeringControls::ResetInputs() {
    arrows.leftInput = arrows.rightInput = 0;
    // A button hidden while held might not see its release, so the pressed flags are cleared by
    // hand.
    if (ArrowsControlButton* b = leftButton.get()) b->pressing = false;
    if (ArrowsControlButton* b = rightButton.get()) b->pressing = false;
    steer = 0;
}

float SteeringControls::Steer(float controlSteer, float dt) {
    switch (layout) {
        case SteeringLayout::arrows: {
            const Controls& c = engine().controls();
            // Any one source is enough to hold a side: the passed steer beyond half, the key
            // action or the screen button. A passed steer of 0.4 counts as neither side.
            const bool left = controlSteer < -0.5f || c.Held("steer_left") ||
                              (leftButton && leftButton->pressing);
            const bool right = controlSteer > 0.5f || c.Held("steer_right") ||
                               (rightButton && rightButton->pressing);
            steer = arrows.Step(left, right, dt);
            break;
        }
        case SteeringLayout::wheel:
            if (SteeringWheel* w = steeringWheelController.get()) {
                // Tick must come before GetInput, so that this step's turn is already in the
                // returned steer. The clamp limits the key turn to its full rate.
                w->Tick(std::clamp(controlSteer, -1.0f, 1.0f), dt);
                steer = w->GetInput();
            } else {
                // Without a wheel the passed steer goes straight through.
                steer = controlSteer;
            }
            break;
        case SteeringLayout::tilt: {
            InputState& in = engine().input();
            // The mouse leans the device too: its x across the window, once it moves.
            const Vec2 m = in.PointerPosition(0);
            // Only a moved mouse writes the acceleration, so a resting one does not overwrite it
            // on every call.
            if (m != lastMouse_) {
                // While the last x is negative the new position is just recorded, without leaning
                // anything.
                if (lastMouse_.x >= 0 && in.screenSize.x > 0) {
                    const float half = in.screenSize.x * 0.5f;
                    const float lean = std::clamp((m.x - half) / half, -1.0f, 1.0f);
                    // The lean becomes a gravity direction: at x = 750 in a window 1000 wide it is
                    // 0.5, or 22.5 degrees, giving an x of about 0.38. A centred mouse gives x = 0
                    // and z = -1.
                    in.acceleration = {std::sin(lean * kFullTiltRadians), in.acceleration.y,
                                       -std::cos(lean * kFullTiltRadians)};
                }
                lastMouse_ = m;
            }
            // Not clamped here: the car holds its steer to −1..1.
            steer = in.acceleration.x * tiltSensitivity;
            break;
        }
    }
    return steer;
}

void SteeringControls::Update() {
    // A held arrow lights up; an idle one stays faint over the road.
    for (const Ref<ArrowsControlButton>& b : {leftButton, rightButton})
        if (ArrowsControlButton* a = b.get())
            if (Image* img = a->gameObject().GetComponent<Image>()) {
                // Read from the ramps and not from the buttons, so keys light the arrows too, and
                // an arrow stays lit until its ramp is back at 0.
                const bool held = a->right ? arrows.rightInput > 0 : arrows.leftInput > 0;
                img->color.a = held ? 0.95f : 0.45f;
            }
    if (GameObject* w = wheelImage.get())
        if (const SteeringWheel* sw = steeringWheelController.get())
            w->transform().SetLocalEulerAngles({0, 0, -sw->wheelAngle});
    // The marker moves up to 150 units to either side, so a steer of 0.5 puts it at 75. The clamp
    // is needed because the tilt steer can go beyond 1.
    if (GameObject* m = tiltMarker.get())
        if (auto* r = m->GetComponent<RectTransform>())
            r->SetAnchoredPosition({std::clamp(steer, -1.0f, 1.0f) * 150, 0});
}

void SteeringControls::DescribeActions(ActionList& a) const {
    a.Add("ActivateArrowsController", &SteeringControls::ActivateArrowsController);
    a.Add("ActivateSteeringController", &SteeringControls::ActivateSteeringController);
    a.Add("ActivateTiltController", &SteeringControls::ActivateTiltController);
    a.Add("SetArrowSensitivity", &SteeringControls::SetArrowSensitivity);
    a.Add("SetSteeringWheelSensitivity", &SteeringControls::SetSteeringWheelSensitivity);
    a.Add("SetTiltSensitivity", &SteeringControls::SetTiltSensitivity);
}

void SteeringControls::VisitFields(FieldVisitor& v) const {
    v("layout", int32_t(layout));
    v("steer", steer);
    v("arrowRate", arrows.sensitivity);
    v("tiltFactor", tiltSensitivity);
}

}  // namespace sl

namespace sl {

SteeringControls& InstallSteeringControls(Engine& engine, GameObject& hud,
                                          GameObject& settingPage) {
    GameObject& panels = LoadUiLayout(engine, "freeroam_steering", &hud);
    // Start skips any reference that is not bound, so the bindings below must be in place before
    // it runs or those widgets miss their stored values.
    SteeringControls& s = panels.AddComponent<SteeringControls>();
    s.controllerArrows = FindWidgetObject(panels, "Arrows");
    s.controllerSteering = FindWidgetObject(panels, "Wheel");
    s.controllerAccelerometer = FindWidgetObject(panels, "Tilt");
    s.tiltMarker = FindWidgetObject(panels, "Tilt/Marker");
    ArrowsControlButton& left =
        FindWidgetObject(panels, "Arrows/Left").AddComponent<ArrowsControlButton>();
    ArrowsControlButton& right =
        FindWidgetObject(panels, "Arrows/Right").AddComponent<ArrowsControlButton>();
    // Update uses this flag to choose which ramp lights the button.
    right.right = true;
    s.leftButton = left;
    s.rightButton = right;
    GameObject& wheel = FindWidgetObject(panels, "Wheel");
    s.steeringWheelController = wheel.AddComponent<SteeringWheel>();
    GameObject& picture = FindWidgetObject(panels, "Wheel/Picture");
    if (Image* img = picture.GetComponent<Image>()) img->sprite = PaintSteeringWheel(128);
    s.wheelImage = picture;

    // The select buttons and sliders live on the settings page, while the component that they
    // change sits with the panels under the HUD.
    GameObject& select = LoadUiLayout(engine, "freeroam_steering_select", &settingPage);
    BindWidget(select, "ArrowsSelect", s.arrowsActivateButton);
    BindWidget(select, "WheelSelect", s.steeringactivateButton);
    BindWidget(select, "TiltSelect", s.tiltActivateButton);
    s.arrowSensitivitySlider =
        AttachSliderPercentage(FindWidgetObject(settingPage, "Arrow"), typeOfSlider::arrow, &s);
    s.steeringWheelSensitivitySlider = AttachSliderPercentage(
        FindWidgetObject(settingPage, "SteeringWheel"), typeOfSlider::steeringWheel, &s);
    s.tiltSensitivitySlider =
        AttachSliderPercentage(FindWidgetObject(settingPage, "Tilt"), typeOfSlider::Tilt, &s);
    return s;
}

}  // namespace sl
