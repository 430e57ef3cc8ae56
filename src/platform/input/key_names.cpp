/*
 * Turns key, button and axis names from a device layer into lower-case, underscore-separated
 * names, and tests whether a name is an accepted one. Each conversion normalises its input,
 * patches spellings that still differ where there are any, adds the gamepad prefix for pads, and
 * ends with a lookup, so the caller gets either an accepted name or an empty string.
 */
#include "platform/input/key_names.h"

#include <array>
#include <cctype>

namespace sl::KeyNames {

namespace {
constexpr std::array kNamedKeys = {
    "space",
    "enter",
    "escape",
    "tab",
    "backspace",
    "delete",
    "insert",
    "home",
    "end",
    "page_up",
    "page_down",
    "left",
    "right",
    "up",
    "down",
    "left_shift",
    "right_shift",
    "left_ctrl",
    "right_ctrl",
    "left_alt",
    "right_alt",
    "caps_lock",
    "minus",
    "equals",
    "comma",
    "period",
    "slash",
    "backslash",
    "semicolon",
    "apostrophe",
    "left_bracket",
    "right_bracket",
    "grave",
    "keypad_enter",
    "keypad_plus",
    "keypad_minus",
    "mouse_left",
    "mouse_right",
    "mouse_middle",
    "gamepad_a",
    "gamepad_b",
    "gamepad_x",
    "gamepad_y",
    "gamepad_back",
    "gamepad_guide",
    "gamepad_start",
    "gamepad_leftstick",
    "gamepad_rightstick",
    "gamepad_leftshoulder",
    "gamepad_rightshoulder",
    "gamepad_dpad_up",
    "gamepad_dpad_down",
    "gamepad_dpad_left",
    "gamepad_dpad_right",
};
constexpr std::array kAxes = {
    "gamepad_leftx",  "gamepad_lefty",       "gamepad_rightx",
    "gamepad_righty", "gamepad_lefttrigger", "gamepad_righttrigger",
};

// Lower-cases the text and folds runs of spaces and dashes into one underscore, so "Left Shift"
// becomes left_shift. Separators at the start are dropped, while one at the end stays as a
// trailing underscore.
std::string Normalise(std::string_view in) {
    std::string out;
    for (char c : in) {
        if (c == ' ' || c == '-') {
            if (!out.empty() && out.back() != '_') out += '_';
        } else {
            // Passing a negative char to tolower is undefined, so bytes above 127 go through
            // unsigned char first.
            out += char(std::tolower(static_cast<unsigned char>(c)));
        }
    }
    return out;
}
}  // namespace

bool IsKey(std::string_view name) {
    if (name.size() == 1)
        return std::islower(static_cast<unsigned char>(name[0])) ||
               std::isdigit(static_cast<unsigned char>(name[0]));
    // Names of two or three characters that begin with f are decided here and never reach the
    // table, so a table entry of that shape would not be found. For "f12", n goes 1, then 12 and
    // passes; "f0" and "f13" fail the range test.
    if (name.size() >= 2 && name.size() <= 3 && name[0] == 'f') {
        int n = 0;
        for (char c : name.substr(1)) {
            if (!std::isdigit(static_cast<unsigned char>(c))) return false;
            n = n * 10 + (c - '0');
        }
        return n >= 1 && n <= 12;
    }
    if (name.size() == 8 && name.substr(0, 7) == "keypad_" &&
        std::isdigit(static_cast<unsigned char>(name[7])))
        return true;
    for (const char* k : kNamedKeys)
        if (name == k) return true;
    return false;
}

// Axes have their own table, so IsKey rejects an axis name and IsAxis rejects a button name.
bool IsAxis(std::string_view name) {
    for (const char* a : kAxes)
        if (name == a) return true;
    return false;
}

std::string FromDeviceKey(std::string_view deviceName) {
    std::string n = Normalise(deviceName);
    if (n == "return")
        n = "enter";
    else if (n == "keypad_=")
        n = "equals";
    else if (n == "-")
        n = "minus";
    else if (n == "=")
        n = "equals";
    else if (n == ",")
        n = "comma";
    else if (n == ".")
        n = "period";
    else if (n == "/")
        n = "slash";
    else if (n == "\\")
        n = "backslash";
    else if (n == ";")
        n = "semicolon";
    else if (n == "'")
        n = "apostrophe";
    else if (n == "[")
        n = "left_bracket";
    else if (n == "]")
        n = "right_bracket";
    else if (n == "`")
        n = "grave";
    else if (n == "keypad_+")
        n = "keypad_plus";
    else if (n == "keypad_")
        n = "keypad_minus";  // "Keypad -" loses its dash to the separator
    else if (n == "capslock")
        n = "caps_lock";
    else if (n == "pageup")
        n = "page_up";
    else if (n == "pagedown")
        n = "page_down";
    // Names not patched above arrive here as normalised, and this check turns the unknown ones
    // into an empty string.
    return IsKey(n) ? n : std::string();
}

std::string FromGamepadButton(std::string_view deviceName) {
    std::string n = Normalise(deviceName);
    if (n == "dpup")
        n = "dpad_up";
    else if (n == "dpdown")
        n = "dpad_down";
    else if (n == "dpleft")
        n = "dpad_left";
    else if (n == "dpright")
        n = "dpad_right";
    // The prefix goes on after the patching: "dpup" becomes dpad_up, then gamepad_dpad_up. An axis
    // such as "leftx" becomes gamepad_leftx, which IsKey does not accept.
    std::string out = "gamepad_" + n;
    return IsKey(out) ? out : std::string();
}

std::string FromGamepadAxis(std::string_view deviceName) {
    std::string out = "gamepad_" + Normalise(deviceName);
    return IsAxis(out) ? out : std::string();
}

}  // namespace sl::KeyNames
