/*
 * Turns what the driver knows into one control record per physics step. FixedUpdate gathers the
 * target's pose, the car's state and the other cars, gives them to DecideAiInput and passes the
 * result to the car through DriveCar. Contacts feed in from the side: GiveWayToCarAt stores a
 * give-way state that later decisions read until its time runs out.
 */
#include "race/ai_control.h"

#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/random.h"
#include "platform/core/transform.h"
#include "race/car_control.h"
#include "race/car_engine.h"

namespace sl {

void AiControl::Awake() {
    if (!_carEngine.get()) _carEngine = gameObject().GetComponent<CarEngine>();
    _randomPerlin = GlobalRandom().Value() * 100.0f;
}

void AiControl::SetTarget(GameObject* target) {
    _target = target;
    _start = true;
}

AiCarState AiControl::ReadCar() const {
    AiCarState s;
    s.position = transform().Position();
    s.rotation = transform().Rotation();
    // Without a car the speeds stay at 0 and the top speed at its default of 180.
    if (const CarEngine* car = _carEngine.get()) {
        s.velocity = car->WorldVelocity();
        s.angularVelocity = car->worldAngularVelocity;
        s.currentSpeed = car->CurrentSpeed();
        s.forwardSpeed = car->GetCurrentMPH();
        s.topSpeed = car->_topSpeed;
    }
    return s;
}

void AiControl::FixedUpdate() {
    CarEngine* car = _carEngine.get();
    if (!car) return;
    GameObject* target = _target.get();
    if (!target || !_start) {
        // The model keeps the last pedal it was given, so an idle driver must send zeros or the
        // car would drive on.
        lastInput = {};
        DriveCar(*car, lastInput);
        return;
    }
    const Transform& t = target->transform();
    const AiTargetPose pose{t.Position(), t.Forward(), t.Right()};
    const std::vector<AiOtherCar> others = OtherCars();
    // This object is passed twice, once as its settings base and once as its give-way base.
    const AiDecision d =
        DecideAiInput(*this, *this, _randomPerlin, ReadCar(), pose, engine().time().time, others);
    lastInput = d.control;
    DriveCar(*car, lastInput);
    // The final step's input is still applied; from the next step zeros go out until SetTarget
    // sets _start again.
    if (d.reachedTarget) _start = false;
}

std::vector<AiOtherCar> AiControl::OtherCars() {
    // The scene is searched once only, so a car created later is not considered.
    if (!othersFound_) {
        othersFound_ = true;
        for (CarEngine* c : engine().FindObjectsOfType<CarEngine>())
            if (c != _carEngine.get()) others_.emplace_back(c);
    }
    std::vector<AiOtherCar> out;
    out.reserve(others_.size());
    for (const Ref<CarEngine>& ref : others_)
        if (const CarEngine* c = ref.get(); c && c->gameObject().activeInHierarchy())
            out.push_back({c->transform().Position(), c->WorldVelocity()});
    return out;
}

void AiControl::GiveWayToCarAt(const Vec3& otherPosition) {
    // Assigns only the give-way base and leaves the settings alone. Each contact step renews the
    // one-second limit, so giving way ends a second after the last touch.
    static_cast<AiGiveWay&>(*this) =
        GiveWayTo(*this, ReadCar(), otherPosition, engine().time().time);
}

void AiControl::VisitFields(FieldVisitor& v) const {
    v("_start", _start);
    v("_avoidOtherCarTime", _avoidOtherCarTime);
    v("_avoidOtherCarSlowdown", _avoidOtherCarSlowdown);
    v("_avoidPathOffset", _avoidPathOffset);
    v("steer", lastInput.steer);
    v("throttle", lastInput.throttle);
    v("brake", lastInput.brake);
}

}  // namespace sl
