// The free-roam city ("Freeroam"): the world, the player's car, the HUD and its controller
// (src/freeroam), and the challenges placed in it (src/challenges). The pause panel's garage button
// and the garage entrance lead back to the garage through the loading scene.
#include "challenges/challenge_install.h"
#include "freeroam/freeroam_setup.h"
#include "replay/freeroam_replay.h"
#include "scenes/game_scenes.h"

namespace sl {

void BuildFreeroamScene(Engine& engine) {
    // The session is recorded from before the first thing is built (its challenge runs are
    // replayed by building it again), or a playback restores the recorded start here.
    FreeRoamReplayStart replay = BeginFreeRoamReplay(engine);
    BuildFreeroam(engine);
    // A broken challenge file stops the load with its file and field named, like any content.
    InstallChallenges(engine);
    AttachFreeRoamReplay(engine, std::move(replay));
}

}  // namespace sl
