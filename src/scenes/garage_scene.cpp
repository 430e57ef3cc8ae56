// The garage scene ("MainGarage"): its controller and, until the showroom and its menus come
// into the game, a small menu that leaves for free roam, the test drive or the lap race.
#include "garage/garage_shell_menu.h"
#include "garage/main_garage_manager.h"
#include "platform/core/engine.h"
#include "scenes/game_scenes.h"
#include "services/scene_services.h"

namespace sl {

void BuildGarageScene(Engine& engine) {
    Engine::BuildScope scope(engine);
    GameObject& manager = engine.CreateObject("MainGarageManager");
    manager.AddComponent<MainGarageManager>();
    GarageShellMenu::Build(engine);
    AddGarageServices(engine);
}

}  // namespace sl
