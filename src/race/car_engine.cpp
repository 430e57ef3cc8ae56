/*
 * Joins the drive-train model to the scene and the physics. In each physics step a driver calls
 * GetInput first, which sets pedal and steering; FixedUpdate then reads the body into io, steps
 * the model and writes the commands back. Lights, needles, the interior wheel and skid effects are
 * only shown from that state and do not feed back into it.
 */
#include "race/car_engine.h"

#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/mathf.h"
#include "platform/core/random.h"
#include "platform/core/transform.h"
#include "wheels/skid_effects.h"

namespace sl {

namespace {
// Drivers (order 0) write their input before the car steps on it in the same physics step.
const bool kOrderSet = (SetExecutionOrder("CarEngine", 10), true);
}  // namespace

void CarEngine::Start() {
    // The model fills io with its friction curves first, so the physics is set up with them in
    // place.
    SetUp(io);
    if (physics) physics->SetUp(*this, io);
    // MoveNeedles keeps the x and y of these rest angles and replaces z.
    if (GameObject* n = SpeedNeedle.get()) SpeedEulers = n->transform().LocalEulerAngles();
    if (GameObject* n = RpmNeedle.get()) RpmdEulers = n->transform().LocalEulerAngles();
    ShowLights();
}

void CarEngine::Update() {
    TickFrame(engine().time().deltaTime);
}

void CarEngine::FixedUpdate() {
    // Read must come before Step and Write after it, or the model would work on old readings and
    // its commands would reach the wheels a step late.
    if (physics) physics->Read(io, worldAngularVelocity);
    Step(io, GlobalRandom());
    if (physics) physics->Write(io);
    if (interiorActive == 1) MoveNeedles(engine().time().deltaTime);
    ShowLights();
}

void CarEngine::GetInput(float steering, float accel, float footbrake, float handbrake) {
    if (physics) physics->PoseWheelMeshes();
    CarEngineModel::GetInput(steering, accel, footbrake, handbrake, io);
    if (interiorActive == 1) {
        if (GameObject* wheel = steeringWheel.get()) {
            Transform& t = wheel->transform();
            // Keeps the wheel's own tilt in x and y and turns only z. With _maximumTurn 30, full
            // right aims at 45 degrees; a step of 0.02 s covers 5% of the remaining way.
            const Vec3 e = t.LocalEulerAngles();
            const Quat goal =
                EulerToQuat({e.x, e.y, Mathf::Clamp(steering, -1.0f, 1.0f) * _maximumTurn * 1.5f});
            t.SetLocalRotation(
                QuatSlerp(t.LocalRotation(), goal, engine().time().deltaTime * 2.5f));
        }
    }
    ShowLights();
    ApplySkidEffects(io.wheels, _slipfactor,
                     {_wheelEffects_Fr.get(), _wheelEffects_Fl.get(), _wheelEffects_Rr.get(),
                      _wheelEffects_Rl.get()});
}

// The sound check is made afresh for each wheel and includes the wheel itself, so a sound started
// by an earlier wheel in this loop already holds back the later ones.
void ApplySkidEffects(const std::array<WheelReading, 4>& wheels, float slipfactor,
                      const std::array<SkidEffects*, 4>& effects) {
    const SkidPreset asphalt{"Smoke", "Sounds/Skid", slipfactor};
    for (size_t i = 0; i < 4; ++i) {
        if (!effects[i]) continue;
        bool anyPlaying = false;
        for (const SkidEffects* other : effects)
            anyPlaying = anyPlaying || (other && other->soundPlaying());
        effects[i]->Step(wheels[i], asphalt, !anyPlaying);
    }
}

// relVel is the reading copied by the last Step, so a driver that runs before the car sees the
// previous step's velocity.
Vec3 CarEngine::WorldVelocity() const {
    return transform().Rotation() * relVel;
}

// SetActive is called only when the state differs, since this runs several times per step.
void CarEngine::ShowLights() {
    if (GameObject* b = brakeEffects.get(); b && b->activeSelf() != brakeLightsOn)
        b->SetActive(brakeLightsOn);
    if (GameObject* r = reverseEffect.get(); r && r->activeSelf() != reverseLightsOn)
        r->SetActive(reverseLightsOn);
}

void CarEngine::MoveNeedles(float stepSeconds) {
    auto move = [](GameObject* needle, const Vec2& range, const Vec3& rest, float share,
                   float factor) {
        if (!needle) return;
        // The share is clamped, so a needle stops at the end of its range. For a range of 0 to
        // -270, a speed reading of 100 out of 400 gives -67.5.
        const float z = range.x + (range.y - range.x) * Mathf::Clamp01(share);
        Transform& t = needle->transform();
        t.SetLocalRotation(
            QuatSlerp(t.LocalRotation(), EulerToQuat({rest.x, rest.y, z}), Mathf::Clamp01(factor)));
    };
    const float speedReading = speedTypeMPH ? GetCurrentMPH() : GetCurrentKPH();
    move(SpeedNeedle.get(), SpeedNeedleRotateRange, SpeedEulers, speedReading / 400.0f,
         stepSeconds * _NeedleSmoothing);
    // Half the rpm over 4500 puts 4500 rpm at mid-scale and the end of the scale at 9000.
    move(RpmNeedle.get(), RpmNeedleRotateRange, RpmdEulers, GetCurrentRPM() * 0.5f / 4500.0f,
         stepSeconds * _NeedleSmoothing * 0.5f);
}

void CarEngine::VisitFields(FieldVisitor& v) const {
    v("CurrentSpeed", CurrentSpeed());
    v("kph", GetCurrentKPH());
    v("rpm", GetCurrentRPM());
    v("gear", _currentGear);
    v("_start", _start);
    v("interiorActive", interiorActive);
    v("_throttle", _throttle);
    v("_steer", _steer);
}

}  // namespace sl
