/*
 * Turns race readings into display text without keeping any state, so equal readings give equal
 * text. Out-of-range laps, gears and places are pulled to the nearest value that can be shown.
 */
#include "race/race_hud_text.h"

#include <algorithm>

namespace sl {

SpeedTexts FormatSpeedTexts(float mphReading, float kphReading, bool speedTypeMPH) {
    SpeedTexts t;
    // One positive reading is enough to go on; NaN in both counts as standing.
    if (!(mphReading > 0 || kphReading > 0)) {
        t.txtSpeed = "000";
        return t;
    }
    if (speedTypeMPH) {
        t.txtKm = "mph";
        // The cast drops the fraction: 59.9 shows "59", and miles are not padded.
        t.txtSpeed = std::to_string(static_cast<int>(mphReading));
        t.txtSpeedPainel = t.txtSpeed + " mph";
        return t;
    }
    const int kph = std::max(0, static_cast<int>(kphReading));
    std::string number = std::to_string(kph);
    if (kph < 10)
        number = "00" + number;
    else if (kph < 100)
        number = "0" + number;
    t.txtKm = "Km/h";
    t.txtSpeed = number;
    t.txtSpeedPainel = number + " Km/h";
    return t;
}

int RacePosition(float playerProgress, const std::array<float, 3>& opponentProgress) {
    int ahead = 0;
    for (float other : opponentProgress) {
        // One exact tie settles the result, whatever the other opponents' progress.
        if (other == playerProgress) return 4;
        if (other > playerProgress) ++ahead;
    }
    return 1 + ahead;
}

std::string PositionText(int position, int cars) {
    return std::to_string(position) + "/" + std::to_string(cars);
}

std::string LapText(int lap, int totalLaps) {
    // Lap 0 of 3 shows "1/3". With no total, clamp's upper bound would fall below its lower one,
    // so only the minimum applies.
    const int shown = totalLaps > 0 ? std::clamp(lap, 1, totalLaps) : std::max(lap, 1);
    return std::to_string(shown) + "/" + std::to_string(totalLaps);
}

std::string GearText(int gearIndex) {
    return std::to_string(std::max(gearIndex, 0) + 1);
}

std::string FinishText(int position) {
    static const char* const kOrdinals[] = {"1st", "2nd", "3rd", "4th"};
    const int index = std::clamp(position, 1, 4) - 1;
    return std::string("You finished ") + kOrdinals[index] + ".";
}

}  // namespace sl
