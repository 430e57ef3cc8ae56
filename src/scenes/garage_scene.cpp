// The garage scene ("MainGarage"): its controller. The showroom, camera rig and menus are
// added to this builder as they come into the game.
#include "garage/main_garage_manager.h"
#include "platform/core/engine.h"
#include "scenes/game_scenes.h"

namespace sl {

void BuildGarageScene(Engine& engine) {
    Engine::BuildScope scope(engine);
    GameObject& manager = engine.CreateObject("MainGarageManager");
    manager.AddComponent<MainGarageManager>();
}

}  // namespace sl
