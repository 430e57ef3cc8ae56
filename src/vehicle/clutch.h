#pragma once
// The clutch: slips at launch in first gear, opens during a gear change, at the rev limiter,
// with the handbrake and in neutral.
namespace sl {

struct Clutch {
    float clutchInput = 0;        // 0..1, 1 = open (no drive)
    float clutchInertia = 0.25f;  // opening aimed for at standstill in first gear, full gas
    bool useClutchMarginAtFirstGear = true;
    float launched = 0;  // 0..1 launch progress in first gear
};

struct ClutchInputs {
    int currentGear = 0;
    bool changingGear = false;
    bool NGear = false;
    bool cutGas = false;
    float handbrakeInput = 0;
    float effectiveGas = 0;
    float rearWheelSpeedKmh = 0;  // mean of the two rear wheels, whatever the wheel drive
    float launchSpeedKmh = 0;     // first gear's up-shift speed
    float stepSeconds = 0;
};

void StepClutch(Clutch& c, const ClutchInputs& in);
// Per frame: launch progress rises with the gas and falls without it.
void StepLaunch(Clutch& c, float effectiveGas, float frameSeconds);

}  // namespace sl
