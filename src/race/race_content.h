#pragma once
// The lap race's content: the circuit (markers, grid, laps, look-ahead) and the four cars
// (engine tuning and, for the opponents, their drivers' tuning). Read once from JSON and checked
// where it enters; every failure is a JsonError naming the file and the field.
#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/core/math_types.h"
#include "race/ai_driver.h"
#include "race/car_engine_model.h"

namespace sl {

class JsonReader;

struct RaceGridSlot {
    Vec3 position{0, 0, 0};
    float headingDegrees = 0;  // about the vertical axis, 0 = +z
};

struct RaceCircuitData {
    std::string name;
    std::vector<Vec3> markers;  // driving order; marker 0 is the start line
    bool smoothNodes = true;
    int laps = 3;
    float roadWidth = 14;  // m
    float runOff = 6;      // m of flat ground between the road's edge and the walls
    float lato = 10, latf = 0.4f, laso = 14, lasf = 0.4f;
    std::vector<RaceGridSlot> grid;  // four slots, pole first
};

struct RaceCarData {
    std::string name;
    std::string carClass;  // the class best runs are kept under (the name when not given)
    bool player = false;
    Color colour = Color::White();
    float massKg = 1200;
    CarEngineSettings engine;
    AiDriverSettings driver;
};

// Bounds of a circuit, so its scenery stays buildable.
inline constexpr float kCircuitExtentM = 5000;  // every marker and grid slot within this, per axis
inline constexpr double kMaxLapM = 20000;
inline constexpr size_t kMaxCircuitMarkers = 2000;

RaceCircuitData ReadRaceCircuit(const JsonReader& r);
std::vector<RaceCarData> ReadRaceCars(const JsonReader& r);

// assets/race/circuit.json and assets/race/cars.json under `dataDir`.
RaceCircuitData LoadRaceCircuit(const std::filesystem::path& dataDir);
std::vector<RaceCarData> LoadRaceCars(const std::filesystem::path& dataDir);

}  // namespace sl
