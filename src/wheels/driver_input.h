#pragma once
// What a car's driver asks of it for one step. Every driver fills this one record: the player's
// named controls (FromControls), a computer driver's decision (FromPedal), traffic and scripted
// scenarios alike; the cars read nothing else. Both ways in check the values once, here, so a
// car trusts the record it is handed.
namespace sl {

class Controls;

struct DriverInput {
    float throttle = 0;   // 0..1
    float brake = 0;      // 0..1
    float steer = 0;      // -1 (full left) .. 1 (full right)
    float handbrake = 0;  // 0..1
    float nitro = 0;      // 0..1, the nitrous button
    bool gearUp = false;  // the shift buttons, held now
    bool gearDown = false;

    // The single signed pedal the race car reads as both accelerator and foot brake: positive
    // drives, negative brakes (and reverses once stopped).
    float Pedal() const { return throttle - brake; }

    // A signed pedal split into throttle and brake.
    static DriverInput FromPedal(float pedal, float steer, float handbrake = 0);
    // The player's controls "gas", "brake", "steer", "handbrake", "nitro", "gear_up" and
    // "gear_down".
    static DriverInput FromControls(const Controls& controls);
    // Each value held in its range; a value that is not a number rests (0).
    DriverInput Checked() const;
};

}  // namespace sl
