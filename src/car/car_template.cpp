/*
 * Assembles a complete drivable car in code from one StockCarData. BuildCarTemplate creates the
 * root, has BuildCarBody make the visible parts, and then adds colliders, rigid body, keepers,
 * wheels, smoke and the vehicle component, storing references to the parts in the keepers as it
 * goes. MakeWheel and TuneController copy the car's physics numbers onto each wheel collider and
 * the vehicle component. The order matters towards the end: the wheels and the rigid body must
 * exist before ConnectVehiclePhysics, and the store of dents comes after the vehicle component.
 */
#include "car/car_template.h"

#include <algorithm>
#include <memory>
#include <string>

#include "car/car_body.h"
#include "car/car_content.h"
#include "car/car_deformation.h"
#include "car/car_keepers.h"
#include "car/stock_car_properties.h"
#include "car/wheel_pose_follower.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/physics/collider.h"
#include "platform/physics/rigidbody.h"
#include "platform/physics/wheel_collider.h"
#include "platform/render/material.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/particle_system.h"
#include "platform/render/projector.h"
#include "state/the_manager.h"
#include "vehicle/vehicle_controller.h"
#include "vehicle/vehicle_physics.h"
#include "wheels/skid_effects.h"

namespace sl {

namespace {

// Creates one wheel collider under `parent`, with `centre` as the wheel's resting centre in the
// car's frame. That holds because the parent stays at the root's origin.
WheelCollider& MakeWheel(Engine& e, GameObject& parent, const char* name, const StockCarData& car,
                         const Vec3& centre) {
    const CarPhysics& p = car.physics;
    GameObject& o = e.CreateObject(name, &parent);
    // The mount is the top of the travel: at rest the spring stands at its target, which puts
    // the wheel centre where the shape draws it.
    const float travel = car.stockSuspensionHeight;
    // With 0.2 m of travel and a target of 0.5 the mount sits 0.1 m above the wheel centre; with a
    // target of 1, fully compressed, it sits right on it.
    o.transform().SetLocalPosition(centre + Vec3(0, travel * (1 - p.targetPosition), 0));
    WheelCollider& w = o.AddComponent<WheelCollider>();
    w.SetRadius(car.shape.wheelRadiusM);
    w.SetSuspensionDistance(travel);
    w.SetSuspensionSpring({p.spring, p.damper, p.targetPosition});
    w.SetWheelDampingRate(p.wheelDampingRate);
    w.SetForceAppPointDistance(p.forceAppPointDistance);
    w.SetForwardFriction(p.forwardFriction);
    w.SetSidewaysFriction(p.sidewaysFriction);
    // A 1200 kg car gets 80 kg wheels. The floor of 1 kg keeps the wheel's mass above zero
    // whatever the body weighs.
    w.SetMass(std::max(p.massKg / 15, 1.0f));
    return w;
}

// The divisors 1.4 and 1.2 and the 0..1 clamp match ComputeCarPerformance, so a car without
// upgrades has the same torque and top speed before and after the hand-over.
void TuneController(VehicleController& vc, const StockCarData& car) {
    const CarPhysics& p = car.physics;
    // Template values; the garage's performance values replace torque, top speed, gear delay and
    // the steering help when the free-roam car is built.
    vc.engineTorque = car.stockTorque / 1.4f;
    vc.maxspeed = car.stockTopSpeed / 1.2f;
    vc.gearShiftingDelay = car.stockGearDelay;
    vc.steerHelperLinearVelStrength = std::clamp(car.stockHandling, 0.0f, 1.0f);
    vc.maxEngineRPM = p.maxEngineRPM;
    vc.minEngineRPM = p.minEngineRPM;
    vc.totalGears = p.totalGears;
    vc.steerAngle = p.steerAngle;
    vc.orgSteerAngle = p.steerAngle;
    vc.highspeedsteerAngle = p.highspeedsteerAngle;
    vc.antiRollFrontHorizontal = p.antiRoll;
    vc.antiRollRearHorizontal = p.antiRoll;
    vc.wheelTypeChoise = WheelType::AWD;
}

}  // namespace

// `car` is copied into the StockCarProperties component as that is constructed, so the id is there
// by the time its Awake looks up the hit points.
GameObject& BuildCarTemplate(Engine& engine, const StockCarData& car) {
    const CarShape& s = car.shape;
    const CarPhysics& p = car.physics;
    GameObject& root = engine.CreateObject(car.carID + "_Car");
    root.AddComponent<StockCarProperties>(car);

    CarBodyParts parts = BuildCarBody(engine, root, car);

    // The shell: the lower body and the cabin. Both sit above the wheel mounts' reach of the
    // ground, so only the tyres touch the road.
    const float sill = 0.6f * s.wheelRadiusM, belt = 0.62f * s.heightM;
    BoxCollider& shell = root.AddComponent<BoxCollider>();
    // With the default shape the sill is at 0.198 m and the belt at 0.837 m, so this box is 0.639
    // m high and centred at 0.5175 m.
    shell.SetSize({s.widthM, belt - sill, s.lengthM});
    shell.SetCenter({0, (sill + belt) / 2, 0});
    GameObject& cabin = engine.CreateObject("CabinCollider", &root);
    BoxCollider& cabinBox = cabin.AddComponent<BoxCollider>();
    // Starts exactly at the belt and ends at the car's full height, so the two boxes meet without
    // a gap. It is narrower and shorter than the shell and set slightly to the rear.
    cabinBox.SetSize({s.widthM * 0.8f, s.heightM - belt, s.lengthM * 0.42f});
    cabinBox.SetCenter({0, (belt + s.heightM) / 2, -s.lengthM * 0.06f});

    Rigidbody& body = root.AddComponent<Rigidbody>();
    body.SetMass(p.massKg);
    body.SetCenterOfMass(p.centerOfMass);
    body.SetAngularDrag(p.angularDrag);

    GameObject& com = engine.CreateObject("COM", &root);
    // The marker must stand at the same point as the rigid body's centre of mass, because it is
    // what the vehicle component receives as its centerOfMass.
    com.transform().SetLocalPosition(p.centerOfMass);
    GameObject& target = engine.CreateObject("c", &root);
    target.transform().SetLocalPosition({0, s.heightM * 0.5f, 0});

    CarKeeper& keeper = root.AddComponent<CarKeeper>();
    GameObject& hoodCam = engine.CreateObject("HoodCamera", &root);
    hoodCam.transform().SetLocalPosition({0, s.heightM * 0.8f, s.lengthM * 0.2f});
    GameObject& insideCam = engine.CreateObject("InsideCamera", &root);
    insideCam.transform().SetLocalPosition(
        {-s.widthM * 0.2f, s.heightM * 0.75f, -s.lengthM * 0.02f});
    hoodCam.SetActive(false);
    insideCam.SetActive(false);
    keeper.hoodCameraTransform = hoodCam;
    keeper.insideCameraTransform = insideCam;
    GameObject& shadow = engine.CreateObject("ShadowProjector", &root);
    shadow.transform().SetLocalPosition({0, 2, 0});
    // Pitched by 90 degrees so that the projector looks straight down from 2 m above the car's
    // origin.
    shadow.transform().SetLocalEulerAngles({90, 0, 0});
    Projector& proj = shadow.AddComponent<Projector>();
    // Size follows the length and aspect ratio the outline: a car of 4.2 × 1.8 m gets 2.31 and
    // about 0.43.
    proj.orthographicSize = s.lengthM * 0.55f;
    proj.aspectRatio = s.widthM / s.lengthM;
    proj.material = std::make_shared<Material>("Transparent", "CarShadow");
    proj.material->SetColor(Color(0, 0, 0, 0.5f));
    keeper.shadowProjector = shadow;

    PartKeeperSimple& partKeeper = root.AddComponent<PartKeeperSimple>();
    // BuildCarBody has to deliver each of these parts, as the pointers are dereferenced here.
    partKeeper.partsParentPosition = *parts.partsParent;
    partKeeper.roofScoopPosition = *parts.roofScoop;
    LensFlaresArray& lights = root.AddComponent<LensFlaresArray>();
    lights.headlights = *parts.headlights;
    lights.brakelights = *parts.brakelights;
    lights.reverselights = *parts.reverselights;
    lights.indicators = *parts.indicators;
    lights.backlights = *parts.backlights;

    GameObject& wheelRoot = engine.CreateObject("WheelColliders", &root);
    static const char* kNames[4] = {"FrontLeft", "FrontRight", "RearLeft", "RearRight"};
    WheelCollider* wheels[4];
    // Loaded once, ahead of the loop, and given to all four brake pads.
    auto caliperMat = engine.resources().load<Material>("CarMaterials/caliper");
    for (int i = 0; i < 4; ++i) {
        // The index runs front left, front right, rear left, rear right. The names, the shape's
        // wheel positions, the anchors and the arguments of ConnectVehiclePhysics all rely on this
        // order.
        wheels[i] = &MakeWheel(engine, wheelRoot, kNames[i], car, s.wheelPositions[size_t(i)]);
        GameObject& anchor = *parts.wheelAnchors[size_t(i)];
        partKeeper.wheelPositions[size_t(i)] = anchor;
        keeper.wheelTransforms[size_t(i)] = anchor;
        // Ties the visible wheel to its collider; both keepers above hold the same anchor.
        anchor.AddComponent<WheelPoseFollower>().wheel = *wheels[i];
        // The caliper hugs the inside of the rim, behind the axle.
        GameObject& caliper = engine.CreateObject(std::string("Caliper") + kNames[i], &root);
        caliper.SetTag("caliper");
        GameObject& pad = engine.CreateObject("Pad", &caliper);
        // Even indices are the left wheels, which lie at negative x, so +1 moves their pad 4 cm
        // towards the middle of the car and -1 does the same on the right.
        const float side = i % 2 == 0 ? 1.0f : -1.0f;
        pad.transform().SetLocalPosition(
            {side * 0.04f, s.wheelRadiusM * 0.35f, -s.wheelRadiusM * 0.35f});
        pad.AddComponent<MeshFilter>(
            Mesh::Box({0.06f, s.wheelRadiusM * 0.5f, s.wheelRadiusM * 0.35f}));
        pad.AddComponent<MeshRenderer>(caliperMat);
        // The caliper hangs on the root and not on the anchor, so it is not carried round with the
        // wheel's pose.
        caliper.transform().SetLocalPosition(s.wheelPositions[size_t(i)]);
    }

    GameObject& smoke = engine.CreateObject("DamageSmoke", &root);
    smoke.transform().SetLocalPosition({0, belt, s.lengthM * 0.35f});
    smoke.transform().SetLocalEulerAngles({-90, 0, 0});
    ParticleSystem& ps = smoke.AddComponent<ParticleSystem>();
    ps.startColor = Color(0.2f, 0.2f, 0.2f, 0.6f);
    ps.startSpeed = 1.2f;
    ps.startSize = 0.6f;
    ps.rateOverTime = 12;
    ps.material = std::make_shared<Material>("Particles", "DamageSmoke");
    // Starts switched off; the CarBodyStore added at the end gets the reference to it.
    smoke.SetActive(false);

    VehicleController& vc = root.AddComponent<VehicleController>();
    TuneController(vc, car);
    vc.settings = engine.resources().load<const VehicleSettings>(kVehicleSettingsPath);
    vc.groundMaterials = engine.resources().load<const GroundMaterials>(kGroundMaterialsPath);
    vc.centerOfMass = com;
    // These are the meshes the body builder marked as able to dent; parts left out of the list
    // keep their shape.
    for (MeshFilter* m : parts.deformable) vc.deformableMeshFilters.push_back(*m);
    ConnectVehiclePhysics(vc, body, *wheels[0], *wheels[1], *wheels[2], *wheels[3]);
    const SkidLook look = DefaultSkidLook();
    for (const Ref<VehicleWheel>& w : vc.allWheelColliders)
        w->effects = AttachSkidEffects(engine, w->gameObject(), look);
    // The car side keeps the hit points; the vehicle only asks.
    vc.isWrecked = [] {
        // Reads the manager's current properties at the time of the question and captures nothing
        // from this build. Without such a car the answer is false, so a vehicle is not held to be
        // wrecked just because none is set.
        const StockCarProperties* scp = TheManager::scp.get();
        return scp && scp->hp <= 0;
    };
    // After the vehicle component, so the dents go onto meshes it has already taken stock of.
    CarBodyStore& store = root.AddComponent<CarBodyStore>();
    store.damageSmoke = smoke;
    return root;
}

}  // namespace sl
