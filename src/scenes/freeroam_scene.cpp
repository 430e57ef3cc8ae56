// The free-roam city ("Freeroam"): the world, the player's car, the HUD and its controller
// (src/freeroam). The pause panel's garage button and the garage entrance lead back to the
// garage through the loading scene.
#include "freeroam/freeroam_setup.h"
#include "scenes/game_scenes.h"

namespace sl {

void BuildFreeroamScene(Engine& engine) {
    BuildFreeroam(engine);
}

}  // namespace sl
