// The three steering layouts: their sensitivity mappings, the arrow ramps, the wheel's drag (one
// coordinate space, the dead zone in it), tilt, and the layout switch in the scene.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "freeroam/menu_controller.h"
#include "freeroam/steering_layouts.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/input/input.h"
#include "platform/store/preference_store.h"
#include "platform/ui/canvas.h"
#include "platform/ui/rect_transform.h"
#include "scenes/registry.h"
#include "state/the_manager.h"
#include "support/freeroam_scene.h"
#include "ui/slider_percentage.h"
#include "vehicle/vehicle_controller.h"

namespace sl {
namespace {

TEST(SteeringSensitivity, StoredValuesMapToRatesAnglesAndFactors) {
    struct Case {
        float stored, ramp, maxAngle, tilt;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    for (const Case& c :
         {Case{-0.5f, 0.5f, 1200, 0.05f}, Case{0, 2, 300, 0.8f}, Case{0.5f, 3.5f, 171.4286f, 1.55f},
          // A damaged store is held to the slider's range, never divides by 0.
          Case{-2.0f / 3, 0.5f, 1200, 0.05f}, Case{9, 3.5f, 171.4286f, 1.55f},
          Case{nan, 2, 300, 0.8f}}) {
        SCOPED_TRACE(c.stored);
        EXPECT_NEAR(ArrowRampRate(c.stored), c.ramp, 1e-4f);
        EXPECT_NEAR(WheelMaxAngle(c.stored), c.maxAngle, 1e-3f);
        EXPECT_NEAR(TiltFactor(c.stored), c.tilt, 1e-4f);
    }
}

TEST(ArrowsRamp, RisesAtTheSensitivityAndFallsAtFivePerSecond) {
    struct Step {
        bool left, right;
        float seconds, steer;
    };
    ArrowsRamp r;  // stored 0: 2 per second
    r.sensitivity = ArrowRampRate(0);
    const Step steps[] = {
        {false, true, 0.25f, 0.5f},                              // half way after a quarter second
        {false, true, 0.25f, 1.0f},                              // full after half a second
        {false, true, 1.0f, 1.0f},                               // and held there
        {false, false, 0.1f, 0.5f},                              // released: back at 5 per second
        {false, false, 0.1f, 0.0f}, {true, false, 0.5f, -1.0f},  // the left arrow the same way
        {true, true, 0.5f, 0.0f},                                // both held: they cancel
    };
    for (const Step& s : steps) {
        float steer = 0;
        const int frames = int(std::lround(s.seconds / 0.01f));
        for (int i = 0; i < frames; ++i) steer = r.Step(s.left, s.right, 0.01f);
        EXPECT_NEAR(steer, s.steer, 1e-4f);
    }
}

TEST(SteeringWheelDrag, TurnsAboutItsCentreInTheSameUnits) {
    SteeringWheel w;
    w.maxAngle = 300;
    w.centerDeadZoneRadius = 20;
    w.wheelCenter = {400, 300};  // far from the origin: a mixed space would never turn
    w.Press({400, 400});         // straight above the centre
    w.Drag({500, 300});          // a quarter turn clockwise, to the right
    EXPECT_NEAR(w.wheelAngle, 90, 1e-3f);
    EXPECT_NEAR(w.GetInput(), 0.3f, 1e-6f);
    w.Drag({401, 200});  // on, to the bottom
    EXPECT_NEAR(w.wheelAngle, 180, 1);
    w.Drag({300, 300});  // on round the left: the angle from up shrinks, the wheel turns on
    EXPECT_NEAR(w.wheelAngle, 270, 2);
    w.Drag({400, 400});  // full lock holds
    EXPECT_NEAR(w.wheelAngle, 300, 1e-3f);
    EXPECT_EQ(w.GetInput(), 1.0f);

    SteeringWheel back;
    back.wheelCenter = {400, 300};
    back.Press({400, 400});
    back.Drag({300, 300});  // anticlockwise from the top: left
    EXPECT_NEAR(back.wheelAngle, -90, 1e-3f);
    // Inside the dead zone the pointer only moves the reference, not the wheel.
    back.Drag({405, 290});
    EXPECT_NEAR(back.wheelAngle, -90, 1e-3f);
}

TEST(SteeringWheelDrag, ReturnsByItsFreeSpeedAndRoundsHalvesToEven) {
    SteeringWheel w;
    w.maxAngle = 200;
    w.wheelAngle = 25;
    w.Tick(0, 1.0f / 60);
    EXPECT_FLOAT_EQ(w.wheelAngle, 15);  // 10 degrees a frame, whatever the frame time
    w.Tick(0, 1.0f / 60);
    w.Tick(0, 1.0f / 60);  // less than a step left: straight to centre
    EXPECT_FLOAT_EQ(w.wheelAngle, 0);
    struct Case {
        float angle, input;
    };
    for (const Case& c : {Case{1, 0}, Case{3, 0.02f}, Case{-3, -0.02f}, Case{100, 0.5f}}) {
        w.wheelAngle = c.angle;
        EXPECT_FLOAT_EQ(w.GetInput(), c.input) << c.angle;
    }
    // A held key turns the free wheel to full lock in half a second.
    w.wheelAngle = 0;
    for (int i = 0; i < 30; ++i) w.Tick(1, 1.0f / 60);
    EXPECT_NEAR(w.wheelAngle, 200, 1e-3f);
    EXPECT_EQ(w.GetAngle(), 200);
}

class SteeringSceneTest : public FreeroamScene {
  protected:
    void Load() {
        ASSERT_TRUE(LoadFreeroam(0.3f));
        s = mc->steering.get();
        ASSERT_NE(s, nullptr);
        vc = TheManager::vehicleController.get();
        ASSERT_NE(vc, nullptr);
    }
    // Whole frames: a duration of whole frames never runs one more.
    void Run(float seconds) {
        for (float t = 0; t < seconds - 1e-4f; t += kFrame) engine.Frame(kFrame);
    }
    SteeringControls* s = nullptr;
    VehicleController* vc = nullptr;
};

TEST_F(SteeringSceneTest, TheStoredLayoutAndSensitivitiesSteerTheCar) {
    engine.prefs().setInt("CurrentControllerType", 0);
    engine.prefs().setFloat("ArrowSensitivity", 0.5f);  // 3.5 per second
    Load();
    EXPECT_TRUE(s->controllerArrows->activeSelf());
    EXPECT_FALSE(s->controllerSteering->activeSelf());
    engine.controls().Set("steer", 1);
    Run(0.2f);
    EXPECT_NEAR(vc->steerInput, 0.7f, 0.06f);  // ramping, not at once
    Run(0.2f);
    EXPECT_FLOAT_EQ(vc->steerInput, 1);
    engine.controls().Set("steer", 0);

    // V on the pause screen steps to the next layout, the wheel; the tilt selector then picks tilt.
    MenuController* mc = TheManager::menuController.get();
    mc->PauseGame();
    engine.controls().Set("steering", 1);
    Run(0.05f);
    engine.controls().Set("steering", 0);
    Run(0.05f);
    EXPECT_EQ(engine.prefs().getInt("CurrentControllerType"), 1);
    EXPECT_TRUE(s->controllerSteering->activeSelf());
    mc->PlayGame();
    Run(0.05f);
    // Tilt: the device's lean times the factor (0.8 at the stored default).
    s->ActivateTiltController();
    EXPECT_EQ(engine.prefs().getInt("CurrentControllerType"), 2);
    EXPECT_TRUE(s->controllerAccelerometer->activeSelf());
    EXPECT_FALSE(s->controllerArrows->activeSelf());
    engine.input().acceleration = {0.5f, 0, -0.87f};
    Run(0.05f);
    EXPECT_NEAR(vc->steerInput, 0.4f, 1e-4f);
}

TEST_F(SteeringSceneTest, TheSlidersStoreFillLessAHalfAndApplyIt) {
    engine.prefs().setInt("CurrentControllerType", 1);
    Load();
    EXPECT_TRUE(s->controllerSteering->activeSelf());
    ASSERT_NE(s->steeringWheelController.get(), nullptr);
    EXPECT_NEAR(s->steeringWheelController->maxAngle, 300, 1e-3f);
    struct Case {
        Ref<SliderPercentage> SteeringControls::*slider;
        const char* key;
    };
    for (const Case& c :
         {Case{&SteeringControls::arrowSensitivitySlider, "ArrowSensitivity"},
          Case{&SteeringControls::steeringWheelSensitivitySlider, "SteeringWheelSensitivity"},
          Case{&SteeringControls::tiltSensitivitySlider, "TiltSensitivity"}}) {
        SliderPercentage* sl = (s->*c.slider).get();
        ASSERT_NE(sl, nullptr) << c.key;
        EXPECT_NEAR(sl->value(), 0.5f, 1e-4f) << c.key;  // stored 0 shows half way
        sl->slider->SetFillAmount(1);
        sl->UpdateLabel();  // as a drag ends: the setter runs
        EXPECT_NEAR(engine.prefs().getFloat(c.key), 0.5f, 1e-4f) << c.key;
    }
    EXPECT_NEAR(s->arrows.sensitivity, 3.5f, 1e-4f);
    EXPECT_NEAR(s->steeringWheelController->maxAngle, 171.4286f, 1e-3f);
    EXPECT_NEAR(s->tiltSensitivity, 1.55f, 1e-4f);
    // The mouse drags the on-screen wheel round its centre: from its top to its right side is a
    // quarter turn clockwise, whatever the window's scale.
    engine.input().screenSize = {1280, 720};
    engine.Frame(1.0f / 60);
    GameObject& wheel = s->steeringWheelController->gameObject();
    auto* rect = wheel.GetComponent<RectTransform>();
    const Canvas* canvas = wheel.GetComponentInParent<Canvas>();
    ASSERT_NE(rect, nullptr);
    ASSERT_NE(canvas, nullptr);
    const float k = canvas->scaleFactor();
    const Vec2 c = rect->CanvasBounds().center() * k;
    engine.input().PointerDown(0, c + Vec2(0, 60));
    engine.Frame(1.0f / 60);
    EXPECT_TRUE(s->steeringWheelController->isHold);
    for (int i = 1; i <= 10; ++i) {
        const float a = float(i) * 9 * 0.0174533f;
        engine.input().PointerMove(0, c + Vec2(std::sin(a), std::cos(a)) * 60.0f);
        engine.Frame(1.0f / 60);
    }
    EXPECT_NEAR(s->steeringWheelController->wheelAngle, 90, 2);
    EXPECT_NEAR(vc->steerInput, 90 / 171.4286f, 0.02f);
    engine.input().PointerUp(0, c + Vec2(60, 0));
    engine.Frame(1.0f / 60);
    EXPECT_FALSE(s->steeringWheelController->isHold);
    s->steeringWheelController->wheelAngle = 0;
    // The keys turn the wheel layout's wheel, and it steers the car.
    engine.controls().Set("steer", -1);
    Run(0.25f);
    EXPECT_LT(vc->steerInput, -0.4f);
}

}  // namespace
}  // namespace sl
