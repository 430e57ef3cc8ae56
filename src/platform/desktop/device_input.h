#pragma once
// SDL events into the input model: keys by our names, the mouse as pointer 0, touches as
// pointers 1 and up, gamepad buttons as keys and sticks and triggers as axes. Window pixels
// with the origin at the bottom left, as the UI expects.
#include <SDL.h>

#include <map>

namespace sl {

class InputState;

class DeviceInput {
  public:
    ~DeviceInput();
    // Handles one event. `pointerBlocked`: the developer overlay is under the mouse, so the
    // game does not see presses meant for it (releases still go through, so nothing sticks).
    void Handle(const SDL_Event& e, InputState& input, int windowWidth, int windowHeight,
                bool pointerBlocked);

  private:
    std::map<SDL_JoystickID, SDL_GameController*> pads_;
    bool mouseDownInGame_ = false;
};

}  // namespace sl
