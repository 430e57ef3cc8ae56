#pragma once
// The binding table: which keys, mouse buttons and gamepad buttons or axes drive each named
// game control ("gas", "steer", "pause", ...). Loaded from assets/input.json. Each frame the
// system reads the input model and writes the controls; a control is written only when what
// the devices say about it changes, so values a scenario or computer driver set are left alone
// while nobody touches a device.
//
// The game binds its own on-screen controls to a control's press and release with Subscribe,
// so a key press is the on-screen button's press and game code stays the same on every device.
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/core/engine.h"
#include "platform/core/object.h"

namespace sl {

class Component;

struct ControlBinding {
    std::string control;
    std::vector<std::string> keys;      // any held: 1
    std::vector<std::string> axes;      // analogue 0..1 (triggers), the strongest counts
    std::vector<std::string> negative;  // two-way controls: held keys give −1 ...
    std::vector<std::string> positive;  // ... and +1
    std::string axis;                   // two-way controls: a stick axis, −1..1
    bool invertAxis = false;
    float deadZone = 0.15f;  // stick and trigger values below this read 0

    bool TwoWay() const { return !negative.empty() || !positive.empty() || !axis.empty(); }
};

class InputBindings : public EngineSystem {
  public:
    InputBindings() = default;
    explicit InputBindings(std::vector<ControlBinding> bindings) {
        SetBindings(std::move(bindings));
    }

    // Reads a binding file. Throws JsonError naming the file and field on unknown controls
    // fields, unknown key or axis names and wrong types.
    static std::vector<ControlBinding> LoadFile(const std::filesystem::path& file);
    // Reads bindings from JSON text (`source` names it in messages).
    static std::vector<ControlBinding> Parse(const std::string& jsonText,
                                             const std::string& source);

    const std::vector<ControlBinding>& bindings() const { return bindings_; }
    void SetBindings(std::vector<ControlBinding> b);
    const ControlBinding* Find(std::string_view control) const;

    // What the devices say about a control now: 0..1, or −1..1 for two-way controls.
    float DeviceValue(const InputState& input, const ControlBinding& b) const;

    // Calls `onChange(true)` when the control goes down (past 0.5) and `onChange(false)` when it
    // comes back up. The handler is dropped once `owner` is destroyed.
    using Handler = std::function<void(bool down)>;
    void Subscribe(std::string control, Component& owner, Handler onChange);

    // Applies the devices to `controls` and raises press and release handlers (the frame's
    // input step does it). A control named "tilt" also leans the accelerometer: a computer has
    // none, so keys or a stick stand in for tilting the device (full travel is 45°).
    void Apply(InputState& input, Controls& controls);
    void OnInput(Engine& engine) override { Apply(engine.input(), engine.controls()); }

  private:
    struct Subscription {
        std::string control;
        Ref<Component> owner;
        Handler handler;
    };
    // What the devices last said about a control (bindings of one name share one).
    struct ControlState {
        float lastDevice = 0;
        bool lastDown = false;
    };
    std::vector<ControlBinding> bindings_;
    std::vector<size_t> stateOf_;  // by binding: its entry in states_
    std::vector<ControlState> states_;
    // Every control last read 0 from the devices: while the devices are quiet too, a frame
    // has nothing to apply.
    bool allAtRest_ = true;
    std::vector<Subscription> subscriptions_;
};

}  // namespace sl
