#pragma once
// The loading scene between the garage and free roam: it waits 4 s of real time and loads the
// scene a caller named, while a bar fills on its own clock.
#include <string>

#include "platform/core/component.h"
#include "platform/core/object.h"

namespace sl {

class Image;
class Text;
class GameObject;

class SceneLoaderManager : public Component {
  public:
    // The scene to load next; whoever enters the loading scene sets it first.
    static inline std::string sceneNameToLoad;

    // Goes through the loading scene to `sceneName` (sets sceneNameToLoad, loads "SceneLoader").
    static void LoadThroughLoader(Engine& engine, const std::string& sceneName);

    Ref<Image> loadingBar;
    Ref<Text> loadingText;      // the percentage, which travels along the bar
    float loadingProgress = 0;  // 0..1, may pass 1 by one frame's step
    Ref<GameObject> startPos;   // the bar's left end
    Ref<GameObject> endPos;     // the bar's right end
    float distance = 0;         // endPos.x - startPos.x, taken at start

    void Start() override;
    void Update() override;
    void VisitFields(FieldVisitor& v) const override;

    static constexpr float kLoadWaitRealSeconds = 4.0f;

  private:
    Sequence LoadAfterWait();
};

}  // namespace sl
