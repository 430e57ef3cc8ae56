#pragma once
// The developer overlay (F1): the scene tree with each object's components and their fields,
// the static field roots (TheManager), the preference entries, and frame figures.
#include <string>

#include "platform/core/object.h"

namespace sl {

class Engine;
class GameObject;
struct RenderStats;

class Inspector {
  public:
    // Draws inside the current ImGui frame.
    void Draw(Engine& engine, const RenderStats& stats, float frameMs);
    // True while the mouse is over the overlay (the game does not get those presses).
    bool hovered() const { return hovered_; }

  private:
    bool hovered_ = false;
    Ref<GameObject> selected_;
    char filter_[64] = {};
};

}  // namespace sl
