/*
 * Passes the player's controls to the car once per physics step, through the same DriveCar call
 * the computer drivers use.
 */
#include "race/car_control.h"

#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "race/car_engine.h"

namespace sl {

void DriveCar(CarEngine& car, const DriverInput& input) {
    const float pedal = input.Pedal();
    // Gas 0.2 with brake 0.7 gives -0.5, which GetInput reads as throttle -0.5 and brake 0.5.
    car.GetInput(input.steer, pedal, pedal, input.handbrake);
}

void CarControl::Awake() {
    if (!_carEngine.get()) _carEngine = gameObject().GetComponent<CarEngine>();
}

void CarControl::FixedUpdate() {
    lastInput = DriverInput::FromControls(engine().controls());
    if (CarEngine* car = _carEngine.get()) DriveCar(*car, lastInput);
}

}  // namespace sl
