#pragma once
// Builds the lap race's objects from its content: the circuit and its markers, the four cars on
// the grid with their trackers and drivers, the start lights, the cameras and the HUD, all wired
// to the UiManager. The cars' rigid bodies and wheels are attached separately (the physics layer
// binds to CarEngine's `io`), so the race logic can also run on scripted car bodies.
#include <vector>

#include "platform/core/object.h"
#include "race/race_content.h"

namespace sl {

class AiControl;
class CarEngine;
class Engine;
class GameObject;
class JsonReader;
class TrackManager;
class UiManager;
class WaypointManager;

struct RaceSceneOptions {
    // The player's car is driven by a computer driver instead of the player's controls.
    bool computerDrivesPlayer = false;
};

struct RaceSceneObjects {
    Ref<WaypointManager> circuit;
    std::vector<Ref<CarEngine>> cars;         // the player's first
    std::vector<Ref<TrackManager>> trackers;  // same order
    std::vector<Ref<AiControl>> drivers;      // same order; null for a player-driven car
    Ref<UiManager> ui;
};

// Call inside a build scope (the scene's), so everything wakes together. `hudLayout` is the HUD's
// widget layout (assets/race/race_hud.json); a widget the manager needs that it lacks is a
// UiBindError naming it.
RaceSceneObjects BuildRaceObjects(Engine& engine, const RaceCircuitData& circuit,
                                  const std::vector<RaceCarData>& cars, const JsonReader& hudLayout,
                                  const RaceSceneOptions& options);

}  // namespace sl
