// The free-roam city ("Freeroam"). Until the city, HUD and challenges come into the game, the
// scene places the current car from its template and offers the way back to the garage.
#include "car/car_catalogue.h"
#include "car/stock_car_properties.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "scenes/game_scenes.h"
#include "state/scene_opener_button.h"
#include "state/the_manager.h"

namespace sl {

namespace {

class FreeroamShell : public Component {
  public:
    void Awake() override {
        TheManager::currentScene = "Gameplay";
        TheManager::menu = false;
        auto tmpl = engine().resources().load<Template>(CarTemplatePath(TheManager::currentCarID));
        if (!tmpl) {
            Log::Error("free roam: there is no car \"" + TheManager::currentCarID + "\" to drive");
            return;
        }
        GameObject& car = engine().Instantiate(*tmpl);
        TheManager::carObject = car;
        TheManager::scp = car.GetComponent<StockCarProperties>();
        TheManager::SetCarPerformance();
        TheManager::RefillNOSTank();
    }
};

}  // namespace

void BuildFreeroamScene(Engine& engine) {
    Engine::BuildScope scope(engine);
    engine.CreateObject("Freeroam").AddComponent<FreeroamShell>();
    GameObject& back = engine.CreateObject("BackToGarageButton");
    back.AddComponent<SceneOpenerButton>().sceneName = "MainGarage";
}

}  // namespace sl
