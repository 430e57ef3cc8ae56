#pragma once
// The UI's part of the frame: every input step it lays out the active canvases for the window
// and routes the pointer events of the input model to widgets. Each pointer is routed on its
// own (several fingers at once): a press goes to the topmost graphic under it that takes
// pointers, and from there up to the nearest object with a handler for the event; the release,
// the click (released over the same control) and the drag follow that press.
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/core/engine.h"
#include "platform/ui/pointer.h"

namespace sl {

class Canvas;
class Graphic;

struct UiHit {
    GameObject* object = nullptr;  // the graphic's object
    Canvas* canvas = nullptr;
    Vec2 canvasPoint{0, 0};
};

class UiSystem : public EngineSystem {
  public:
    void OnInput(Engine& engine) override;
    void OnSceneUnloading(Engine&, Scene&) override {
        pointers_.clear();
        pressIds_.clear();
        hovered_ = nullptr;
    }

    // Active canvases, bottom first (sorting order, then creation).
    static std::vector<Canvas*> Canvases(Engine& engine);
    // Lays out every active canvas for the input model's screen size.
    static void LayoutAll(Engine& engine);
    // The topmost pointer target under a window point.
    static UiHit Raycast(Engine& engine, Vec2 screenPixels);

    // Routes one event as if it came from a device (tests and the scenario ops use it).
    void Route(Engine& engine, const PointerEvent& event);
    // Told of every event routed from outside (devices, scripts), before it is routed: a
    // recording of the session keeps them.
    std::function<void(const PointerEvent&)> routeObserver;
    // Routes a wheel turn to the nearest widget under the point, from the hit graphic upwards,
    // that takes the wheel. False when nothing there does.
    bool RouteScroll(Engine& engine, const ScrollEvent& event);
    // Turns the wheel over a widget's centre (tests and the scenario op "scroll").
    std::string Scroll(Engine& engine, GameObject& widget, float notches);
    // Clicks a widget the way a finger would: down and up at its centre. Fails, naming the path
    // and the reason, when the widget is inactive, not interactable or covered.
    std::string Click(Engine& engine, GameObject& widget);
    // Holds a widget down or releases it (on-screen pedals), one synthetic pointer per widget.
    std::string Press(Engine& engine, GameObject& widget, bool down);
    // Why the widget cannot take a click now; empty when it can.
    static std::string WhyNotClickable(Engine& engine, GameObject& widget, Vec2& screenPoint);
    static std::string WhyNotTarget(Engine& engine, GameObject& widget, PointerEventKind kind,
                                    Vec2& screenPoint);

  private:
    struct PointerState {
        Ref<GameObject> down, click, drag;
        Vec2 pressPosition{0, 0}, lastCanvas{0, 0}, pressScreen{0, 0};
        Ref<Canvas> canvas;
        bool dragging = false;
        bool dragThreshold = true;
    };
    PointerData MakeData(int id, Vec2 screen, const PointerState& s) const;
    std::map<int, PointerState> pointers_;
    void Hover(Engine& engine, Vec2 screen);
    std::map<std::string, int> pressIds_;  // synthetic pointers held by the press op
    Ref<Component> hovered_;               // the control under a mouse that is not pressed
    int nextSyntheticId_ = 1000;
    int routeDepth_ = 0;  // Route calls itself for a lost release
};

// The first object from `from` upwards with an enabled handler for `kind`; null when none.
GameObject* FindHandlerUpwards(GameObject* from, PointerEventKind kind);

// Registers the scenario ops "click", "press", "expect_text" and the dump section "ui".
void RegisterUiAutomation();

}  // namespace sl
