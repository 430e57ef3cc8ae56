#pragma once
// The race HUD's texts as plain functions of the readings, so they are the same on every screen.
#include <array>
#include <optional>
#include <string>

namespace sl {

struct SpeedTexts {
    std::string txtSpeed;                       // the big number
    std::optional<std::string> txtKm;           // unit label; unchanged when empty
    std::optional<std::string> txtSpeedPainel;  // number and unit; unchanged when empty
};

// From the mile and kilometre readings of the car (both may be negative when reversing). The
// kilometre number is padded to three digits ("007", "057", "123"); standing or reversing
// shows "000" and leaves the other two texts as they were.
SpeedTexts FormatSpeedTexts(float mphReading, float kphReading, bool speedTypeMPH);

// 1 + the opponents strictly ahead; a dead heat with any opponent counts as 4th, so a tie is
// never shown as a better place than the player has earned.
int RacePosition(float playerProgress, const std::array<float, 3>& opponentProgress);

// The position read-out: "2/4" for second of four cars.
std::string PositionText(int position, int cars);

// The lap read-out beside its "LAP" label: "2/3" on the second of three laps. Past the last
// lap (the race is over) it stays at the last one instead of showing "4/3".
std::string LapText(int lap, int totalLaps);

// The gear read-out: the gear index 0..5 shown as 1..6.
std::string GearText(int gearIndex);

// "You finished 1st." … "You finished 4th."; places outside 1..4 clamp to the nearest.
std::string FinishText(int position);

}  // namespace sl
