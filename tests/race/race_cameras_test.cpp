/*
 * Runs both cameras through whole engine frames, setting car speed or keys between frames and
 * reading the resulting transform and field of view. The driver camera takes its place from the
 * seat and its width from the car's speed, while the flyby camera is moved by keys alone.
 */
#include <gtest/gtest.h>

#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/transform.h"
#include "platform/render/camera.h"
#include "race/car_engine.h"
#include "race/race_cameras.h"

namespace sl {
namespace {

TEST(DriverCam, FollowsTheSeatAndWidensWithSpeedUpToFifty) {
    Engine e;
    GameObject& carObj = e.CreateObject("Car");
    CarEngine& car = carObj.AddComponent<CarEngine>();
    GameObject& seat = e.CreateObject("Seat", &carObj);
    seat.transform().SetLocalPosition({-0.4f, 1, 0});
    GameObject& camObj = e.CreateObject("Driver Camera");
    Camera& cam = camObj.AddComponent<Camera>();
    // Set before the first frame, because DriverCam takes the camera's own angle as the base it
    // widens from: 30 plus a reading of 5 gives 35.
    cam.fieldOfView = 30;
    DriverCam& dc = camObj.AddComponent<DriverCam>();
    dc.target = &seat;
    dc.car = &car;
    car._start = false;                             // on the grid: nothing drives
    car.io.localVelocity = {0, 0, 5 / 3.2369363f};  // a speed reading of 5
    e.Frame(0.02f);
    e.Frame(0.02f);
    EXPECT_FLOAT_EQ(dc.defaultFOV, 30);
    EXPECT_NEAR(cam.fieldOfView, 35, 1e-3f);
    // A reading of about 194, which would widen the view far beyond 50 if it were not capped.
    car.io.localVelocity = {0, 0, 60};
    carObj.transform().SetPosition({10, 0, 20});
    carObj.transform().SetRotation(AngleAxis(90, kVecUp));
    // One second of frames lets the camera catch up with the sudden move and quarter turn; the
    // rotation is allowed to lag slightly more than the position.
    for (int i = 0; i < 50; ++i) e.Frame(0.02f);
    EXPECT_FLOAT_EQ(cam.fieldOfView, 50);
    const Vec3 p = camObj.transform().Position();
    const Vec3 s = seat.transform().Position();
    EXPECT_NEAR(glm::length(p - s), 0, 1e-4f);
    EXPECT_LT(QuatAngle(camObj.transform().Rotation(), seat.transform().Rotation()), 0.5f);
}

TEST(CameraFlyby, MovesAlongTheViewFasterWithShiftAndClimbsWithE) {
    Engine e;
    GameObject& obj = e.CreateObject("Flyby");
    obj.AddComponent<Camera_Flyby>();
    e.input().SetKey("w", true);
    e.Frame(0.1f);
    EXPECT_NEAR(obj.transform().Position().z, 10, 1e-3f);  // 100 units/s
    e.input().SetKey("left_shift", true);
    e.input().SetKey("left_ctrl", true);  // Shift wins
    e.Frame(0.1f);
    // From 10 to 50 in a tenth of a second is 400 units/s, four times the plain speed even with
    // Control held.
    EXPECT_NEAR(obj.transform().Position().z, 50, 1e-3f);
    // Keys stay down until cleared, so each one is released before the next direction is measured.
    // Control is left held.
    e.input().SetKey("w", false);
    e.input().SetKey("left_shift", false);
    e.input().SetKey("e", true);
    e.Frame(0.1f);
    // Control does not slow the climb: 10 in a tenth of a second is still 100 units/s.
    EXPECT_NEAR(obj.transform().Position().y, 10, 1e-3f);
    e.input().SetKey("e", false);
    e.input().SetKey("d", true);  // slow sideways under Control
    e.Frame(0.1f);
    // Sideways it does: 2.5 in the same time is 25 units/s, a quarter of the plain speed.
    EXPECT_NEAR(obj.transform().Position().x, 2.5f, 1e-3f);
}

}  // namespace
}  // namespace sl
