#pragma once
// A small generic pause menu: a toggle that stops the game's clock and sound while it is on,
// the menu around it (back to the first scene, resume, quit) and the holder that creates it.
#include <memory>

#include "platform/core/component.h"
#include "platform/core/math_types.h"
#include "platform/core/resources.h"
#include "platform/ui/controls.h"
#include "platform/ui/graphic.h"

namespace sl {

class MenuPause : public Component {
  public:
    static constexpr float kAlphaHitThreshold = 0.1f;

    Ref<Toggle> toggle;  // the toggle on the same object
    Ref<Image> image;    // its image; only its opaque parts take pointers
    float timeScaleRef = 1;
    float volumeRef = 1;
    bool paused = false;

    void MenuOn();
    void MenuOff();
    void OnMenuStatusChange();
    // Whether a pointer at this canvas point is on an opaque part of the image (alpha above
    // 0.1); false without a readable texture.
    bool AcceptsPointerAt(Vec2 canvasPoint) const;

    void Awake() override;
    void Start() override;
    void DescribeActions(ActionList& a) const override;
    void VisitFields(FieldVisitor& v) const override;

  private:
    float MasterVolume() const;
    void SetMasterVolume(float v);
    bool readable_ = false;
};

class MainMenu : public Component {
  public:
    Ref<MenuPause> menuPause;

    void SceneLoad();
    void Resume();
    void Quit();

    void Awake() override;
    void DescribeActions(ActionList& a) const override;
};

class Menu : public Component {
  public:
    std::shared_ptr<Template> menuTemplate;
    Ref<GameObject> instMenuUI;

    void Awake() override;
};

}  // namespace sl
