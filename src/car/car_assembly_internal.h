#pragma once
// Helpers shared by the car assembly's files.
#include <memory>
#include <string>

#include "platform/core/object.h"

namespace sl {

class GameObject;
class VehicleWheel;
class WheelCollider;
struct Template;

namespace assembly {

// The template at `path`, or null with the missing resource named in the log.
std::shared_ptr<Template> LoadTemplate(const std::string& path);
// Whether `o` is `root` or below it.
bool Under(const GameObject& o, const GameObject& root);
// The wheel collider under a vehicle wheel, or null.
WheelCollider* ColliderOf(const Ref<VehicleWheel>& w);

}  // namespace assembly
}  // namespace sl
