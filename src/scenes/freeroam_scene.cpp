// The free-roam city ("Freeroam"). Until the city, HUD and challenges come into the game, the
// player drives the current car on the test lot; the pause panel or the back control goes back
// to the garage through the loading scene.
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "scenes/game_scenes.h"
#include "scenes/pause_back.h"
#include "scenes/scene_opener_button.h"
#include "scenes/testdrive_scene.h"
#include "state/the_manager.h"

namespace sl {

namespace {

class FreeroamShell : public Component {
  public:
    Ref<SceneOpenerButton> back;

    void Awake() override {
        TheManager::currentScene = "Gameplay";
        TheManager::menu = false;
    }
};

}  // namespace

void BuildFreeroamScene(Engine& engine) {
    Engine::BuildScope scope(engine);
    FreeroamShell& shell = engine.CreateObject("Freeroam").AddComponent<FreeroamShell>();
    GameObject& back = engine.CreateObject("BackToGarageButton");
    SceneOpenerButton& opener = back.AddComponent<SceneOpenerButton>();
    opener.sceneName = "MainGarage";
    shell.back = opener;
    Ref<SceneOpenerButton> leave(opener);
    AddPauseBack(engine, [leave] {
        if (SceneOpenerButton* b = leave.get()) b->OnClick();
    });
    BuildDrivingLot(engine);
    AddDrivingHud(engine);
    if (!PlaceCurrentCar(engine, {0, 0.05f, -500}))
        Log::Error("free roam: there is no car \"" + TheManager::currentCarID + "\" to drive");
}

}  // namespace sl
