// The loading scene ("SceneLoader"): a bar with its two ends and the travelling percentage.
#include "platform/core/engine.h"
#include "platform/ui/canvas.h"
#include "platform/ui/graphic.h"
#include "platform/ui/rect_transform.h"
#include "scenes/game_scenes.h"
#include "state/scene_loader_manager.h"

namespace sl {

// Creates the visible pieces first and the SceneLoaderManager last, so the references it is handed
// point at objects that already exist.
void BuildLoaderScene(Engine& engine) {
    Engine::BuildScope scope(engine);
    GameObject& root = engine.CreateObject("Loading");
    root.AddComponent<Canvas>();
    GameObject& frame = engine.CreateObject("LoadingFrame", &root);
    EnsureRect(frame).SetSize({620, 34});
    frame.AddComponent<Image>().color = Color(0.12f, 0.12f, 0.14f, 1);
    GameObject& barObj = engine.CreateObject("LoadingBar", &root);
    EnsureRect(barObj).SetSize({600, 20});
    Image& bar = barObj.AddComponent<Image>();
    bar.color = Color(1.0f, 0.55f, 0.1f, 1);
    bar.type = ImageType::Filled;
    bar.fillMethod = FillMethod::Horizontal;
    // Starts empty, in step with the label's initial "0%".
    bar.SetFillAmount(0);
    // The bar spans 600 canvas units centred on the root.
    GameObject& start = engine.CreateObject("StartPos", &root);
    // Half of the bar's 600 units to each side of the centre: x runs from -300 here to 300 at
    // EndPos. A change to the bar's width has to be carried into both markers.
    start.transform().SetLocalPosition(Vec3(-300, 0, 0));
    GameObject& end = engine.CreateObject("EndPos", &root);
    end.transform().SetLocalPosition(Vec3(300, 0, 0));
    GameObject& labelObj = engine.CreateObject("LoadingText", &root);
    // Shares its x with StartPos and sits 40 units higher, so the percentage begins above the
    // bar's left end.
    labelObj.transform().SetLocalPosition(Vec3(-300, 40, 0));
    EnsureRect(labelObj).SetSize({200, 50});
    Text& label = labelObj.AddComponent<Text>();
    label.text = "0%";

    SceneLoaderManager& loader = root.AddComponent<SceneLoaderManager>();
    loader.loadingBar = bar;
    loader.loadingText = label;
    loader.startPos = start;
    loader.endPos = end;
}

}  // namespace sl
