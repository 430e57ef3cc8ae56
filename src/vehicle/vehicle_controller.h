#pragma once
// The vehicle physics component on every car.
//
// The car is made of small parts, each a plain struct with its tuning and state: the driver's
// inputs, the engine, the clutch, the gearbox, the steering and the driving aids. The component
// is all of them at once (it derives from each), so the rest of the game reads and writes the
// familiar flat names (`vehicleController.engineTorque`, `.currentGear`, `.gasInput`) while each
// part keeps its own header, its own per-step function and its own tests. PhysicsStep and
// FrameStep are the two short functions that run the parts in order.
#include <functional>
#include <memory>
#include <vector>

#include "platform/core/component.h"
#include "vehicle/body_damage.h"
#include "vehicle/chassis_aids.h"
#include "vehicle/clutch.h"
#include "vehicle/collision_hit.h"
#include "vehicle/driver_inputs.h"
#include "vehicle/driving_aids.h"
#include "vehicle/engine_model.h"
#include "vehicle/gearbox.h"
#include "vehicle/ground_materials.h"
#include "vehicle/nitrous.h"
#include "vehicle/offroad.h"
#include "vehicle/steering.h"
#include "vehicle/turbo.h"
#include "vehicle/vehicle_settings.h"
#include "vehicle/vehicle_sounds.h"
#include "vehicle/vehicle_wheel.h"
#include "vehicle/wheel_torques.h"
#include "wheels/driver_input.h"
#include "wheels/wheel_exchange.h"

namespace sl {

class MeshFilter;
class ParticleSystem;
class Rigidbody;
class VehicleCamera;

class VehicleController : public Component,
                          public DriverInputs,
                          public EngineModel,
                          public Clutch,
                          public Gearbox,
                          public SteeringModel,
                          public DrivingAids,
                          public NitrousSystem,
                          public TurboSystem,
                          public OffroadState,
                          public SteeringHelperState,
                          public TractionHelperState,
                          public AutoResetState,
                          public BodyDamage {
  public:
    // ---- wheels ----
    Ref<VehicleWheel> FrontLeftWheelCollider, FrontRightWheelCollider;
    Ref<VehicleWheel> RearLeftWheelCollider, RearRightWheelCollider;
    std::vector<Ref<VehicleWheel>> allWheelColliders;
    std::vector<Ref<VehicleWheel>> ExtraRearWheelsCollider;
    bool applyEngineTorqueToExtraRearWheelColliders = true;
    WheelType wheelTypeChoise = WheelType::RWD;
    float biasedWheelTorque = 100;  // per cent of the torque on the rear axle for BIASED

    // ---- brakes and read-outs ----
    float brakeTorque = 2000;  // N·m, full brake per wheel
    float speed = 0;           // km/h, body speed
    bool sleeping = false;     // nothing moves: wheel visuals may rest

    // ---- anti-roll bars (N per unit of travel difference) ----
    float antiRollFrontHorizontal = 5000, antiRollRearHorizontal = 5000, antiRollVertical = 0;

    // ---- the game's additions ----
    float defaultEngineTorque = 0, driftEngineTorque = 0;  // N·m, outside and inside slow drifts
    float stability = 0.3f;                                // airborne self-righting strength
    float stabilitySpeed = 2;                              // and speed
    float totalTireSlip = 0;  // rear-left wheel: |sideways slip| + |forward slip|
    float acceleration = 0;   // m/s, change of horizontal speed over the last step
    float maxEngineSoundPitch = 1.75f, minEngineSoundPitch = 0.75f;
    float maxEngineSoundVolume = 0.85f, minEngineSoundVolume = 0.05f;
    Ref<ParticleSystem> rimSparkleRL, rimSparkleRR;  // sparks at the rear rims (burned tyres)
    Ref<ParticleSystem> offroadDust;                 // dust thrown on sand
    Ref<GameObject> centerOfMass;                    // marker of the body's centre of mass
    Ref<VehicleCamera> carCamera;                    // the chase camera following this car

    // Call into the game on a sudden stop (the size of the drop in horizontal speed, m/s, over
    // one step).
    std::function<void(float)> onSuddenStop;
    // Calls into the game around a gear change: the HUD's gear mark while shifting (true at the
    // start, false when the gear lands), and the rear lights when the gear lands (true: reverse,
    // lights on; false: a forward gear below 10 km/h, lights off).
    std::function<void(bool)> onGearShifting;
    std::function<void(bool)> onGearLights;
    // Call into the game on a damaging hit, with its strength (the game lowers the hit points).
    std::function<void(float)> onDamage;
    // Asks the game whether the car is wrecked (out of hit points): a wrecked car gets no pedals.
    // Unset, the car is never wrecked (showroom and test cars have no hit points).
    std::function<bool()> isWrecked;

    // ---- body deformation ----
    std::vector<Ref<MeshFilter>> deformableMeshFilters;  // empty: every body mesh but the wheels
    std::vector<std::vector<Vec3>> originalMeshData;     // undented vertices, mesh space
    // Collects the meshes and keeps their undented shape (when the car starts).
    void SetUpDeformation();
    // A hit of the car's body (the physics adapter calls it on every collision entry).
    void HandleCollision(const CollisionHit& hit);
    // Every deformable mesh's current vertices, for the store.
    std::vector<std::vector<Vec3>> GetDeformedVertices() const;
    // Puts stored dents back. A mesh whose stored vertices do not match it (another count, a
    // value that is not a number) keeps its shape. Returns how many meshes took the dents.
    int SetVertices(const std::vector<std::vector<Vec3>>& stored);
    // Undents at once.
    void RePairCar();
    void StepRepair(float frameSeconds);

    // Ground grip by material, shared by every car; a car without them has the wheels' own.
    std::shared_ptr<const GroundMaterials> groundMaterials;
    const GroundMaterials& Grounds() const;

    // Sounds: the car's own engine clips (null: the synthesised engine) and the live layers.
    EngineClips engineClips;
    EngineLayers engineLayers;
    VehicleAudioSources audio;
    float turboSoundVolume = 0, turboSoundPitch = 2;

    // The shared settings; a car without them uses the defaults.
    std::shared_ptr<const VehicleSettings> settings;
    const VehicleSettings& Settings() const;

    // The car's body: its rigid body (empty in the vehicle tests, where the exchange below is all
    // there is), what it reported and what the car asks of it. Both steps read it (and the
    // wheels) first and hand the commands over last.
    Ref<Rigidbody> rigidbody;
    BodyReading bodyReading;
    BodyCommand bodyCommand;
    // Takes `body` as the car's body; its drag and turn limit are set as it arrives.
    void SetBody(Rigidbody& body);

    // The driver's record for this frame: pedals, steering, handbrake, nitrous and the shift
    // buttons (a gear change on each press). Checked where it was made; taken as it is.
    void Drive(const DriverInput& input);

    // ---- operations ----
    void StartEngine();
    void KillEngine();
    void KillOrStartEngine();
    // The timed change to `gear` (-1 = reverse), as the gear-up and gear-down controls ask.
    void ChangeGear(int gear);

    PedalState Pedals() const;
    float EffectiveBoostNow() const;

    // One physics step and one frame, in the drive train's order. Both do nothing in the
    // garage, and a step or frame of zero (or less) seconds changes nothing.
    void PhysicsStep(float stepSeconds);
    void FrameStep(float frameSeconds);

    void Awake() override;
    void Start() override;
    void FixedUpdate() override;
    void Update() override;
    void VisitFields(FieldVisitor& v) const override;
    void DescribeActions(ActionList& a) const override;
    void OnCollisionEnter(const Collision& c) override;

  private:
    void StepEngine(float stepSeconds);
    void StepGearbox();
    void StepClutchPhase(float stepSeconds);
    void ApplyWheels();
    void ApplyMotorTorque(VehicleWheel& w, float torqueNm);
    float MeanWheelSpeed(const Ref<VehicleWheel>& a, const Ref<VehicleWheel>& b) const;
    bool Wrecked() const;
    // The normal and the slow-drift torque, from the torque the car starts with.
    void TakeTorquePair();
    // The drift set-up, clamping the tuning when the car is made in drift mode.
    void ApplyDriftSetUp();
    void CreateWheels();
    // The game's additions before the drive train, and the turbo and nitrous after it.
    void StepGroundAndBody();
    void StepTurboAndNitrous(float stepSeconds);
    void StepBodyHelpers(float stepSeconds);
    void UpdateBurnedTires();
    void StepSkidEffects();
    void UpdateSounds();
    void ApplyNitrousEffects(const NitrousEvents& e);
    // The wheels that are set, front left to rear right; held in place (no allocation: it is
    // asked several times a step per car).
    struct WheelList {
        VehicleWheel* items[4] = {};
        size_t count = 0;
        VehicleWheel* const* begin() const { return items; }
        VehicleWheel* const* end() const { return items + count; }
        size_t size() const { return count; }
    };
    WheelList Wheels() const;
    void UpdateStiffnessWindowFor(VehicleWheel& w) const;
    void UpdateStabilityFromWheels();
    VehicleCamera* FollowingCamera() const;

    void ReadPhysics();
    void WritePhysics();

    float forwardSpeedMs_ = 0;
    bool gearUpHeld_ = false, gearDownHeld_ = false;
    bool torquePairTaken_ = false;
    float lastHorizontalSpeedMs_ = 0;
    bool horizontalSpeedKnown_ = false;
    bool suddenStopArmed_ = true;
    bool turboSoundMade_ = false;
};

}  // namespace sl
