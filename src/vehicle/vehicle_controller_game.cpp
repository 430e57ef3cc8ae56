// The game's additions to the vehicle component: drift set-up, ground counting and friction,
// off-road drag and sound, airborne righting, turbo, nitrous, burned tyres and the body helpers.
#include <cmath>

#include "platform/audio/audio_source.h"
#include "platform/core/engine.h"
#include "platform/core/mathf.h"
#include "platform/core/random.h"
#include "platform/render/material.h"
#include "platform/render/particle_system.h"
#include "state/the_manager.h"
#include "vehicle/vehicle_camera.h"
#include "vehicle/vehicle_controller.h"

namespace sl {

// Applies the game's own rules around the drive train: ground and friction, off-road drag, sudden
// stops, airborne righting, turbo, nitrous, driving helpers and tyre effects. The steps read
// bodyReading and the wheels' readings, and put their requests to the body into bodyCommand, so
// readings must be fresh before they run and commands are handed over afterwards. Game-wide
// switches and shared scene objects come from TheManager, while the tuning and running state live
// in the car's own parts. Optional wheels, sounds and effects are tested before use, so a sparsely
// equipped car can run the same steps.
const GroundMaterials& VehicleController::Grounds() const {
    // Static because a reference to it is returned, and it must outlive the call.
    static const GroundMaterials none;
    return groundMaterials ? *groundMaterials : none;
}

// Wheels that are set are packed to the front, so an index does not name a position: without a
// front-left wheel, items[0] is the front-right one.
VehicleController::WheelList VehicleController::Wheels() const {
    WheelList out;
    for (const Ref<VehicleWheel>* w : {&FrontLeftWheelCollider, &FrontRightWheelCollider,
                                       &RearLeftWheelCollider, &RearRightWheelCollider})
        if (VehicleWheel* p = w->get()) out.items[out.count++] = p;
    return out;
}

// Tuning is only forced into the drift range, so values already inside it survive: a
// gearShiftingDelay of 0.1 stays, while 0.35 becomes 0.15. The drag is set in either mode.
void VehicleController::ApplyDriftSetUp() {
    if (TheManager::driftMode) {
        highspeedsteerAngle = Mathf::Clamp(highspeedsteerAngle, 40.0f, 50.0f);
        engineTorque = std::fmax(engineTorque, 2000.0f);
        antiRollFrontHorizontal = std::fmax(antiRollFrontHorizontal, 2500.0f);
        antiRollRearHorizontal = std::fmax(antiRollRearHorizontal, 2500.0f);
        // The upper bound is never allowed below the lower one: a maxspeed of 80 gives the range
        // 100 to 100.
        highspeedsteerAngleAtspeed =
            Mathf::Clamp(highspeedsteerAngleAtspeed, 100.0f, std::fmax(maxspeed, 100.0f));
        tractionHelperStrength = Mathf::Clamp(tractionHelperStrength, 0.5f, 1.0f);
        gearShiftingDelay = Mathf::Clamp(gearShiftingDelay, 0.0f, 0.15f);
        ABS = TCS = ESP = steeringHelper = false;
        tractionHelper = true;
    }
    bodyCommand.drag = TheManager::defaultRigidDrag;
}

// The mass comes from bodyReading, so the body must have been read before the wheels are made.
void VehicleController::CreateWheels() {
    const float mass = bodyReading.mass;
    const bool rwd = wheelTypeChoise == WheelType::RWD, fwd = wheelTypeChoise == WheelType::FWD;
    if (FrontLeftWheelCollider) FrontLeftWheelCollider->CreateWheel(mass, fwd);
    if (FrontRightWheelCollider) FrontRightWheelCollider->CreateWheel(mass, fwd);
    if (RearLeftWheelCollider) RearLeftWheelCollider->CreateWheel(mass, rwd);
    if (RearRightWheelCollider) RearRightWheelCollider->CreateWheel(mass, rwd);
}

void VehicleController::StepGroundAndBody() {
    // A sudden stop: the horizontal speed drops by more than 5 m/s in one step. It is reported
    // once, and again only after a step that did not brake that hard.
    {
        const Vec3 v = bodyReading.velocity;
        const float h = std::sqrt(v.x * v.x + v.z * v.z);
        // The first step has no earlier speed to compare with and reports no change, so a car that
        // starts out moving causes no false jump.
        acceleration = horizontalSpeedKnown_ ? h - lastHorizontalSpeedMs_ : 0.0f;
        lastHorizontalSpeedMs_ = h;
        horizontalSpeedKnown_ = true;
        // The gap between -5 and -4 keeps one crash from being reported repeatedly. Going from 20
        // to 14 m/s gives -6 and reports 6; a following step of -4.5 leaves the report disarmed,
        // and one of -3 arms it again.
        if (acceleration < -5 && suddenStopArmed_) {
            suddenStopArmed_ = false;
            if (onSuddenStop) onSuddenStop(std::fabs(acceleration));
        } else if (acceleration > -4) {
            suddenStopArmed_ = true;
        }
    }
    VehicleWheel* rl = RearLeftWheelCollider.get();
    totalTireSlip = rl ? std::fabs(rl->sidewaysSlip()) + std::fabs(rl->forwardSlip()) : 0.0f;

    const GroundMaterials& g = Grounds();
    // Signed sideways speed of the body along its right axis, worked out once and given to every
    // wheel.
    const float sideways = glm::dot(bodyReading.velocity, bodyReading.Right());
    for (VehicleWheel* w : Wheels()) {
        CountWheelGround(*this, *w, w->reading, g);
        UpdateStiffnessWindowFor(*w);
        const bool rear = w == RearLeftWheelCollider.get() || w == RearRightWheelCollider.get();
        w->ApplyGroundFriction(g, TheManager::driftMode, sideways, rear, TheManager::burnedTires);
    }

    // Asked after the wheel loop, so that the answer rests on this step's ground counts.
    const bool off = IsOffroad(*this);
    // Replaces the drag on each step, so the value from the drift set-up does not last once
    // stepping begins.
    bodyCommand.drag =
        OffroadDrag(TheManager::defaultRigidDrag, *this, TheManager::currentOffroadAbility);
    if (AudioSource* s = TheManager::offroadAudioSource.get()) {
        s->gameObject().SetActive(off);
        if (off) s->volume = OffroadSoundVolume(speed, *this);
    }
    if (TheManager::skidMat)
        TheManager::skidMat->SetColor(off ? Color(1, 0.5f, 0, 1) : Color(0, 0, 0, 1));
    if (ParticleSystem* dust = offroadDust.get()) dust->emissionEnabled = sandValue > 0;

    // One wheel on the ground is enough to switch the righting off.
    bool grounded = false;
    for (VehicleWheel* w : Wheels()) grounded = grounded || w->isGrounded();
    if (!grounded)
        ApplyAirborneRighting(bodyReading, bodyCommand, stability, stabilitySpeed,
                              !TheManager::dontApplyDownforce);
}

void VehicleController::UpdateStiffnessWindowFor(VehicleWheel& w) const {
    w.UpdateStiffnessWindow(speed);
}

void VehicleController::StepTurboAndNitrous(float stepSeconds) {
    if (useTurbo) {
        // The flag is set even when no sound could be made, so creation is tried once and not on
        // every step.
        if (!audio.turbo && !turboSoundMade_) {
            audio.turbo = CreateTurboSound(gameObject(), Settings(), engine().resources());
            turboSoundMade_ = true;
        }
        StepTurboBoost(*this, Pedals().gas, engineRPM, maxEngineRPM, stepSeconds);
        // The sound follows the boost, so the boost is stepped first. The previous volume and
        // pitch go in and the new ones are kept for the next step.
        const TurboSound ts =
            StepTurboSound(*this, TurboSound{turboSoundVolume, turboSoundPitch}, stepSeconds);
        turboSoundVolume = ts.volume;
        turboSoundPitch = ts.pitch;
        if (AudioSource* t = audio.turbo.get()) {
            t->volume = turboSoundVolume;
            t->pitch = turboSoundPitch;
            if (!t->isPlaying() && t->clip) t->Play();
        }
        BlowOffInputs b;
        b.turboSoundVolume = turboSoundVolume;
        b.blowOffPlaying = audio.nosBlow && audio.nosBlow->isPlaying();
        b.blowTime = blowTime;
        b.turboLevel = TheManager::currentTurboLevel;
        b.engineRPM = engineRPM;
        b.currentGear = currentGear;
        b.clipCount = int(audio.blowOffClips.size());
        // With no clips there is no range to draw from, so the pick stays 0.
        b.randomPick = b.clipCount > 0 ? GlobalRandom().Range(0, b.clipCount) : 0;
        b.currentClip = audio.currentBlowOffClip;
        const int clip = ChooseBlowOff(*this, b);
        // A negative result means no blow-off this time. Otherwise blowTime restarts from zero,
        // and FrameStep adds to it again as frames pass.
        if (clip >= 0) {
            audio.currentBlowOffClip = clip;
            if (AudioSource* s = audio.nosBlow.get())
                s->PlayOneShot(audio.blowOffClips[size_t(clip)]);
            blowTime = 0;
        }
    }
    if (useNOS) {
        // Read before the nitrous step, because applying its events may start or stop this very
        // sound.
        const bool firstPlaying = audio.nos && audio.nos->isPlaying();
        ApplyNitrousEffects(StepNitrous(*this, boostInput, gasInput, TheManager::maxNosTank,
                                        stepSeconds, firstPlaying));
    }
}

// Continuous sounds are started only when not already playing, since boosting holds over many
// steps and a plain Play each time would keep restarting them. The start and end events handle
// what must happen once, such as the change of field of view.
void VehicleController::ApplyNitrousEffects(const NitrousEvents& e) {
    auto play = [](const Ref<AudioSource>& s) {
        if (s && s->clip && !s->isPlaying()) s->Play();
    };
    if (e.boosting) {
        play(audio.nos);
        play(audio.nosTwo);
        if (audio.nos) audio.nos->volume = 1;
        if (audio.nosTwo) audio.nosTwo->volume = 1;
    }
    if (e.boostStarted) {
        if (audio.nosStart && audio.nosStart->clip)
            audio.nosStart->PlayOneShot(audio.nosStart->clip);
        if (VehicleCamera* c = FollowingCamera()) c->SetBoostFieldOfView(true);
    }
    if (e.stopFirstSound && audio.nos) audio.nos->Stop();
    if (e.blowOff && audio.nosBlow && !audio.blowOffClips.empty())
        audio.nosBlow->PlayOneShot(audio.blowOffClips.front());
    if (!e.boosting) {
        if (GameObject* lights = TheManager::nosLightEffectParent.get()) lights->SetActive(false);
        if (audio.nosTwo) audio.nosTwo->Stop();
    }
    if (e.boostEnded)
        if (VehicleCamera* c = FollowingCamera()) c->SetBoostFieldOfView(false);
}

// The car's own camera wins. The shared one is returned only while it follows this car, so another
// car's boost or crash does not disturb the player's view.
VehicleCamera* VehicleController::FollowingCamera() const {
    if (VehicleCamera* c = carCamera.get()) return c;
    VehicleCamera* c = TheManager::vehicleCamera.get();
    return c && c->playerCar.get() == &gameObject() ? c : nullptr;
}

void VehicleController::StepBodyHelpers(float stepSeconds) {
    const WheelList wheels = Wheels();
    // A car with a wheel missing never counts as fully grounded: three wheels on the ground still
    // give false.
    bool allGrounded = wheels.size() == 4;
    for (VehicleWheel* w : wheels) allGrounded = allGrounded && w->isGrounded();
    if (steeringHelper) {
        const float steer = FrontLeftWheelCollider ? FrontLeftWheelCollider->steerAngle() : 0.0f;
        SteeringHelperStep(*this, bodyReading, bodyCommand, steer, allGrounded, stepSeconds);
    }
    if (tractionHelper) TractionHelperStep(*this, bodyReading);
    // Each front wheel passes its own steer angle, since the helped stiffness is worked out per
    // wheel. This comes after the traction helper step so that it uses the state from this step.
    for (VehicleWheel* w : {FrontLeftWheelCollider.get(), FrontRightWheelCollider.get()})
        if (w) w->tractionHelpedSidewaysStiffness = TractionHelpedStiffness(*this, w->steerAngle());
    if (ESP) UpdateStabilityFromWheels();
    if (TheManager::driftMode && RearLeftWheelCollider && RearLeftWheelCollider->isGrounded())
        ApplyDriftForces(bodyReading, bodyCommand, steerInput, gasInput, speed);
    // The marker's world position is converted to the car's space on each step, so moving the
    // marker while driving moves the centre of mass.
    if (GameObject* com = centerOfMass.get())
        bodyCommand.centerOfMass = transform().InverseTransformPoint(com->transform().Position());
}

void VehicleController::UpdateBurnedTires() {
    const float smokeSlip = Settings().tyreSmokeSlip;
    for (VehicleWheel* w : Wheels()) {
        // UpdateSmoke stands first in the condition because it must run for every wheel, also when
        // the tyres are not burned; the other order would skip it.
        if (!w->UpdateSmoke(smokeSlip) || !TheManager::burnedTires) continue;
        for (const auto& p : {rimSparkleRL, rimSparkleRR})
            if (ParticleSystem* s = p.get()) s->emissionEnabled = w->smoking;
    }
}

}  // namespace sl

namespace sl {

// The skid state belongs to the wheel and is passed in on each step, so every wheel carries on its
// own marks.
void VehicleController::StepSkidEffects() {
    for (VehicleWheel* w : Wheels())
        if (SkidEffects* fx = w->effects.get()) fx->Step(w->reading, w->skid);
}

void VehicleController::UpdateStabilityFromWheels() {
    // A missing wheel counts as not slipping.
    auto slip = [](const Ref<VehicleWheel>& w) { return w ? w->sidewaysSlip() : 0.0f; };
    UpdateStability(*this, slip(FrontLeftWheelCollider), slip(FrontRightWheelCollider),
                    slip(RearLeftWheelCollider), slip(RearRightWheelCollider));
}

}  // namespace sl
