#pragma once
// The way out of a driving scene, the same in every one: the "pause" control (Escape, P, the
// gamepad's Start) or the on-screen pause button stops the game clock and the sound and shows a
// small panel with RESUME and GARAGE; the "back" control (Backspace, the gamepad's Back) or the
// panel's GARAGE button leaves the scene. Controls are read every frame, so a scenario's control
// lines and the devices both work, and a one-frame tap counts.
#include <functional>
#include <string>

#include "platform/core/component.h"
#include "platform/core/math_types.h"
#include "platform/core/object.h"

namespace sl {

class Engine;
class GameObject;

class PauseBack : public Component {
  public:
    // How the scene is left; set by the builder. Without one the garage is loaded, or the
    // game quits when the build has no garage.
    std::function<void()> leave;
    Ref<GameObject> panel;  // shown while paused
    bool paused = false;

    void Update() override;
    void OnDestroy() override;

    void Pause();
    void Resume();
    void TogglePause();
    void Leave();

    void DescribeActions(ActionList& a) const override;
    void VisitFields(FieldVisitor& v) const override;

  private:
    void Restore();  // the clock and the sound as they were before the pause
    float timeScaleBefore_ = 1;
    float volumeBefore_ = 1;
    bool pauseWasDown_ = false, backWasDown_ = false;
    bool left_ = false;  // one leave per scene: a second press before the load does nothing
};

struct PauseBackLayout {
    // Where the pause button sits on a 1920×1080 canvas, from the top-left corner (x right,
    // y down), so each scene can keep it clear of its own read-outs.
    Vec2 buttonOffset{40, 30};
};

// Builds the pause button, the panel and the component under a new "PauseBack" canvas.
PauseBack& AddPauseBack(Engine& engine, std::function<void()> leave = {},
                        const PauseBackLayout& layout = {});

}  // namespace sl
