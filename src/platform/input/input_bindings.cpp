/*
 * Turns a JSON table of bindings into control values and into press and release calls. The parsed
 * list goes to SetBindings, which gives each binding a slot of remembered state. Apply then asks
 * DeviceValue about each binding, compares the answer with the slot, and writes the control or
 * calls subscribers only on a change.
 */
#include "platform/input/input_bindings.h"

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>

#include "platform/core/component.h"
#include "platform/input/key_names.h"
#include "platform/json/json.h"

namespace sl {

namespace {

// A missing field gives an empty list. An unknown name fails on its own list element, so the error
// points at that entry.
std::vector<std::string> ReadNames(const JsonReader& entry, std::string_view field, bool axes) {
    std::vector<std::string> out;
    std::optional<JsonReader> list = entry.Find(field);
    if (!list) return out;
    for (const JsonReader& e : list->Elements()) {
        std::string name = e.As<std::string>();
        if (axes ? !KeyNames::IsAxis(name) : !KeyNames::IsKey(name))
            e.Fail(std::string(axes ? "unknown axis '" : "unknown key '") + name + "'");
        out.push_back(std::move(name));
    }
    return out;
}

std::vector<ControlBinding> ReadBindings(const JsonReader& root) {
    root.AllowOnly({"controls"});
    JsonReader controls = root.Child("controls");
    std::vector<ControlBinding> out;
    for (const std::string& name : controls.Keys()) {
        JsonReader e = controls.Child(name);
        e.AllowOnly({"keys", "axes", "negative", "positive", "axis", "invert", "deadZone"});
        ControlBinding b;
        b.control = name;
        b.keys = ReadNames(e, "keys", false);
        b.axes = ReadNames(e, "axes", true);
        b.negative = ReadNames(e, "negative", false);
        b.positive = ReadNames(e, "positive", false);
        if (auto a = e.Find("axis")) {
            b.axis = a->As<std::string>();
            if (!KeyNames::IsAxis(b.axis)) a->Fail("unknown axis '" + b.axis + "'");
        }
        b.invertAxis = e.Optional<bool>("invert", false);
        b.deadZone = e.Optional<float>("deadZone", 0.15f);
        // Written as a negated range test so that NaN is refused too. A value of 1 is excluded
        // because DeadZone divides by 1 - dz.
        if (!(b.deadZone >= 0 && b.deadZone < 1)) e.Member("deadZone").Fail("must be in [0, 1)");
        // DeviceValue ignores keys and axes once a binding is two-way, so a mix is refused here.
        if (b.TwoWay() && (!b.keys.empty() || !b.axes.empty()))
            e.Fail(
                "a control is either one-way (keys, axes) or two-way (negative, positive, axis)");
        out.push_back(std::move(b));
    }
    return out;
}

// With dz 0.15, an input of -0.575 becomes -(0.425 / 0.85) = -0.5. Output grows from 0 at the edge
// of the zone, without a jump.
float DeadZone(float v, float dz) {
    float a = std::abs(v);
    if (a <= dz) return 0;
    // Rescale so the value still reaches 1 at full travel.
    return std::copysign((a - dz) / (1 - dz), v);
}

}  // namespace

std::vector<ControlBinding> InputBindings::LoadFile(const std::filesystem::path& file) {
    return ReadBindings(JsonReader::FromFile(file));
}

std::vector<ControlBinding> InputBindings::Parse(const std::string& text,
                                                 const std::string& source) {
    return ReadBindings(JsonReader(ParseJson(text, source), source));
}

void InputBindings::SetBindings(std::vector<ControlBinding> b) {
    bindings_ = std::move(b);
    stateOf_.clear();
    states_.clear();
    // A slot equal to states_.size() means no earlier binding has this name. Controls a, b, a get
    // slots 0, 1, 0 from two states.
    for (size_t i = 0; i < bindings_.size(); ++i) {
        size_t slot = states_.size();
        for (size_t j = 0; j < i; ++j)
            if (bindings_[j].control == bindings_[i].control) slot = stateOf_[j];
        if (slot == states_.size()) states_.emplace_back();
        stateOf_.push_back(slot);
    }
    allAtRest_ = true;
}

// The pointer aims into bindings_, so it is good only until the next SetBindings.
const ControlBinding* InputBindings::Find(std::string_view control) const {
    for (const ControlBinding& b : bindings_)
        if (b.control == control) return &b;
    return nullptr;
}

float InputBindings::DeviceValue(const InputState& in, const ControlBinding& b) const {
    if (b.TwoWay()) {
        float keys = 0;
        for (const std::string& k : b.negative)
            if (in.GetKeyLatched(k)) keys -= 1;
        for (const std::string& k : b.positive)
            if (in.GetKeyLatched(k)) keys += 1;
        // Opposite keys cancel to 0, and two held keys on one side still count as 1.
        keys = std::clamp(keys, -1.0f, 1.0f);
        float stick = b.axis.empty() ? 0 : DeadZone(in.GetAxis(b.axis), b.deadZone);
        if (b.invertAxis) stick = -stick;
        // Whichever is pushed further wins, so a resting stick does not cancel a held key.
        return std::abs(stick) > std::abs(keys) ? stick : keys;
    }
    float v = 0;
    for (const std::string& k : b.keys)
        if (in.GetKeyLatched(k)) v = 1;
    // The negative half of an axis reads as 0 here.
    for (const std::string& a : b.axes)
        v = std::max(v, DeadZone(std::max(0.0f, in.GetAxis(a)), b.deadZone));
    return std::min(v, 1.0f);
}

// A control that is already down does not call the new handler; it waits for the next change.
void InputBindings::Subscribe(std::string control, Component& owner, Handler onChange) {
    subscriptions_.push_back({std::move(control), Ref<Component>(owner), std::move(onChange)});
}

void InputBindings::Apply(InputState& input, Controls& controls) {
    std::erase_if(subscriptions_, [](const Subscription& s) { return !s.owner.get(); });
    // No key, button or axis on any device and every control already at 0: each control
    // would read 0 again, which is no change. Most frames of a headless run are such frames.
    if (allAtRest_ && input.Quiet()) return;
    bool atRest = true;
    for (size_t i = 0; i < bindings_.size(); ++i) {
        const ControlBinding& b = bindings_[i];
        ControlState& state = states_[stateOf_[i]];
        const float v = DeviceValue(input, b);
        atRest = atRest && v == 0;
        // The comparison is with the last device reading, not the control's present value. On
        // release, allAtRest_ is still false from the frame before, so the 0 gets written even
        // though the input is quiet.
        if (v != state.lastDevice) {
            state.lastDevice = v;
            controls.Set(b.control, v);
            // Full travel, v = 1, gives x = 0.707 and z = -0.707; v = 0 gives back x = 0 and z =
            // -1.
            if (b.control == "tilt") {
                // The device is held screen up: tilting right gives +x, and gravity leaves z.
                float side = std::sin(v * 0.7853982f);
                input.acceleration = {side, input.acceleration.y, -std::cos(v * 0.7853982f)};
            }
            // The sign is dropped, so a two-way control jumping from -1 to 1 stays down and calls
            // nobody.
            bool down = std::abs(v) > 0.5f;
            if (down != state.lastDown) {
                state.lastDown = down;
                // Copy: a handler may subscribe or the owner go away while we call.
                std::vector<Subscription> subs = subscriptions_;
                // The owner is tested again for each entry because an earlier handler in this loop
                // may have destroyed it.
                for (const Subscription& s : subs)
                    if (s.control == b.control && s.owner.get()) s.handler(down);
            }
        }
    }
    allAtRest_ = atRest;
}

}  // namespace sl
