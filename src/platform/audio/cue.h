#pragma once
// A short sound for the player rather than for a place in the world (a pickup collected, money
// paid out): played once, the same wherever the camera is, at the scene's listener.
#include <string>

namespace sl {

class Engine;

// Plays the clip at `path` (e.g. "Sounds/Pickup", "Sounds/Payout") once at `volume` (0..1).
// False when the clip does not exist or the scene has no listener to play it at.
bool PlayCue(Engine& engine, const std::string& path, float volume = 1);

}  // namespace sl
