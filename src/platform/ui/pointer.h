#pragma once
// Pointer events as widgets receive them. A component that wants pointers derives from
// PointerHandler beside Component and says which events it takes; the router sends each event
// to the nearest object, from the hit graphic upwards, that has a handler for it.
#include <cstdint>

#include "platform/core/math_types.h"

namespace sl {

class GameObject;
class Canvas;

enum PointerEventKind : uint32_t {
    kPointerDown = 1u << 0,
    kPointerUp = 1u << 1,
    kPointerClick = 1u << 2,
    kBeginDrag = 1u << 3,
    kDrag = 1u << 4,
    kEndDrag = 1u << 5,
    kDragEvents = kBeginDrag | kDrag | kEndDrag,
    kScroll = 1u << 6,  // the mouse wheel over the widget
};

struct PointerData {
    int pointerId = 0;
    Vec2 screenPosition{0, 0};  // window pixels, origin bottom left
    Vec2 position{0, 0};        // canvas units of the canvas that was hit
    Vec2 delta{0, 0};           // canvas units since the previous event of this pointer
    Vec2 pressPosition{0, 0};   // canvas units where the pointer went down
    const Canvas* canvas = nullptr;
};

class PointerHandler {
  public:
    virtual ~PointerHandler() = default;
    virtual uint32_t HandledPointerEvents() const = 0;
    virtual void OnPointerDown(const PointerData&) {}
    virtual void OnPointerUp(const PointerData&) {}
    virtual void OnPointerClick(const PointerData&) {}
    virtual void OnBeginDrag(const PointerData&) {}
    virtual void OnDrag(const PointerData&) {}
    virtual void OnEndDrag(const PointerData&) {}
    // `notches` of the mouse wheel; positive is up (away from the user).
    virtual void OnScroll(const PointerData&, float /*notches*/) {}
    // Sliders follow the pointer from the first move; lists wait for a deliberate drag so that
    // a tap on one of their items stays a tap.
    virtual bool UseDragThreshold() const { return true; }
};

}  // namespace sl
