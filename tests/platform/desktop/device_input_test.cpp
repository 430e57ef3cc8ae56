// SDL events into the input model and on to the named controls: a key or gamepad button that
// goes down and up between two frames is still held for the frame that follows.
#include <gtest/gtest.h>

#include <SDL.h>

#include <filesystem>

#include "platform/core/engine.h"
#include "platform/desktop/device_input.h"
#include "platform/input/input.h"
#include "platform/input/input_bindings.h"

namespace sl {
namespace {

SDL_Event Key(Uint32 type, SDL_Keycode key, Uint8 repeat = 0) {
    SDL_Event e{};
    e.type = type;
    e.key.keysym.sym = key;
    e.key.repeat = repeat;
    return e;
}

SDL_Event PadButton(Uint32 type, SDL_GameControllerButton button) {
    SDL_Event e{};
    e.type = type;
    e.cbutton.button = Uint8(button);
    return e;
}

TEST(DeviceInput, TapBetweenTwoFramesReachesTheControlForOneFrame) {
    Engine engine;
    engine.AddSystem<InputBindings>(
        InputBindings::LoadFile(std::filesystem::path(SL_TEST_ASSETS) / "input.json"));
    DeviceInput devices;
    InputState& in = engine.input();
    engine.Frame(1.0f / 60);

    // The camera key, and the gear-up button on a gamepad, each tapped inside one frame.
    devices.Handle(Key(SDL_KEYDOWN, SDLK_c), in, 1280, 720, false);
    devices.Handle(Key(SDL_KEYUP, SDLK_c), in, 1280, 720, false);
    devices.Handle(PadButton(SDL_CONTROLLERBUTTONDOWN, SDL_CONTROLLER_BUTTON_RIGHTSHOULDER), in,
                   1280, 720, false);
    devices.Handle(PadButton(SDL_CONTROLLERBUTTONUP, SDL_CONTROLLER_BUTTON_RIGHTSHOULDER), in, 1280,
                   720, false);
    engine.Frame(1.0f / 60);
    EXPECT_EQ(engine.controls().Get("camera"), 1.0f);
    EXPECT_EQ(engine.controls().Get("gear_up"), 1.0f);
    engine.Frame(1.0f / 60);
    EXPECT_EQ(engine.controls().Get("camera"), 0.0f);
    EXPECT_EQ(engine.controls().Get("gear_up"), 0.0f);

    // A key held across frames stays held; the keyboard's repeats change nothing.
    devices.Handle(Key(SDL_KEYDOWN, SDLK_w), in, 1280, 720, false);
    engine.Frame(1.0f / 60);
    devices.Handle(Key(SDL_KEYDOWN, SDLK_w, 1), in, 1280, 720, false);
    engine.Frame(1.0f / 60);
    EXPECT_EQ(engine.controls().Get("gas"), 1.0f);
    devices.Handle(Key(SDL_KEYUP, SDLK_w), in, 1280, 720, false);
    engine.Frame(1.0f / 60);
    EXPECT_EQ(engine.controls().Get("gas"), 0.0f);
}

}  // namespace
}  // namespace sl
