#pragma once
// The lap race ("race", and "race_auto" with the player's car handed to a computer driver):
// the circuit with its colliders, four cars on real bodies and wheels, the start lights, the
// cameras and the HUD, all from the content under assets/race/.
#include <filesystem>

#include "race/race_scene_objects.h"

namespace sl {

class Engine;

// Builds the race from the content under `dataDir` (its race/ folder). Content that is missing
// or wrong throws a JsonError naming the file and field.
RaceSceneObjects BuildRaceWorld(Engine& engine, const std::filesystem::path& dataDir,
                                const RaceSceneOptions& options);

void BuildRaceScene(Engine& engine);
void BuildRaceAutoScene(Engine& engine);
// The race seen from the driver camera from the start ("race_driver", a development scene).
void BuildRaceDriverViewScene(Engine& engine);

}  // namespace sl
