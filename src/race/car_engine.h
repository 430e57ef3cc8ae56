#pragma once
// A race car: the drive-train model on a scene object. The car's driver (CarControl for the
// player, AiControl for the computer) calls GetInput every physics step before the car's own
// FixedUpdate, which runs the model's step on what the wheels and the body reported and hands
// the results back.
//
// `io` is the exchange with the physics: the wheel and body readings going in, the wheel
// commands and the body force coming out. `physics` fills and empties it each step; without one
// (some tests) whoever owns the car reads and writes `io` directly.
#include <array>
#include <memory>

#include "platform/core/component.h"
#include "platform/core/object.h"
#include "race/car_engine_model.h"
#include "race/race_car_physics.h"

namespace sl {

class GameObject;
class SkidEffects;

class CarEngine : public Component, public CarEngineModel {
  public:
    // ---- scene references ----
    Ref<GameObject> SpeedNeedle, RpmNeedle;  // dashboard needles (turn about local z)
    Vec2 SpeedNeedleRotateRange{0, 0};       // degrees at reading 0 and at full scale
    Vec2 RpmNeedleRotateRange{0, 0};
    Vec3 SpeedEulers{0, 0, 0}, RpmdEulers{0, 0, 0};  // the needles' rest angles (degrees)
    Ref<GameObject> steeringWheel;                // interior wheel, turned while the interior shows
    Ref<GameObject> brakeEffects, reverseEffect;  // brake and reversing lights
    Ref<SkidEffects> _wheelEffects_Fr, _wheelEffects_Fl, _wheelEffects_Rr, _wheelEffects_Rl;

    RaceCarIo io;
    std::unique_ptr<RaceCarPhysics> physics;
    Vec3 worldAngularVelocity{0, 0, 0};  // rad/s, the body's spin as last read

    void Start() override;
    void Update() override;
    void FixedUpdate() override;

    // The driver's input for this physics step (see CarEngineModel::GetInput).
    void GetInput(float steering, float accel, float footbrake, float handbrake);

    // The body's velocity in world axes (m/s), from the car's local reading.
    Vec3 WorldVelocity() const;

    void VisitFields(FieldVisitor& v) const override;

  private:
    void ShowLights();
    void MoveNeedles(float stepSeconds);
};

// The race cars' skid effects each step: every wheel sliding past `slipfactor` smokes and marks
// the road, but a car plays one skid sound at a time: the first wheel to slide keeps it until it
// grips, then it passes to a wheel still sliding. Missing effects (null entries) are skipped.
void ApplySkidEffects(const std::array<WheelReading, 4>& wheels, float slipfactor,
                      const std::array<SkidEffects*, 4>& effects);

}  // namespace sl
