/*
 * Holds the state of pointers, wheel, keys and axes between the code that pushes input in and the
 * code that reads it. Pointer and wheel events queue up until they are taken, while keys are a
 * held set plus two sets of changes that last until BeginFrame. Within a frame BeginFrame must
 * therefore come before SetKey, or the new presses and releases are wiped before they can be read.
 */
#include "platform/input/input.h"

#include <algorithm>
#include <cmath>

namespace sl {

void InputState::PointerDown(int id, Vec2 p) {
    down_[id] = p;
    last_[id] = p;
    events_.push_back({PointerEvent::Type::Down, id, p});
}

void InputState::PointerMove(int id, Vec2 p) {
    // A move leaves down_ alone, so a hovering mouse is tracked without counting as pressed.
    last_[id] = p;
    events_.push_back({PointerEvent::Type::Move, id, p});
}

void InputState::PointerUp(int id, Vec2 p) {
    down_.erase(id);
    last_[id] = p;
    events_.push_back({PointerEvent::Type::Up, id, p});
}

std::vector<PointerEvent> InputState::TakePointerEvents() {
    std::vector<PointerEvent> out;
    // The swap leaves the queue empty, so an event reaches only the first caller that takes it.
    out.swap(events_);
    return out;
}

void InputState::Scroll(Vec2 position, float notches) {
    if (!std::isfinite(notches) || notches == 0) return;
    scrolls_.push_back({position, notches});
}

std::vector<ScrollEvent> InputState::TakeScrollEvents() {
    std::vector<ScrollEvent> out;
    out.swap(scrolls_);
    return out;
}

bool InputState::IsPointerDown(int id) const {
    return down_.count(id) > 0;
}

Vec2 InputState::PointerPosition(int id) const {
    auto it = last_.find(id);
    return it == last_.end() ? Vec2(0, 0) : it->second;
}

void InputState::SetKey(std::string_view key, bool down) {
    std::string k(key);
    // Only a change of state is recorded, so repeated down calls for a held key give one press.
    bool was = keys_.count(k) > 0;
    if (down && !was) {
        keys_.insert(k);
        pressed_.insert(k);
    } else if (!down && was) {
        keys_.erase(k);
        released_.insert(k);
    }
}

// The sets are nearly always empty (every binding asks every frame): no lookup then.
bool InputState::GetKey(std::string_view key) const {
    if (keys_.empty()) return false;
    return keys_.count(std::string(key)) > 0;
}
bool InputState::GetKeyDown(std::string_view key) const {
    if (pressed_.empty()) return false;
    return pressed_.count(std::string(key)) > 0;
}
bool InputState::GetKeyUp(std::string_view key) const {
    if (released_.empty()) return false;
    return released_.count(std::string(key)) > 0;
}

void InputState::SetAxis(std::string_view axis, float value) {
    // A NaN would pass through the clamp below.
    if (!std::isfinite(value)) return;
    axes_[std::string(axis)] = std::clamp(value, -1.0f, 1.0f);
}

float InputState::GetAxis(std::string_view axis) const {
    if (axes_.empty()) return 0.0f;
    auto it = axes_.find(std::string(axis));
    return it == axes_.end() ? 0.0f : it->second;
}

bool InputState::HasAxis(std::string_view axis) const {
    return axes_.count(std::string(axis)) > 0;
}

void InputState::BeginFrame() {
    pressed_.clear();
    released_.clear();
}

}  // namespace sl
