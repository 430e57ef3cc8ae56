#pragma once
// The input model: pointers (mouse or touches), keys and the accelerometer. The desktop shell
// writes devices into it; headless, scenarios do. The UI takes pointer events from it each
// frame. Screen positions are in window pixels with the origin at the bottom left, y up.
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "platform/core/math_types.h"

namespace sl {

struct PointerEvent {
    enum class Type { Down, Move, Up } type;
    int id;         // 0 for the mouse; touch ids otherwise
    Vec2 position;  // window pixels, origin bottom left
};

// A turn of the mouse wheel (or a two-finger scroll) over a window point.
struct ScrollEvent {
    Vec2 position;  // window pixels, origin bottom left
    float notches;  // wheel notches; positive is away from the user (up)
};

class InputState {
  public:
    // ---- pointers ----
    void PointerDown(int id, Vec2 position);
    void PointerMove(int id, Vec2 position);
    void PointerUp(int id, Vec2 position);
    // Events since the UI last took them, in order.
    std::vector<PointerEvent> TakePointerEvents();
    bool IsPointerDown(int id) const;
    Vec2 PointerPosition(int id) const;
    int PointerCount() const { return int(down_.size()); }
    // A wheel turn over `position`; the UI takes them with the pointer events.
    void Scroll(Vec2 position, float notches);
    std::vector<ScrollEvent> TakeScrollEvents();

    // ---- keys, by name ("w", "space", "left", "escape", "f1", "gamepad_a", ...) ----
    void SetKey(std::string_view key, bool down);
    bool GetKey(std::string_view key) const;
    bool GetKeyDown(std::string_view key) const;  // went down this frame
    bool GetKeyUp(std::string_view key) const;    // went up this frame
    // Held now, or went down this frame: a tap that went down and up again between two frames
    // still counts as held for the frame that follows it, so a quick press is never lost.
    bool GetKeyLatched(std::string_view key) const { return GetKey(key) || GetKeyDown(key); }

    // ---- analogue axes, by name ("gamepad_leftx", "gamepad_righttrigger", ...) ----
    // Sticks run −1..1, triggers 0..1; values are clamped to −1..1 and non-finite ones ignored.
    // An axis never set reads 0.
    void SetAxis(std::string_view axis, float value);
    float GetAxis(std::string_view axis) const;
    bool HasAxis(std::string_view axis) const;

    // Every key held now (for the inspector and for tests).
    const std::unordered_set<std::string>& HeldKeys() const { return keys_; }

    // ---- accelerometer (g units; (0, 0, -1) lying flat) ----
    Vec3 acceleration{0, 0, -1};

    // Window size in pixels (the UI canvases scale to it).
    Vec2 screenSize{1280, 720};

    // Nothing held, pressed this frame or set on an axis: every key and axis reads 0.
    bool Quiet() const { return keys_.empty() && pressed_.empty() && axes_.empty(); }

    // Clears the this-frame key flags; the engine's input step calls it before new input.
    void BeginFrame();

  private:
    std::vector<PointerEvent> events_;
    std::vector<ScrollEvent> scrolls_;
    std::unordered_map<int, Vec2> down_;
    std::unordered_map<int, Vec2> last_;
    std::unordered_set<std::string> keys_, pressed_, released_;
    std::unordered_map<std::string, float> axes_;
};

}  // namespace sl
