#pragma once
// Recording and playing back challenge runs. A run cannot be rebuilt on its own: the city it is
// driven in (its traffic, the pickups taken, a barrel knocked over) is the one the player has
// been driving in since free roam was built. So the whole session is what is recorded and
// re-simulated: the save's entries as the scene was built, the clock and random state, the
// frame times and the named controls each frame; the replay of a run is that session up to the
// run's end, with the run's challenge, level, steps and checkpoints, and its car's poses from the
// run's start for its ghost. A playback runs on a copy of the recorded save, never the player's.
#include <memory>
#include <string>

#include "replay/race_replay.h"

namespace sl {

class Engine;

// Hooks for the free-roam scene's builder: Begin before anything is built (a playback restores
// the recorded save, hour, clock and random state there), Attach once the scene stands.
struct FreeRoamReplayStart {
    ReplayStart clock;
    ReplaySession session;
};
FreeRoamReplayStart BeginFreeRoamReplay(Engine& engine);
void AttachFreeRoamReplay(Engine& engine, FreeRoamReplayStart start);

// The course a challenge run is kept under: its kind, number and level.
std::string ChallengeCourse(const std::string& kind, const std::string& number, int level);

}  // namespace sl
