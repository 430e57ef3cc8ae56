#pragma once
// The garage's way out while its full menus are still to come: drive into free roam (through
// the ad gate and the loading scene), the test drive, or the lap race. Buttons for the mouse,
// keys 1, 2 and 3 for the keyboard. The garage is where every scene comes back to, so its own
// way back leaves the game: the QUIT button or the back control (Backspace, the gamepad's Back).
#include "platform/core/component.h"

namespace sl {

class GarageShellMenu : public Component {
  public:
    void Update() override;
    void DescribeActions(ActionList& a) const override;

    void Drive();
    void TestDrive();
    void LapRace();
    void Quit();

    // Builds the menu's canvas and buttons under a new root object.
    static GameObject& Build(Engine& engine);

  private:
    bool leaving_ = false;  // one press leaves; a second before the load must not queue another
    bool backWasDown_ = false;
};

}  // namespace sl
