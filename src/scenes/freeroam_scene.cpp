// The free-roam city ("Freeroam"): the world, the player's car, the HUD and its controller
// (src/freeroam), and the challenges placed in it (src/challenges). The pause panel's garage button
// and the garage entrance lead back to the garage through the loading scene.
#include "challenges/challenge_install.h"
#include "freeroam/freeroam_setup.h"
#include "scenes/game_scenes.h"

namespace sl {

void BuildFreeroamScene(Engine& engine) {
    BuildFreeroam(engine);
    // A broken challenge file stops the load with its file and field named, like any content.
    InstallChallenges(engine);
}

}  // namespace sl
