// Building the drivable and the display car from the record, and the shared operations on it.
#include <gtest/gtest.h>

#include <cmath>

#include "car/car_assembly.h"
#include "car/car_keepers.h"
#include "car/car_paint.h"
#include "car/stock_car_properties.h"
#include "car/wheel_pose_follower.h"
#include "car_fixture.h"
#include "platform/audio/audio_source.h"
#include "platform/audio/clip_synth.h"
#include "platform/core/log.h"
#include "platform/physics/wheel_collider.h"
#include "platform/render/lens_flare.h"
#include "platform/render/material.h"
#include "platform/render/projector.h"
#include "platform/tween/prepared_tween.h"
#include "platform/tween/tween_engine.h"
#include "vehicle/vehicle_camera.h"
#include "vehicle/vehicle_controller.h"

namespace sl {
namespace {

// The collider sits on the same object as the wheel. It is used without a check, so the wheel must
// have one.
WheelCollider& Collider(const Ref<VehicleWheel>& w) {
    return *w->gameObject().GetComponent<WheelCollider>();
}

// An empty list fails for either value of visible, and so does a null entry. A car built without
// its flares therefore can't pass as one with its lights off.
bool AllVisible(const std::vector<Ref<LensFlare>>& flares, bool visible) {
    if (flares.empty()) return false;
    for (const auto& f : flares)
        if (!f || f->enabled() != visible) return false;
    return true;
}

TEST(CarAssembly, GamePlayCarIsCompleteAndStandsOnItsWheels) {
    CarWorld w;
    // The record is written before the car is created, because the build reads it. Its keys start
    // with the car's ID, here 130.
    w.prefs().setColor("130CurrentBodyColor", Color(0.2f, 0.4f, 0.6f, 1));
    w.prefs().setFloat("130CurrentBodySoftness", 0.5f);
    // A turned spawn point shows that the car takes over the rotation and not just the place.
    w.spawn->transform().SetEulerAngles({0, 90, 0});
    ASSERT_TRUE(CreateCarForGamePlay(*w.spawn));

    GameObject& car = *TheManager::carObject;
    VehicleController& vc = *TheManager::vehicleController;
    EXPECT_EQ(TheManager::scp->carID, "130");
    // Stops the test here if there is no camera, since the next lines read through it.
    ASSERT_TRUE(TheManager::vehicleCamera);
    EXPECT_EQ(TheManager::vehicleCamera->playerCar.get(), &car);
    EXPECT_TRUE(car.transform().Find("c"));
    EXPECT_TRUE(car.transform().Find("COM"));
    EXPECT_NEAR(car.transform().EulerAngles().y, 90, 0.01f);
    // The chase distance follows the car's view distance at the first-run setting of 1.
    EXPECT_NEAR(TheManager::vehicleCamera->TPSDistance,
                TheManager::scp->stockCarViewDistance * 1.195f, 1e-3f);

    // Paint from the record on the shared materials.
    EXPECT_FLOAT_EQ(TheManager::carMainMaterial->color().b, 0.6f);
    // The stored softness of 0.5 reaches this property scaled, as 0.46, while the reflection
    // property below takes it unchanged.
    EXPECT_FLOAT_EQ(TheManager::carMainMaterial->GetFloat("_Glossiness"), 0.5f * 0.92f);
    EXPECT_FLOAT_EQ(TheManager::carMainMaterial->GetFloat("_ReflectionGlossiness"), 0.5f);
    ASSERT_TRUE(TheManager::carMainMaterial->mainTexture());
    EXPECT_EQ(TheManager::carMainMaterial->mainTexture()->name, "Plain/000");

    // Lights: the tail lights on, everything else off.
    EXPECT_TRUE(AllVisible(TheManager::backLensFlares, true));
    EXPECT_TRUE(AllVisible(TheManager::brakeLensFlares, false));
    EXPECT_TRUE(AllVisible(TheManager::reverseLensFlares, false));
    EXPECT_TRUE(AllVisible(TheManager::headLensFlares, false));
    ASSERT_TRUE(TheManager::nosLightEffectParent);
    EXPECT_FALSE(TheManager::nosLightEffectParent->activeSelf());
    EXPECT_EQ(TheManager::nosLights.size(), TheManager::brakeLensFlares.size());

    // Wheels: four rims scaled by the tire size ("010": 1.21), right ones turned round, four
    // tires, four calipers following their wheels (the right ones mirrored), damper 3000.
    for (int i = 0; i < 4; ++i) {
        ASSERT_TRUE(TheManager::rims[size_t(i)] && TheManager::tires[size_t(i)]);
        EXPECT_FLOAT_EQ(TheManager::rims[size_t(i)]->transform().LocalScale().y, 1.21f);
        // Odd indices are the right side. The w of a rotation is the cosine of half its angle, so
        // a half turn gives 0 and no turn gives 1.
        EXPECT_NEAR(TheManager::rims[size_t(i)]->transform().LocalRotation().w, i % 2 ? 0.0f : 1.0f,
                    1e-4f);
    }
    ASSERT_EQ(TheManager::calipers.size(), 4u);
    // A scale of -1 on x mirrors the caliper, so the same model fits the right side.
    EXPECT_EQ(TheManager::calipers[1]->transform().LocalScale().x, -1);
    EXPECT_TRUE(TheManager::calipers[0]->GetComponent<WheelPoseFollower>()->isLeft);
    // One wheel from each axle and each side stands for the four.
    for (const auto& wheel : {vc.FrontLeftWheelCollider, vc.RearRightWheelCollider})
        EXPECT_FLOAT_EQ(Collider(wheel).suspensionSpring().damper, 3000);
    EXPECT_EQ(TheManager::currentPartsPosition->layer(), 9);
    EXPECT_EQ(TheManager::rims[2]->layer(), 9);
    EXPECT_TRUE(TheManager::carInstantiated);
    EXPECT_NEAR(TheManager::stockFrontPositionX, 0.77f, 1e-4f);

    // Performance handed over and the tank filled.
    EXPECT_FLOAT_EQ(vc.engineTorque, TheManager::engineTorqueToSet / 1.4f);
    EXPECT_FLOAT_EQ(vc.brakeTorque, 6000);
    TheManager::RefillNOSTank();
    EXPECT_FLOAT_EQ(vc.NoS, 100);

    // On the ground within two seconds, on all four wheels, the body clear of the road, and the
    // rims where their wheels are.
    w.Seconds(2);
    // The two seconds above give the suspension time to settle; straight after the build the
    // wheels need not touch the ground yet.
    for (const auto& wheel : vc.allWheelColliders) EXPECT_TRUE(wheel->isGrounded());
    const float y = car.transform().Position().y;
    EXPECT_GT(y, -0.05f);
    EXPECT_LT(y, 0.15f);
    Vec3 pose;
    Quat q;
    // Fills in where the physics puts the wheel. The object that carries the rim must be within
    // 0.001 of it, or the visible wheel would float beside the simulated one.
    Collider(vc.FrontLeftWheelCollider).GetWorldPose(pose, q);
    EXPECT_LT(glm::length(TheManager::currentWheelPositions[0]->transform().Position() - pose),
              1e-3f);
}

TEST(CarAssembly, StoredStanceIsLimitedAndCamberWidensTheTrack) {
    struct Case {
        float storedHeight, applied;
    };
    // A stored height is held between limits when the car is built: 0.8 comes down to 0.5, 0.01
    // goes up to 0.06 and 0.3 passes unchanged. Each case gets a world of its own, so no earlier
    // car is involved.
    for (const Case& c : {Case{0.8f, 0.5f}, Case{0.01f, 0.06f}, Case{0.3f, 0.3f}}) {
        CarWorld w;
        w.prefs().setFloat("130CurrentSuspensionHeightValue", c.storedHeight);
        w.prefs().setFloat("130CurrentCamberValue", 0);
        ASSERT_TRUE(CreateCarForGamePlay(*w.spawn));
        EXPECT_FLOAT_EQ(
            Collider(TheManager::vehicleController->RearLeftWheelCollider).suspensionDistance(),
            c.applied);
    }
    CarWorld w;
    // With a camber of 0 the wheel positions read below hold no widening yet.
    w.prefs().setFloat("130CurrentCamberValue", 0);
    ASSERT_TRUE(CreateCarForGamePlay(*w.spawn));
    VehicleController& vc = *TheManager::vehicleController;
    // Copied before SetSuspension moves the wheels, as the checks measure the distance from here.
    const float fl = Collider(vc.FrontLeftWheelCollider).transform().LocalPosition().x;
    const float rr = Collider(vc.RearRightWheelCollider).transform().LocalPosition().x;
    SetSuspension(20, 0.2f);
    // Left wheels lie towards negative x, so outwards means minus here and plus on the right. At a
    // camber of 20 the front wheel moves 0.05 and the rear one 0.1, twice as far.
    EXPECT_NEAR(Collider(vc.FrontLeftWheelCollider).transform().LocalPosition().x, fl - 0.05f,
                1e-5f);
    EXPECT_NEAR(Collider(vc.RearRightWheelCollider).transform().LocalPosition().x, rr + 0.1f,
                1e-5f);
    EXPECT_FLOAT_EQ(Collider(vc.FrontRightWheelCollider).camber(), 20);
    EXPECT_FLOAT_EQ(Collider(vc.FrontRightWheelCollider).suspensionDistance(), 0.2f);
}

TEST(CarAssembly, RimSizeByTireSize) {
    // The factor doesn't rise with the ID: it falls from 1.21 for "010" to 0.75 for "070". An
    // empty ID gives 1, which leaves the rim at its own size.
    const std::pair<const char*, float> table[] = {{"010", 1.21f}, {"020", 1.17f}, {"030", 1.09f},
                                                   {"040", 1.0f},  {"050", 0.9f},  {"060", 0.8f},
                                                   {"070", 0.75f}, {"080", 1.0f},  {"", 1.0f}};
    for (const auto& [id, factor] : table) EXPECT_FLOAT_EQ(CurrentRimSize(id), factor) << id;
}

TEST(CarAssembly, UnderglowReplacesThePlainShadow) {
    CarWorld w;
    w.prefs().setInt("130CarLedEnabled", 1);
    w.prefs().setColor("130CurrentCarLedColor", Color(0, 1, 0, 1));
    ASSERT_TRUE(CreateCarForGamePlay(*w.spawn));
    CarKeeper& keeper = *TheManager::carKeeper;
    ASSERT_TRUE(keeper.ledProjector);
    Projector& led = *keeper.ledProjector->GetComponent<Projector>();
    // The projector must use the shared material itself, so that a later colour change on it shows
    // under the car.
    EXPECT_EQ(led.material, TheManager::carLedMat);
    EXPECT_FLOAT_EQ(TheManager::carLedMat->color().g, 1);
    // 0.55 times 1.15 is 0.6325 of the car's length, so a car 4 long gets a size of 2.53.
    EXPECT_NEAR(led.orthographicSize, TheManager::scp->shape.lengthM * 0.55f * 1.15f, 1e-4f);
    // The plain shadow is checked only after time has passed, since a destroyed object may last
    // until the end of its frame.
    w.Seconds(0.02f);
    EXPECT_FALSE(keeper.shadowProjector);
}

TEST(CarAssembly, LensFlaresFollowTheDirection) {
    CarWorld w;
    ASSERT_TRUE(CreateCarForGamePlay(*w.spawn));
    VehicleController& vc = *TheManager::vehicleController;
    vc.direction = 0;
    // Switched on by hand, so that the call below has something to turn off. The steps of this
    // test build on each other: every call starts from the lights the one before left.
    SetFlaresVisible(TheManager::reverseLensFlares, true);
    SetActiveLensFlares(true);  // standing still: only the reverse lights go off
    EXPECT_TRUE(AllVisible(TheManager::reverseLensFlares, false));
    EXPECT_TRUE(AllVisible(TheManager::brakeLensFlares, false));
    vc.direction = 1;
    SetActiveLensFlares(true);
    EXPECT_TRUE(AllVisible(TheManager::brakeLensFlares, true));
    // Going straight from 1 to -1 shows that the brake flares lit a moment ago are turned off, not
    // just that the reverse ones come on.
    vc.direction = -1;
    SetActiveLensFlares(true);
    EXPECT_TRUE(AllVisible(TheManager::reverseLensFlares, true));
    EXPECT_TRUE(AllVisible(TheManager::brakeLensFlares, false));
    // An input of 0.5 gives an intensity of 1, so the input isn't simply copied into the material.
    SetBrakeMaterial(0.5f);
    EXPECT_FLOAT_EQ(TheManager::brakeLightMat->GetFloat("_Intensity"), 1);
}

TEST(CarAssembly, MissingContentIsNamedAndStopsTheBuild) {
    CarWorld w;
    // A missing rim stops the build, while a missing vinyl, tried further down, is only logged and
    // the car still appears. In both cases the log has to give the content path that wasn't found.
    w.prefs().setString("130CurrentRimID", "999");
    LogCapture log;
    EXPECT_FALSE(CreateCarForGamePlay(*w.spawn));
    EXPECT_TRUE(log.Contains("Wheels/Rims/999"));
    // The same spawn point is used again, so a failed build must leave it fit for another try.
    w.prefs().setString("130CurrentRimID", "001");
    w.prefs().setString("130CurrentVinylName", "777");
    EXPECT_TRUE(CreateCarForGamePlay(*w.spawn));
    EXPECT_TRUE(log.Contains("Vinyls/Plain/777"));
}

TEST(CarAssembly, MenuCarIsBodyAndWheelsOnly) {
    CarWorld w;
    w.prefs().setString("130CurrentTireSizeID", "070");
    ASSERT_TRUE(CreateCarForMenu(*w.spawn, true));
    ASSERT_TRUE(TheManager::carPartsSimple);
    // Without a controller the display car can't be driven, and the manager's pointer checked next
    // must be empty as well, so that nothing takes this car for a drivable one.
    EXPECT_FALSE(TheManager::carPartsSimple->GetComponent<VehicleController>());
    EXPECT_FALSE(TheManager::vehicleController);
    // Tire size "070" gives the factor 0.75, the same as for the drivable car.
    EXPECT_FLOAT_EQ(TheManager::rims[3]->transform().LocalScale().z, 0.75f);
    EXPECT_TRUE(TheManager::carPartsSimple->transform().Find("CarShadow_130"));
    EXPECT_EQ(TheManager::currentPartsPosition->layer(), 9);
}

TEST(CarAssembly, DriftGripSwitchesCurvesAndBack) {
    CarWorld w;
    ASSERT_TRUE(CreateCarForGamePlay(*w.spawn));
    w.Seconds(0.1f);  // the wheels take their start curves when the car starts
    VehicleWheel& rl = *TheManager::vehicleController->RearLeftWheelCollider;
    WheelCollider& c = Collider(TheManager::vehicleController->RearLeftWheelCollider);
    // A copy, not a reference, because the curve on the collider is about to change and its
    // stiffness is compared with this one.
    const WheelFrictionCurve start = c.sidewaysFriction();
    // Setting the flag alone changes no wheel; the call after it puts the curves on.
    TheManager::driftMode = true;
    ReapplyDriftGrip();
    EXPECT_FLOAT_EQ(c.forwardFriction().extremumSlip, 0.25f);
    EXPECT_FLOAT_EQ(c.sidewaysFriction().extremumSlip, 0.4f);
    EXPECT_FLOAT_EQ(c.sidewaysFriction().asymptoteValue, 0.75f);
    // Drift mode reshapes the curve but keeps its stiffness as it was.
    EXPECT_FLOAT_EQ(c.sidewaysFriction().stiffness, start.stiffness);
    EXPECT_GE(c.forceAppPointDistance(), 0.1f);
    TheManager::driftMode = false;
    // Works on one wheel. With the flag off it goes back to the curve and the force distance the
    // wheel stored at its start, so those must have been taken before drift mode was first used.
    ApplyDriftGrip(rl);
    EXPECT_FLOAT_EQ(c.sidewaysFriction().extremumSlip, rl.startSidewaysFrictionCurve.extremumSlip);
    EXPECT_FLOAT_EQ(c.forceAppPointDistance(), rl.startForceAppPointDistance);
}

TEST(CarAssembly, LayerEditorActsWhenItsModeSays) {
    CarWorld w;
    struct Case {
        bool useStart, callManually;
        int afterAwake, afterStart;
    };
    // With both flags off the layer is set on Awake, and with useStart only on Start. callManually
    // wins over useStart: in the last two cases the layer stays 0, because nobody calls the
    // component.
    for (const Case& c : {Case{false, false, 4, 4}, Case{true, false, 0, 4},
                          Case{false, true, 0, 0}, Case{true, true, 0, 0}}) {
        GameObject* root;
        {
            // Awake waits until this scope closes, so the component sees the fields set below and
            // not their defaults. The child is made inside it too, so it is there when the layer
            // is passed down.
            Engine::BuildScope scope(w.engine);
            root = &w.engine.CreateObject("Layered");
            w.engine.CreateObject("Child", root);
            LayerEditor& e = root->AddComponent<LayerEditor>();
            e.useStart = c.useStart;
            e.callManually = c.callManually;
            e.layerNo = 4;
        }
        // Looks at the child, which shows that the layer reaches below the object holding the
        // component.
        EXPECT_EQ(root->transform().GetChild(0).gameObject().layer(), c.afterAwake);
        // Long enough for a frame, in which Start runs.
        w.Seconds(0.02f);
        EXPECT_EQ(root->transform().GetChild(0).gameObject().layer(), c.afterStart);
    }
}

TEST(CarAssembly, TweenersReplayThePreparedTween) {
    CarWorld w;
    w.engine.AddSystem<TweenEngine>();
    GameObject& panel = w.engine.CreateObject("Panel");
    PreparedTween& t = panel.AddComponent<PreparedTween>();
    t.property = TweenProperty::Scale;
    t.from = {0, 0, 0};
    t.to = {1, 1, 1};
    // Left off on purpose, so that it can run only if ScaleTweener enables it.
    t.SetEnabled(false);
    ScaleTweener(panel);
    EXPECT_TRUE(t.enabled());
    EXPECT_TRUE(t.IsPlaying());
    // No frame has run since the call, so the starting value of 0 must be applied at once;
    // otherwise the panel would flash at full size.
    EXPECT_FLOAT_EQ(panel.transform().LocalScale().x, 0);
    LogCapture log;
    // The panel has no alpha tween. The call must survive that and name the object in the log, and
    // the capture starts only here so that the message can't come from the scale call.
    AlphaTweener(panel);
    EXPECT_TRUE(log.Contains("Panel"));
}

}  // namespace
}  // namespace sl
