#include "state/scene_loader_manager.h"

#include "platform/core/engine.h"
#include "platform/core/format.h"
#include "platform/core/game_object.h"
#include "platform/core/random.h"
#include "platform/core/transform.h"
#include "platform/ui/graphic.h"
#include "state/the_manager.h"

namespace sl {

void SceneLoaderManager::LoadThroughLoader(Engine& engine, const std::string& sceneName) {
    sceneNameToLoad = sceneName;
    engine.scenes().LoadScene("SceneLoader");
}

void SceneLoaderManager::Start() {
    if (startPos && endPos)
        distance = endPos->transform().Position().x - startPos->transform().Position().x;
    // The next scene builds the current car from its record, so load it fresh from the store.
    TheManager::GetCurrentCarValues(true);
    StartSequence(LoadAfterWait());
}

Sequence SceneLoaderManager::LoadAfterWait() {
    // Real time: the load happens even while the game is paused.
    co_await WaitReal{kLoadWaitRealSeconds};
    engine().scenes().LoadScene(sceneNameToLoad);
}

void SceneLoaderManager::Update() {
    // The bar is for the eye only and not tied to the load: it takes 5 to 9 s to fill.
    if (loadingProgress < 1.0f)
        loadingProgress += engine().time().deltaTime / float(GlobalRandom().Range(5, 10));
    if (Image* bar = loadingBar.get()) bar->SetFillAmount(loadingProgress);
    if (Text* label = loadingText.get()) {
        label->text = FormatNumber(loadingProgress * 100.0f, "f0") + "%";
        if (startPos) {
            Transform& t = label->transform();
            Vec3 p = t.Position();
            p.x = startPos->transform().Position().x + distance * loadingProgress;
            t.SetPosition(p);
        }
    }
}

void SceneLoaderManager::VisitFields(FieldVisitor& v) const {
    v("sceneNameToLoad", sceneNameToLoad);
    v("loadingBar", loadingBar);
    v("loadingText", loadingText);
    v("loadingProgress", loadingProgress);
    v("startPos", startPos);
    v("endPos", endPos);
    v("distance", distance);
}

}  // namespace sl
