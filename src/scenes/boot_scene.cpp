// The boot scene: the splash fill and the persistent ad object, whose boot wait leaves for the
// story intro or the garage.
#include "ads/ads_boot.h"
#include "platform/core/engine.h"
#include "platform/ui/canvas.h"
#include "platform/ui/graphic.h"
#include "platform/ui/rect_transform.h"
#include "scenes/game_scenes.h"
#include "state/splash.h"

namespace sl {

void BuildBootScene(Engine& engine) {
    Engine::BuildScope scope(engine);
    GameObject& splashObj = engine.CreateObject("Splash");
    splashObj.AddComponent<Canvas>();
    GameObject& title = engine.CreateObject("Title", &splashObj);
    EnsureRect(title).SetSize({1200, 160});
    EnsureRect(title).SetAnchoredPosition({0, 120});
    Text& titleText = title.AddComponent<Text>();
    titleText.text = "STREETLINE";
    titleText.fontSize = 120;
    // The bar: a dark frame with the fill on top of it.
    GameObject& frame = engine.CreateObject("SplashFrame", &splashObj);
    EnsureRect(frame).SetSize({820, 34});
    EnsureRect(frame).SetAnchoredPosition({0, -200});
    frame.AddComponent<Image>().color = Color(0.12f, 0.12f, 0.14f, 1);
    GameObject& fillObj = engine.CreateObject("SplashFill", &splashObj);
    EnsureRect(fillObj).SetSize({800, 20});
    EnsureRect(fillObj).SetAnchoredPosition({0, -200});
    Image& fill = fillObj.AddComponent<Image>();
    fill.color = Color(1.0f, 0.55f, 0.1f, 1);
    fill.type = ImageType::Filled;
    fill.fillMethod = FillMethod::Horizontal;
    Splash& splash = splashObj.AddComponent<Splash>();
    splash.fillImage = fill;
    CreateAdsBootObject(engine);
}

}  // namespace sl
