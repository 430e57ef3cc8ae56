// The car's views in the free-roam scene (chase, hood, inside, cinematic), the HUD's map and
// mirror cameras, and the traffic's head-lamp glows.
#include <gtest/gtest.h>

#include "car/car_keepers.h"
#include "freeroam/camera_rigs.h"
#include "freeroam/lens_flares.h"
#include "freeroam/menu_controller.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/packages/time_of_day_sky.h"
#include "platform/render/camera.h"
#include "platform/render/lens_flare.h"
#include "platform/render/mesh_renderer.h"
#include "platform/store/preference_store.h"
#include "platform/tween/prepared_tween.h"
#include "platform/ui/raw_image.h"
#include "scenes/registry.h"
#include "state/the_manager.h"
#include "support/freeroam_scene.h"
#include "vehicle/vehicle_camera.h"

namespace sl {
namespace {

// Runs the car's views in the loaded free-roam scene, where the controller, the camera rig and the
// car have to agree. Requests go in through the controller or the engine's controls, frames carry
// them on, and the outcome is read from the rig: its mode and the object it hangs under. The scene
// has to be loaded before the rig is fetched, since the reference in TheManager belongs to that
// scene. Other tests follow the map and mirror cameras to their HUD pictures, the look control's
// orbit, and the sun's glare by the hour.
class FreeroamCamerasTest : public FreeroamScene {
  protected:
    FreeroamCamerasTest() {
        LoadFreeroam(0.5f);
        rig = TheManager::vehicleCamera.get();
    }
    // The object the camera rig hangs under (null: the world).
    GameObject* RigParent() const {
        Transform* p = rig->gameObject().transform().Parent();
        return p ? &p->gameObject() : nullptr;
    }
    VehicleCamera* rig = nullptr;
};

TEST_F(FreeroamCamerasTest, TheCameraControlAlternatesChaseAndHoodAndTheOtherViewsComeByName) {
    ASSERT_NE(mc, nullptr);
    ASSERT_NE(rig, nullptr);
    CarKeeper* keeper = TheManager::carKeeper.get();
    ASSERT_NE(keeper, nullptr);
    EXPECT_EQ(mc->currentCameraMode, "TPS");
    const std::pair<const char*, CameraMode> cycle[] = {
        {"Hood", CameraMode::FPS}, {"TPS", CameraMode::TPS}, {"Hood", CameraMode::FPS}};
    for (const auto& [mode, rigMode] : cycle) {
        mc->ChangeCamera();
        EXPECT_EQ(mc->currentCameraMode, mode);
        EXPECT_EQ(rig->cameraMode, rigMode);
    }
    // Three presses end on the hood, so the rig now hangs on the hood anchor; the inside view that
    // follows must switch that anchor off.
    EXPECT_EQ(RigParent(), keeper->hoodCameraTransform.get());

    mc->UseInsideCamera();
    EXPECT_EQ(mc->currentCameraMode, "Inside");
    EXPECT_EQ(RigParent(), keeper->insideCameraTransform.get());
    EXPECT_FALSE(keeper->hoodCameraTransform->activeSelf());

    mc->UseCinematicCamera();
    EXPECT_EQ(mc->currentCameraMode, "Cinematic");
    EXPECT_TRUE(mc->usingCinematicCamera);
    GameObject* positions = TheManager::cinematicCameraPositionsParent.get();
    ASSERT_NE(positions, nullptr);
    const int first = mc->cinematicIndex;
    EXPECT_EQ(RigParent(), &positions->transform().GetChild(first).gameObject());
    // The cut comes a second of real time later, to one of the positions but the last.
    for (int i = 0; i < 6; ++i) {
        mc->ChangeCinematicCameraPosition();
        // The wait of 1.1 seconds outlasts the one-second delay, so each pass sees its cut
        // finished before asking for the next.
        Run(1.1f);
        // Asserted because GetChild takes this index next, and a negative one would mean that no
        // position was found.
        ASSERT_GE(mc->cinematicIndex, 0);
        EXPECT_LT(mc->cinematicIndex, positions->transform().ChildCount() - 1);
        GameObject& spot = positions->transform().GetChild(mc->cinematicIndex).gameObject();
        EXPECT_EQ(RigParent(), &spot);
        PreparedTween* glide = FindPreparedTween(spot, TweenProperty::LocalPosition);
        ASSERT_NE(glide, nullptr);
        EXPECT_TRUE(glide->IsPlaying());  // the cut replays the place's glide
    }
    // Back to the chase view: the positions hidden, the rig free, the control at its start.
    mc->UseTPSCamera();
    EXPECT_FALSE(positions->activeSelf());
    EXPECT_FALSE(mc->usingCinematicCamera);
    EXPECT_EQ(RigParent(), nullptr);
    // The last press before the cinematic view had left the control on the hood, so without a
    // reset this press would give the chase view.
    mc->ChangeCamera();
    EXPECT_EQ(mc->currentCameraMode, "Hood");
}

TEST_F(FreeroamCamerasTest, ACarWithOneOrNoCinematicPositionNeverDividesByZero) {
    GameObject* positions = TheManager::cinematicCameraPositionsParent.get();
    ASSERT_NE(positions, nullptr);
    // Taking child 0 away shortens the list on each pass, so index 0 stays valid and the loop ends
    // with one position left.
    while (positions->transform().ChildCount() > 1)
        positions->transform().GetChild(0).SetParent(nullptr);
    mc->UseCinematicCamera();
    EXPECT_EQ(mc->cinematicIndex, 0);
    mc->ChangeCinematicCameraPosition();
    Run(1.1f);
    EXPECT_EQ(mc->cinematicIndex, 0);
    EXPECT_EQ(RigParent(), &positions->transform().GetChild(0).gameObject());

    // The rig leaves the last position before that is detached, and the chase view becomes the one
    // that the refused request must keep.
    mc->UseTPSCamera();
    positions->transform().GetChild(0).SetParent(nullptr);
    LogCapture log;
    mc->UseCinematicCamera();  // nothing to stand at: the chase view stays
    EXPECT_EQ(mc->currentCameraMode, "TPS");
    EXPECT_TRUE(log.Contains("no cinematic camera positions"));
}

TEST_F(FreeroamCamerasTest, TheMapAndTheMirrorFollowTheCarIntoTheirPictures) {
    GameObject* car = TheManager::carObject.get();
    ASSERT_NE(car, nullptr);
    GpsCam* map = engine.FindObjectOfType<GpsCam>();
    MirrorCam* mirror = engine.FindObjectOfType<MirrorCam>();
    ASSERT_NE(map, nullptr);
    ASSERT_NE(mirror, nullptr);
    Camera* mapCam = map->gameObject().GetComponent<Camera>();
    Camera* mirrorCam = mirror->gameObject().GetComponent<Camera>();
    ASSERT_TRUE(mapCam && mirrorCam);
    ASSERT_TRUE(mapCam->targetTexture && mirrorCam->targetTexture);
    // The map looks straight down from high above the car, the car's heading up.
    const Vec3 carAt = car->transform().Position();
    const Vec3 mapAt = map->transform().Position();
    EXPECT_NEAR(mapAt.x, carAt.x, 0.5f);
    EXPECT_GT(mapAt.y - carAt.y, 100);
    EXPECT_LT(map->transform().Forward().y, -0.99f);
    // With the camera looking straight down, its forward axis cannot show the heading; its up axis
    // has to match the car's forward instead.
    EXPECT_GT(glm::dot(map->transform().Up(), car->transform().Forward()), 0.99f);
    EXPECT_TRUE(mapCam->targetTexture->unlit);
    EXPECT_FALSE(mapCam->targetTexture->shadows);
    // The mirror looks back from the roof and leaves the car's body out.
    EXPECT_LT(glm::dot(mirror->transform().Forward(), car->transform().Forward()), -0.99f);
    GameObject* body = TheManager::currentPartsPosition.get();
    ASSERT_NE(body, nullptr);
    // Passing true takes in inactive parts, so one that is switched on later is checked as well.
    // Each layer is one bit of the mask: layer 3 would be 1 << 3 = 8.
    for (MeshRenderer* r : body->GetComponentsInChildren<MeshRenderer>(true))
        EXPECT_EQ(mirrorCam->cullingMask & (1 << r->gameObject().layer()), 0)
            << r->gameObject().name() << " on layer " << r->gameObject().layer();
    // The HUD shows the two pictures, the mirror's turned round.
    RawImage* mapPic = engine.Find("Canvas/FreeroamHud/MiniMap/Picture")->GetComponent<RawImage>();
    RawImage* mirrorPic =
        engine.Find("Canvas/FreeroamHud/Mirror/Picture")->GetComponent<RawImage>();
    ASSERT_TRUE(mapPic && mirrorPic);
    EXPECT_EQ(mapPic->texture, mapCam->targetTexture);
    EXPECT_EQ(mirrorPic->texture, mirrorCam->targetTexture);
    // With x greater than z, the horizontal texture coordinate runs backwards across the picture,
    // which swaps left and right as a mirror does.
    EXPECT_GT(mirrorPic->uvRect.x, mirrorPic->uvRect.z);
    EXPECT_NE(engine.FindObjectOfType<TakeScreenshot>(), nullptr);

    engine.controls().Set("gas", 1);
    Run(2);
    const Vec3 movedCar = car->transform().Position();
    EXPECT_GT(glm::length(movedCar - carAt), 2);
    EXPECT_NEAR(map->transform().Position().x, movedCar.x, 0.5f);
    EXPECT_NEAR(map->transform().Position().z, movedCar.z, 0.5f);
}

TEST_F(FreeroamCamerasTest, HoldingTheLookControlOrbitsTheCarAndLettingGoGivesTheChaseBack) {
    OrbitLook* look = engine.FindObjectOfType<OrbitLook>();
    CFMMouseOrbit* orbit = rig->gameObject().GetComponent<CFMMouseOrbit>();
    ASSERT_TRUE(look && orbit);
    EXPECT_FALSE(orbit->enabled());
    // The pointer is placed before the look starts, so that only the later move of 100 pixels
    // counts as a drag.
    engine.input().PointerMove(0, {400, 300});
    engine.controls().Set("look", 1);
    Run(0.5f);
    EXPECT_EQ(rig->cameraMode, CameraMode::ORBIT);
    EXPECT_TRUE(orbit->enabled());
    // Drag the mouse: the rig swings round the car.
    const float yawBefore = orbit->x;
    engine.input().PointerMove(0, {500, 300});
    Run(1);
    // 100 pixels are 10 units of mouse x, and 10 × 250 × 0.02 = 50°.
    EXPECT_NEAR(orbit->x, yawBefore + 50, 1e-3f);
    const Vec3 car = TheManager::carObject->transform().Position();
    EXPECT_NEAR(glm::length(orbit->GoalPosition() - car), rig->TPSDistance, 1.5f);
    engine.controls().Set("look", 0);
    Run(kFrame);
    EXPECT_EQ(rig->cameraMode, CameraMode::TPS);
    EXPECT_FALSE(orbit->enabled());
    // The camera key while looking: the hood view wins and the look ends.
    engine.controls().Set("look", 1);
    Run(kFrame);
    // The look control is still held here, so the look has to notice that the mode changed under
    // it. Letting go afterwards must not bring the chase view back over the hood.
    mc->ChangeCamera();
    Run(kFrame);
    EXPECT_EQ(mc->currentCameraMode, "Hood");
    EXPECT_FALSE(look->looking);
    engine.controls().Set("look", 0);
    Run(kFrame);
    EXPECT_EQ(rig->cameraMode, CameraMode::FPS);
}

TEST_F(FreeroamCamerasTest, TheSunHasAGlareThatIsGoneAtNight) {
    TimeOfDaySky* sky = engine.FindObjectOfType<TimeOfDaySky>();
    ASSERT_NE(sky, nullptr);
    ASSERT_NE(sky->sunFlare.get(), nullptr);
    EXPECT_TRUE(sky->sunFlare->directional);
    sky->SetHour(12);
    // The glare is read after a frame has run, since setting the hour alone need not have updated
    // the flare yet.
    Run(kFrame);
    EXPECT_GT(sky->sunFlare->brightness, 1);
    sky->SetHour(23);
    Run(kFrame);
    EXPECT_EQ(sky->sunFlare->brightness, 0);
}

}  // namespace
}  // namespace sl
