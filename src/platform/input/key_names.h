#pragma once
// The names the input model uses for keys, mouse buttons and gamepad buttons and axes, and the
// mapping from a device layer's own names onto them. Bindings in assets/input.json are checked
// against these names, so a typo is an error instead of a key that never works.
#include <string>
#include <string_view>

namespace sl::KeyNames {

// "w", "7", "f1", "space", "enter", "escape", "left_shift", "mouse_left", "gamepad_a", ...
bool IsKey(std::string_view name);
// "gamepad_leftx", "gamepad_lefty", "gamepad_rightx", "gamepad_righty", "gamepad_lefttrigger",
// "gamepad_righttrigger".
bool IsAxis(std::string_view name);

// A keyboard key as the window layer names it ("Left Shift", "Return", "W", "Keypad 8") in our
// form ("left_shift", "enter", "w", "keypad_8"). Empty for a name with no form of ours.
std::string FromDeviceKey(std::string_view deviceName);
// A gamepad button or axis as the window layer names it ("a", "dpup", "leftx") in our form
// ("gamepad_a", "gamepad_dpad_up", "gamepad_leftx").
std::string FromGamepadButton(std::string_view deviceName);
std::string FromGamepadAxis(std::string_view deviceName);

}  // namespace sl::KeyNames
