#pragma once
// The engine: its speed model, idle throttle, rev limiter and the timed start.
namespace sl {

struct EngineModel {
    float engineTorque = 2000;  // N·m, split between the driven wheels
    float maxEngineRPM = 7000;  // red line
    float minEngineRPM = 1000;  // idle
    float engineInertia = 1;    // the raw speed moves at most engineInertia × 100 rpm per step
    bool useRevLimiter = true;
    bool cutGas = false;  // the rev limiter has cut the gas
    float fuelInput = 0;  // 1 while the engine runs, 0 when stopped
    float idleInput = 0;  // 0..1, throttle the idle keeps open below idle speed
    bool engineRunning = false;
    bool runEngineAtAwake = true;
    float engineRPM = 0;     // shown engine speed
    float rawEngineRPM = 0;  // its unsmoothed target

    // Seconds until a start under way turns the engine on (negative: no start under way).
    float startSecondsLeft = -1;
};

// What the engine's speed follows this step.
struct EngineSpeedInputs {
    float effectiveGas = 0;       // 0..1
    float clutchInput = 0;        // 0..1, 1 = open
    float drivenWheelFactor = 0;  // 0..1, the driven wheels' speed over the gear's span
    float stepSeconds = 0;
};

// The driven wheels' share of the current gear's span, 0..1. A gear span of 0 (no top speed)
// gives 0 rather than a division by zero.
float DrivenWheelFactor(float meanWheelSpeedKmh, float clutchInput, int direction,
                        float gearTopSpeedKmh);

void StepEngineSpeed(EngineModel& e, const EngineSpeedInputs& in);
// The idle throttle: open below idle speed while running, closed otherwise.
void UpdateIdleInput(EngineModel& e);
// Cuts the gas at 1.05 × the red line until the speed falls back below the red line.
void StepRevLimiter(EngineModel& e);

// Start: the engine is off while the starter turns, and runs 1 s later.
void BeginEngineStart(EngineModel& e);
// True at the step the started engine begins to run.
bool AdvanceEngineStart(EngineModel& e, float stepSeconds);
void KillEngine(EngineModel& e);

}  // namespace sl
