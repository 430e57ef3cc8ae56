#pragma once
// "Type.Action" references from layout files: a button's click or a pointer event calls an
// operation of a component by name, found when the event happens (the game components are
// attached after the layout is loaded).
#include <string>
#include <string_view>

namespace sl {

class GameObject;

// Calls `Type.Action` on the first component of that type on `from` or above it, else anywhere
// in the scene. Returns an empty string, or what was wrong (logged by callers).
std::string CallNamedAction(GameObject& from, std::string_view reference);
// The object's path from its root ("Canvas/Panel/Button").
std::string ObjectPath(const GameObject& obj);

}  // namespace sl
