/*
 * Computes wheel torques, brakes, friction and body force for a car with automatic gears. GetInput
 * stores the pedal and sets the steering; Step then turns them and the readings in io into
 * commands. Within a step, torque uses the rpm and gear left by the step before, because rpm, slip
 * and gear are updated last. SetUp must run before the first Step, which relies on the stiffness
 * it caches.
 */
#include "race/car_engine_model.h"

#include <algorithm>
#include <cmath>

#include "platform/core/mathf.h"
#include "platform/core/random.h"

namespace sl {
namespace {

// Sign with zero counting as positive, as the drive rules compare directions.
float DirSign(float v) {
    // Zero throttle therefore agrees with forward motion and opposes backward motion.
    return v >= 0 ? 1.0f : -1.0f;
}

}  // namespace

void CarEngineModel::SetUp(RaceCarIo& io) {
    _tractionScale = 1;
    brakeLightsOn = false;
    reverseLightsOn = false;
    // UpdateFriction overwrites the curve's stiffness every step, so it needs this untouched base;
    // scaling its own result would shrink the grip again and again.
    _cachedForwardsStiffness = _forwardsWFC.stiffness;
    speedTypeMPH = speedType == SpeedType::MPH;
    for (int i = 0; i < 4; ++i) {
        io.commands[i].sidewaysFriction = _sidewaysWFC;
        io.commands[i].forwardFriction = _forwardsWFC;
    }
}

float CarEngineModel::SteeringLock() const {
    // With _maximumTurn 30 the lock is full up to a reading of 10, 15 degrees at 20 and 3 at 100.
    // Computer cars always get the full lock.
    const float lock = static_cast<float>(_maximumTurn) / CurrentSpeed() * 10.0f;
    // Standing still the quotient is infinite and falls back to the full lock.
    if (!(lock <= 30.0f) || !_isPlayer) return static_cast<float>(_maximumTurn);
    return lock;
}

void CarEngineModel::GetInput(float steering, float accel, float footbrake, float /*handbrake*/,
                              RaceCarIo& io) {
    _controllerThrottle = Mathf::Clamp(accel, -1.0f, 1.0f);
    BrakeInput = Mathf::Clamp01(-footbrake);
    _steer = Mathf::Clamp(steering, -1.0f, 1.0f) * SteeringLock();
    io.commands[0].steerAngle = _steer;
    io.commands[1].steerAngle = _steer;
    const float frontRpm = io.wheels[0].rpm;
    // With the pedal braking and wheel 0 turning backwards, neither branch applies and the brake
    // light keeps its last state.
    if (BrakeInput == 0)
        brakeLightsOn = false;
    else if (frontRpm > -0.01f)
        brakeLightsOn = true;
    reverseLightsOn = frontRpm < 0;
}

void CarEngineModel::Step(RaceCarIo& io, Random& random) {
    relVel = io.localVelocity;
    // During a gear change the applied throttle follows the driver's only gradually.
    _throttle =
        _controllerThrottle + (_throttle - _controllerThrottle) * Mathf::Clamp01(_gearChange);
    // Cleared before the _start check, so a car that is not started does not keep the last step's
    // force.
    io.localForce = {0, 0, 0};
    // Tuning may have swapped the gear list for a shorter one since the last step.
    _currentGear =
        std::clamp(_currentGear, 0, std::max(static_cast<int>(_gearRatios.size()) - 1, 0));
    if (!_start) return;
    UpdateFriction(io);
    io.localForce = ResistanceForce(io, random);
    ApplyMotorTorque(io);
    ApplyBrakeTorque(io);
    UpdateRpmAndSlip(io);
    UpdateGear();
}

void CarEngineModel::UpdateFriction(RaceCarIo& io) {
    // An override of -1 means none. It is reset at the end of this method, so an override lasts
    // one step and must be set again for the next.
    _sidewaysWFC.stiffness =
        _sidewaysStiffnessOverride == -1 ? 2.5f * _slipfactor : _sidewaysStiffnessOverride;
    _brakeWFC.stiffness = 2.5f * _slipfactor;
    // Low gears grip less, so launches spin the tyres rather than the whole car.
    const float c = _cachedForwardsStiffness;
    // With five gears, first gear gives a ratio of 0.2 and a stiffness of 0.4 c; top gear gives
    // the full c. An empty gear list counts as one gear and also gives c.
    const float gears = static_cast<float>(std::max<size_t>(_gearRatios.size(), 1));
    const float ratio = Mathf::Clamp01((static_cast<float>(_currentGear) + 1) / gears);
    _forwardsWFC.stiffness = Mathf::Clamp(Mathf::Lerp(c / 4, c, ratio), c / 4, c);
    const bool driving = DirSign(_throttle) == DirSign(relVel.z);
    for (WheelCommand& w : io.commands) {
        if (_handbrake) {
            w.brakeTorque = 10000;
            w.sidewaysFriction = _hand_brakeWFC;
        } else {
            w.sidewaysFriction = _sidewaysWFC;
        }
        w.forwardFriction = driving ? _forwardsWFC : _brakeWFC;
    }
    _sidewaysStiffnessOverride = -1;
}

Vec3 CarEngineModel::ResistanceForce(const RaceCarIo& io, Random& random) const {
    const Vec3& v = relVel;
    const float k = _coefDrag * 0.5f * _frontalArea * 1.2041f;  // 1.2041 kg/m³: air
    // Multiplying v by its absolute value squares the speed but keeps the sign, so drag opposes
    // motion either way.
    Vec3 force{-v.x * std::abs(v.x) * _sideAreaMultiplier * k,
               -v.y * std::abs(v.y) * _sideAreaMultiplier * k, -v.z * std::abs(v.z) * k};
    if (_canDrive) {
        // One number serves as both a speed limit and a deceleration. A coefficient of 0.015 gives
        // about 0.147: below 0.147 m/s there is no force, so a nearly still car is not pushed back
        // and forth; above it a 1000 kg car gets about 147 N.
        const float threshold = _coefRollingResistance * 9.81f;
        if (std::abs(v.z) >= threshold) force.z -= DirSign(v.z) * threshold * io.mass;
    }
    if (_addOffRoadForce) {
        force.z -= static_cast<float>(_offRoadHit) * 5000.0f;
        force.y += static_cast<float>(random.Range(0, _offRoadHit * 8000));
    }
    if (_addSlipForce) force.y += static_cast<float>(random.Range(0, 6000));
    return force;
}

void CarEngineModel::ApplyMotorTorque(RaceCarIo& io) const {
    if (_gearRatios.empty()) return;
    // At rest the rpm is 0, so the curve is read at 1000 and the car can pull away.
    const float r = Mathf::Clamp(std::abs(_rpm), 1000.0f, 5500.0f);
    const float scale = _tractionControl ? _tractionScale : 1.0f;
    // The sign comes from the throttle, so a negative pedal drives backwards. Curve 400, throttle
    // 0.5, gear 3, final drive 3.5 and efficiency 0.7 give 1470, and each wheel gets that full
    // amount.
    const float torque = _engineTorqueCurve.Evaluate(r) * _throttle * scale *
                         _gearRatios[static_cast<size_t>(_currentGear)] * _diffRatio *
                         _transmissionEfficiency;
    for (WheelCommand& w : io.commands) w.motorTorque = torque;
}

void CarEngineModel::ApplyBrakeTorque(RaceCarIo& io) const {
    const float vz = relVel.z;
    float brake = 0;
    // Brakes only when throttle and motion disagree. Close to standstill the brake stays 0, so a
    // negative pedal can start the car backwards.
    if (std::abs(vz) >= 0.01f && DirSign(_throttle) != DirSign(vz)) {
        // Engine braking grows with the revs whichever way the wheels turn; rolling backwards
        // the rpm is negative and would otherwise ask for a negative brake.
        brake = std::abs(_throttle) * _brakeTorque + _coefEngineBraking * std::abs(_rpm) / 60.0f;
    }
    for (WheelCommand& w : io.commands) w.brakeTorque = brake;
}

void CarEngineModel::UpdateRpmAndSlip(const RaceCarIo& io) {
    // Wheel 3 stands for the whole drive train: 300 rpm in a gear of 3 with a final drive of 3.5
    // gives 3150.
    if (!_gearRatios.empty())
        _rpm = io.wheels[3].rpm * _gearRatios[static_cast<size_t>(_currentGear)] * _diffRatio;
    _isSlipping = false;
    // Wheels 0 and 1 are tested for forward slip, 2 and 3 for sideways slip. The loop stops at the
    // first one over its limit, so _forwardSlip holds that wheel's value for the traction control
    // in UpdateGear.
    for (int i = 0; i < 4; ++i) {
        if (i < 2) {
            _forwardSlip = io.wheels[i].forwardSlip;
            if (std::abs(_forwardSlip) > 0.3f) {
                _isSlipping = true;
                break;
            }
        } else {
            _sidewaysSlip = io.wheels[i].sidewaysSlip;
            if (std::abs(_sidewaysSlip) > 0.15f) {
                _isSlipping = true;
                break;
            }
        }
    }
}

void CarEngineModel::UpdateGear() {
    const int top = static_cast<int>(_gearRatios.size()) - 1;
    // The reading is negative in reverse, so a car rolling backwards stays in the lowest gear.
    if (GetCurrentMPH() < 5) {
        _currentGear = 0;
    } else {
        // The rpm is not recomputed between the two tests, so the down limit must lie below the up
        // limit or one step could shift both ways.
        if (_currentGear >= 1 && _rpm < _autoRPMChangeDown) {
            --_currentGear;
            _gearChange = 0;
        }
        if (_currentGear < top && _rpm > _autoRPMChangeUp) {
            ++_currentGear;
            // While this stays at 0.5, Step closes half the gap to the pedal each time: from 0 at
            // full pedal the throttle goes to 0.5, then 0.75.
            _gearChange = 0.5f;
            _throttle = 0;
        }
    }
    if (_tractionControl) {
        // Moves the torque scale one step at a time within 0 to 1; ApplyMotorTorque uses it in the
        // next step.
        if (std::abs(_forwardSlip) > _tractionControlSlip)
            _tractionScale = std::max(_tractionScale - _tractionControlStep, 0.0f);
        else
            _tractionScale = std::min(_tractionScale + _tractionControlStep, 1.0f);
        Revs = _rpm / 5000.0f;
    }
}

}  // namespace sl
