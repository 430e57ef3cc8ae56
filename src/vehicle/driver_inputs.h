#pragma once
// The driver's inputs as the vehicle component holds them (VehicleController::Drive copies them
// from the one driver record, wheels/driver_input.h, where they were checked), and the pedal
// values the drive train acts on.
namespace sl {

struct Gearbox;
struct EngineModel;

struct DriverInputs {
    float gasInput = 0;         // 0..1
    float brakeInput = 0;       // 0..1
    float steerInput = 0;       // -1..1, positive right
    float handbrakeInput = 0;   // 0..1
    float boostInput = 1;       // 1 = no nitrous; larger (up to 2.5) = nitrous strength
    bool permanentGas = false;  // gas held at 1
    bool canControl = true;     // the driver's inputs and the gearbox act
};

struct PedalState {
    float gas = 0;    // effective gas 0..1
    float brake = 0;  // effective brake 0..1
};

// The automatic gearbox swaps the pedals in reverse: the brake pedal drives backwards and the
// gas pedal brakes. No gas while the engine is off, during a gear change or at the rev limiter.
PedalState EffectivePedals(const DriverInputs& in, const EngineModel& e, const Gearbox& g,
                           bool automaticGear);

// The nitrous strength on the wheels: the boost input while nitrous is in use, the tank holds
// more than `minUnits` and the gas is at least half open; otherwise 1.
float EffectiveBoost(const DriverInputs& in, bool useNOS, float NoS, float effectiveGas,
                     float minUnits = 3);

}  // namespace sl
