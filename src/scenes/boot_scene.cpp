// The boot scene: the splash fill and the persistent ad object, whose boot wait leaves for the
// story intro or the garage.
#include "ads/ads_boot.h"
#include "platform/core/engine.h"
#include "platform/ui/graphic.h"
#include "scenes/game_scenes.h"
#include "state/splash.h"

namespace sl {

void BuildBootScene(Engine& engine) {
    Engine::BuildScope scope(engine);
    GameObject& splashObj = engine.CreateObject("Splash");
    GameObject& fillObj = engine.CreateObject("SplashFill", &splashObj);
    Image& fill = fillObj.AddComponent<Image>();
    fill.type = ImageType::Filled;
    fill.fillMethod = FillMethod::Horizontal;
    Splash& splash = splashObj.AddComponent<Splash>();
    splash.fillImage = fill;
    CreateAdsBootObject(engine);
}

}  // namespace sl
