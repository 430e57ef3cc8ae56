#pragma once
// The player's driver: every physics step it reads the game's named controls ("gas", "brake",
// "steer", "handbrake"), which the desktop shell, scenarios and on-screen pedals write, and hands
// them to the car as one control record. It never reads a device.
#include "platform/core/component.h"
#include "platform/core/object.h"
#include "wheels/driver_input.h"

namespace sl {

class CarEngine;

class CarControl : public Component {
  public:
    Ref<CarEngine> _carEngine;  // the car on the same object when not set
    DriverInput lastInput;      // what was handed over in the last step

    void Awake() override;
    void FixedUpdate() override;
};

// Hands one control record to a car the way every driver does: the signed pedal as both
// accelerator and foot brake.
void DriveCar(CarEngine& car, const DriverInput& input);

}  // namespace sl
