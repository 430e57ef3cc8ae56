// Device input onto the named game controls: the binding table, its checks, and key names.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/input/input_bindings.h"
#include "platform/input/key_names.h"
#include "platform/json/json.h"

namespace sl {
namespace {

// Checks that keyboard and gamepad state set on an engine's input comes out as named control
// values, a tilt vector and press or release events. The tests that run frames install the table
// from the test assets as an engine system, change device state, and call Frame before reading
// results, since the bindings do their work during a frame. Device state persists from frame to
// frame, so steps within a test build on the earlier ones. The remaining tests need no engine:
// they parse faulty tables, search the shipped table for inputs shared within a screen, and
// translate device key names.
InputBindings& InstallShippedBindings(Engine& engine) {
    return engine.AddSystem<InputBindings>(
        InputBindings::LoadFile(std::filesystem::path(SL_TEST_ASSETS) / "input.json"));
}

// One engine runs through the whole sequence, so a key stays held until it is explicitly released:
// "w" remains down during all the steering checks.
TEST(InputBindings, ShippedTableDrivesTheControls) {
    Engine engine;
    InputBindings& b = InstallShippedBindings(engine);
    for (const char* c : {"gas", "brake", "steer", "handbrake", "nitro", "pause", "camera"})
        EXPECT_NE(b.Find(c), nullptr) << c;

    engine.input().SetKey("w", true);
    engine.input().SetKey("left", true);
    engine.Frame(1.0f / 60);
    EXPECT_EQ(engine.controls().Get("gas"), 1.0f);
    EXPECT_EQ(engine.controls().Get("steer"), -1.0f);

    // Both arrows held cancel; a stick pushed further than the keys wins.
    engine.input().SetKey("right", true);
    // Left is still held from the earlier step, so the two directions add up to -1 + 1 = 0.
    engine.Frame(1.0f / 60);
    EXPECT_EQ(engine.controls().Get("steer"), 0.0f);
    engine.input().SetKey("left", false);
    engine.input().SetKey("right", false);
    engine.input().SetAxis("gamepad_leftx", 0.1f);  // inside the dead zone
    engine.Frame(1.0f / 60);
    EXPECT_EQ(engine.controls().Get("steer"), 0.0f);
    engine.input().SetAxis("gamepad_leftx", 1.0f);
    engine.Frame(1.0f / 60);
    EXPECT_EQ(engine.controls().Get("steer"), 1.0f);
    // The expected 0.5 implies a dead zone of 0.15, with the rest of the travel rescaled to start
    // at zero: (0.575 - 0.15) / (1 - 0.15) = 0.5. Changing the dead zone in the shipped table
    // therefore breaks this check.
    engine.input().SetAxis("gamepad_leftx", 0.575f);  // half way between dead zone and full
    engine.Frame(1.0f / 60);
    EXPECT_NEAR(engine.controls().Get("steer"), 0.5f, 1e-4f);

    // A trigger gives an analogue gas value, the strongest source counts.
    engine.input().SetKey("w", false);
    // "w" is released before the same frame, so the full gas value can only come from the trigger.
    engine.input().SetAxis("gamepad_righttrigger", 1.0f);
    engine.Frame(1.0f / 60);
    EXPECT_EQ(engine.controls().Get("gas"), 1.0f);
}

// A held tilt key turns the gravity vector instead of lengthening it: 0.7071 on x and -0.7071 on z
// is a 45 degree lean with length 1.
TEST(InputBindings, TiltControlLeansTheAccelerometer) {
    Engine engine;
    InstallShippedBindings(engine);
    EXPECT_EQ(engine.input().acceleration, Vec3(0, 0, -1));  // lying flat
    engine.input().SetKey("d", true);
    engine.Frame(1.0f / 60);
    EXPECT_NEAR(engine.input().acceleration.x, 0.7071f, 1e-3f);
    EXPECT_NEAR(engine.input().acceleration.z, -0.7071f, 1e-3f);
    engine.input().SetKey("d", false);
    engine.Frame(1.0f / 60);
    EXPECT_NEAR(engine.input().acceleration.x, 0.0f, 1e-6f);
    // A scripted tilt stays while no device moves.
    engine.input().acceleration = {-0.3f, 0, -0.95f};
    // No key has changed since the previous frame, so the bindings must not write the upright
    // vector over the scripted one.
    engine.Frame(1.0f / 60);
    EXPECT_EQ(engine.input().acceleration.x, -0.3f);
}

// Scripts and devices write to the same control values. A binding may write only when its device
// input changes; writing every frame would reset a scripted value to 0.
TEST(InputBindings, UntouchedDevicesLeaveScriptedValuesAlone) {
    Engine engine;
    InstallShippedBindings(engine);
    engine.controls().Set("gas", 0.7f);  // a scenario or computer driver
    engine.Frame(1.0f / 60);
    EXPECT_EQ(engine.controls().Get("gas"), 0.7f);
    engine.input().SetKey("up", true);
    engine.Frame(1.0f / 60);
    EXPECT_EQ(engine.controls().Get("gas"), 1.0f);
    engine.input().SetKey("up", false);
    // Releasing the key writes 0 and does not bring back the 0.7 that the script had set before
    // the press.
    engine.Frame(1.0f / 60);
    EXPECT_EQ(engine.controls().Get("gas"), 0.0f);  // the release is a change too
    // Quiet devices again, and a gamepad whose trigger rests at 0: the script's value stays.
    engine.controls().Set("gas", 0.4f);
    engine.Frame(1.0f / 60);
    // An axis reporting its resting value counts as no change, so merely having a gamepad send 0
    // must not wipe out the scripted 0.4.
    engine.input().SetAxis("gamepad_righttrigger", 0);
    engine.Frame(1.0f / 60);
    EXPECT_EQ(engine.controls().Get("gas"), 0.4f);
    engine.input().SetAxis("gamepad_righttrigger", 1);
    engine.Frame(1.0f / 60);
    EXPECT_EQ(engine.controls().Get("gas"), 1.0f);
}

// The subscription is tied to a component on the button, so its lifetime follows that object.
// Events describe the control as a whole, not its separate keys.
TEST(InputBindings, PressAndReleaseReachTheOnScreenControlUntilItIsDestroyed) {
    Engine engine;
    InputBindings& b = InstallShippedBindings(engine);
    GameObject& button = engine.CreateObject("PauseButton");
    Component& owner = button.AddComponent<Component>();
    std::vector<bool> events;
    b.Subscribe("pause", owner, [&](bool down) { events.push_back(down); });

    engine.input().SetKey("escape", true);
    engine.Frame(1.0f / 60);
    engine.input().SetKey("p", true);  // a second key of the same control: still one press
    engine.Frame(1.0f / 60);
    // Both keys go up before one frame, so the control falls from held to released once and a
    // single false follows the single true.
    engine.input().SetKey("escape", false);
    engine.input().SetKey("p", false);
    engine.Frame(1.0f / 60);
    EXPECT_EQ(events, (std::vector<bool>{true, false}));

    engine.Destroy(button);
    engine.Frame(1.0f / 60);
    engine.input().SetKey("escape", true);
    engine.Frame(1.0f / 60);
    // The press after the button's destruction adds nothing; a subscription that outlived its
    // owner would make this three.
    EXPECT_EQ(events.size(), 2u);
}

// A key that goes down and up between two frames (a quick tap at a high frame rate) is held
// for exactly the frame that follows, so controls read in Update and press handlers see it.
TEST(InputBindings, TapBetweenTwoFramesIsHeldForOneFrame) {
    Engine engine;
    InputBindings& b = InstallShippedBindings(engine);
    GameObject& button = engine.CreateObject("CameraButton");
    Component& owner = button.AddComponent<Component>();
    std::vector<bool> events;
    b.Subscribe("camera", owner, [&](bool down) { events.push_back(down); });
    engine.Frame(1.0f / 60);

    // By the time the frame runs the key is already up again, so looking only at its current state
    // would miss the tap.
    engine.input().SetKey("c", true);
    engine.input().SetKey("c", false);
    engine.input().SetKey("a", true);  // steering tap on a two-way control
    engine.input().SetKey("a", false);
    engine.Frame(1.0f / 60);
    EXPECT_EQ(engine.controls().Get("camera"), 1.0f);
    EXPECT_EQ(engine.controls().Get("steer"), -1.0f);
    EXPECT_EQ(events, (std::vector<bool>{true}));

    engine.Frame(1.0f / 60);
    EXPECT_EQ(engine.controls().Get("camera"), 0.0f);
    EXPECT_EQ(engine.controls().Get("steer"), 0.0f);
    EXPECT_EQ(events, (std::vector<bool>{true, false}));
    // A further quiet frame shows that the release is reported once and not repeated.
    engine.Frame(1.0f / 60);
    EXPECT_EQ(events.size(), 2u);
}

TEST(InputBindings, BadTablesAreRefusedNamingTheField) {
    struct Case {
        const char* json;
        const char* mentions;
    };
    // Each row pairs a faulty table with text its error must contain. List positions count from
    // zero, so the unknown "wq", second in its list, is reported as keys[1].
    const Case cases[] = {
        {R"({"controls": {"gas": {"keys": ["w", "wq"]}}})", "controls.gas.keys[1]"},
        {R"({"controls": {"gas": {"keys": ["w"], "key": ["s"]}}})", "key"},
        {R"({"controls": {"steer": {"axis": "gamepad_leftz"}}})", "gamepad_leftz"},
        {R"({"controls": {"gas": {"keys": "w"}}})", "controls.gas.keys"},
        {R"({"controls": {"gas": {"keys": ["w"], "positive": ["d"]}}})", "two-way"},
        {R"({"controls": {"gas": {"keys": ["w"], "deadZone": 1.5}}})", "deadZone"},
        {R"({"bindings": {}})", "bindings"},
        {R"({"controls": )", "parse error at line 1"},
    };
    for (const Case& c : cases) {
        try {
            InputBindings::Parse(c.json, "input.json");
            // Reached only when Parse returns normally, which means the faulty table was accepted.
            ADD_FAILURE() << "accepted " << c.json;
        } catch (const JsonError& e) {
            std::string msg = e.what();
            EXPECT_NE(msg.find("input.json"), std::string::npos) << msg;
            EXPECT_NE(msg.find(c.mentions), std::string::npos) << msg;
        }
    }
}

// Controls read on the same screen must not share a key or button: one press would do two
// things (as racing the new ghost once did with a challenge's retry).
TEST(InputBindings, ControlsOfOneScreenShareNoButton) {
    const std::vector<ControlBinding> table =
        InputBindings::LoadFile(std::filesystem::path(SL_TEST_ASSETS) / "input.json");
    // Gathers the inputs from every table entry with this control name, across all four lists, so
    // a control split over several entries is still checked completely.
    auto inputsOf = [&](const std::string& control) {
        std::vector<std::string> all;
        for (const ControlBinding& b : table)
            if (b.control == control)
                for (const auto* list : {&b.keys, &b.axes, &b.negative, &b.positive})
                    all.insert(all.end(), list->begin(), list->end());
        return all;
    };
    struct Screen {
        const char* name;
        std::vector<std::string> controls;
    };
    const Screen screens[] = {
        {"replay viewer",
         {"replay_pause", "replay_slower", "replay_faster", "replay_step", "replay_back",
          "replay_forward", "replay_restart", "replay_camera", "replay_ghost", "replay_quit", "gas",
          "brake", "steer", "gear_up", "gear_down"}},
        {"a challenge's results", {"event_retry", "event_double", "ghost_race", "submit", "back"}},
        {"the replays screen",
         {"menu_up", "menu_down", "menu_prev", "menu_next", "menu_play", "menu_delete", "back"}},
    };
    for (const Screen& s : screens) {
        // The map starts afresh for each screen, so different screens may reuse a key; only a
        // clash within one screen counts.
        std::map<std::string, std::string> owner;
        for (const std::string& c : s.controls) {
            const std::vector<std::string> inputs = inputsOf(c);
            // Without this check a renamed or missing control would have no inputs to compare and
            // would pass unnoticed.
            EXPECT_FALSE(inputs.empty()) << s.name << ": " << c << " is not in the table";
            for (const std::string& in : inputs) {
                // emplace keeps the first control stored for an input. If two controls listed the
                // same key, the second insertion would give fresh as false and it->second as the
                // first control, failing the check. An input repeated within one control is
                // allowed.
                auto [it, fresh] = owner.emplace(in, c);
                EXPECT_TRUE(fresh || it->second == c)
                    << s.name << ": " << in << " drives both " << it->second << " and " << c;
            }
        }
    }
}

// Lowercasing alone is not enough: "Return" becomes "enter", "PageUp" gains an underscore and "["
// is spelled out. Gamepad names also take a prefix, as "dpleft" becoming "gamepad_dpad_left"
// shows.
TEST(KeyNames, DeviceNamesMapOntoOurs) {
    struct Case {
        const char* device;
        const char* ours;
    };
    const Case keys[] = {
        {"W", "w"},
        {"Left Shift", "left_shift"},
        {"Return", "enter"},
        {"Escape", "escape"},
        {"F12", "f12"},
        {"Space", "space"},
        {"Keypad 8", "keypad_8"},
        {"PageUp", "page_up"},
        {"Up", "up"},
        {"[", "left_bracket"},
        {"AudioMute", ""},
        {"F13", ""},
    };
    for (const Case& c : keys) EXPECT_EQ(KeyNames::FromDeviceKey(c.device), c.ours) << c.device;
    EXPECT_EQ(KeyNames::FromGamepadButton("a"), "gamepad_a");
    EXPECT_EQ(KeyNames::FromGamepadButton("dpleft"), "gamepad_dpad_left");
    EXPECT_EQ(KeyNames::FromGamepadButton("paddle1"), "");
    EXPECT_EQ(KeyNames::FromGamepadAxis("righttrigger"), "gamepad_righttrigger");
    EXPECT_EQ(KeyNames::FromGamepadAxis("wheel"), "");
}

}  // namespace
}  // namespace sl
