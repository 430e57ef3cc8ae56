#pragma once
// The garage's way out while its full menus are still to come: drive into free roam (through
// the ad gate and the loading scene), the test drive, or the lap race. Buttons for the mouse,
// keys 1, 2 and 3 for the keyboard.
#include "platform/core/component.h"

namespace sl {

class GarageShellMenu : public Component {
  public:
    void Update() override;
    void DescribeActions(ActionList& a) const override;

    void Drive();
    void TestDrive();
    void LapRace();

    // Builds the menu's canvas and buttons under a new root object.
    static GameObject& Build(Engine& engine);

  private:
    bool leaving_ = false;  // one press leaves; a second before the load must not queue another
};

}  // namespace sl
