#pragma once
// The driving aids: traction control, anti-lock brakes and the stability brake.
namespace sl {

struct DrivingAids {
    bool ABS = true;
    float ABSThreshold = 0.35f;  // |forward slip| at which the brake lets go for a step
    bool ABSAct = false;
    bool TCS = true;
    float TCSStrength = 1;
    float TCSThreshold = 0.25f;  // kept for the tuning files; the rule uses a fixed 0.25
    bool TCSAct = false;
    bool ESP = true;
    float ESPThreshold = 0.25f;  // radians of summed sideways slip on an axle
    float ESPStrength = 0.25f;
    bool ESPAct = false;
    bool overSteering = false;
    bool underSteering = false;
    float frontSlip = 0;  // sum of the front wheels' sideways slips
    float rearSlip = 0;   // sum of the rear wheels' sideways slips
};

// Traction control on one wheel's drive torque (N·m, before curve, clutch and pedals). Above a
// forward slip of 0.25 it takes torque away in proportion to the slip; a braking slip also trims
// it. The result keeps the sign of the torque and never exceeds it: traction control only ever
// reduces the drive, it never turns it into a reverse drive.
float ApplyTractionControl(DrivingAids& a, float torqueNm, float wheelRpm, float forwardSlip,
                           float engineTorqueNm);

// Anti-lock on one wheel's brake torque: a wheel slipping at the threshold or beyond gets no
// brake for this frame. Off with the handbrake pulled.
float ApplyAntiLock(DrivingAids& a, float brakeTorqueNm, float forwardSlip, float handbrakeInput);

// Sideways slips (radians) of the four wheels.
void UpdateStability(DrivingAids& a, float frontLeft, float frontRight, float rearLeft,
                     float rearRight);

}  // namespace sl
