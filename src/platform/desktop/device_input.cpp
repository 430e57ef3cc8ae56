/*
 * Turns SDL events into calls on InputState: named keys and axes, scrolls and numbered pointers.
 * Handle takes one event at a time and keeps two things between calls, the open gamepads and
 * whether a left press reached the game. A pad is opened when SDL announces it and closed when SDL
 * reports it gone, or at the latest in the destructor. Keyboard and gamepad names pass through
 * KeyNames, and an empty result drops the event.
 */
#include "platform/desktop/device_input.h"

#include <string>

#include "platform/input/input.h"
#include "platform/input/key_names.h"

namespace sl {

// Pads unplugged earlier have already left the map, so none is closed twice.
DeviceInput::~DeviceInput() {
    for (auto& [id, pad] : pads_) SDL_GameControllerClose(pad);
}

void DeviceInput::Handle(const SDL_Event& e, InputState& input, int w, int h, bool blocked) {
    // SDL counts rows from the top: in a window 720 high, y = 0 becomes 719 and y = 719 becomes 0.
    auto flip = [h](int x, int y) { return Vec2(float(x), float(h - 1 - y)); };
    switch (e.type) {
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            if (e.key.repeat) break;
            std::string name = KeyNames::FromDeviceKey(SDL_GetKeyName(e.key.keysym.sym));
            if (!name.empty()) input.SetKey(name, e.type == SDL_KEYDOWN);
            break;
        }
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            if (e.button.which == SDL_TOUCH_MOUSEID) break;  // touches come as finger events
            bool down = e.type == SDL_MOUSEBUTTONDOWN;
            const char* key = e.button.button == SDL_BUTTON_LEFT    ? "mouse_left"
                              : e.button.button == SDL_BUTTON_RIGHT ? "mouse_right"
                                                                    : "mouse_middle";
            if (down && blocked) break;
            input.SetKey(key, down);
            if (e.button.button != SDL_BUTTON_LEFT) break;
            // Pointer 0 goes up only if its press got through, so a click on the overlay gives the
            // game neither half of it.
            if (down) {
                mouseDownInGame_ = true;
                input.PointerDown(0, flip(e.button.x, e.button.y));
            } else if (mouseDownInGame_) {
                mouseDownInGame_ = false;
                input.PointerUp(0, flip(e.button.x, e.button.y));
            }
            break;
        }
        case SDL_MOUSEWHEEL: {
            if (e.wheel.which == SDL_TOUCH_MOUSEID || blocked) break;
            int mx = 0, my = 0;
            SDL_GetMouseState(&mx, &my);
            // A flipped wheel reports the opposite sign, which is undone here: y = 1 flipped
            // scrolls by -1.
            const float notches =
                float(e.wheel.y) * (e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1.0f : 1.0f);
            input.Scroll(flip(mx, my), notches);
            break;
        }
        case SDL_MOUSEMOTION:
            if (e.motion.which == SDL_TOUCH_MOUSEID) break;
            if (!blocked || mouseDownInGame_) input.PointerMove(0, flip(e.motion.x, e.motion.y));
            break;
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
            // The + 1 keeps touches off pointer 0, which is the mouse.
            int id = int(e.tfinger.fingerId % 1000000) + 1;
            // SDL gives finger positions as fractions of the window from the top left: (0.5, 0.25)
            // in 1280 x 720 becomes (640, 540).
            Vec2 p(e.tfinger.x * float(w), (1.0f - e.tfinger.y) * float(h));
            if (e.type == SDL_FINGERDOWN)
                input.PointerDown(id, p);
            else if (e.type == SDL_FINGERMOTION)
                input.PointerMove(id, p);
            else
                input.PointerUp(id, p);
            break;
        }
        // `which` is a device index here but an instance id on removal, so the map is keyed by the
        // instance id.
        case SDL_CONTROLLERDEVICEADDED:
            if (SDL_GameController* pad = SDL_GameControllerOpen(e.cdevice.which))
                pads_[SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(pad))] = pad;
            break;
        case SDL_CONTROLLERDEVICEREMOVED:
            if (auto it = pads_.find(e.cdevice.which); it != pads_.end()) {
                SDL_GameControllerClose(it->second);
                pads_.erase(it);
            }
            break;
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP: {
            std::string name = KeyNames::FromGamepadButton(
                SDL_GameControllerGetStringForButton(SDL_GameControllerButton(e.cbutton.button)));
            if (!name.empty()) input.SetKey(name, e.type == SDL_CONTROLLERBUTTONDOWN);
            break;
        }
        case SDL_CONTROLLERAXISMOTION: {
            std::string name = KeyNames::FromGamepadAxis(
                SDL_GameControllerGetStringForAxis(SDL_GameControllerAxis(e.caxis.axis)));
            float v = float(e.caxis.value) / 32767.0f;
            if (!name.empty()) input.SetAxis(name, v);
            break;
        }
        default:
            break;
    }
}

}  // namespace sl
