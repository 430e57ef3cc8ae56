#pragma once
// The drivable car a template builds: the body from its shape, the rigid body and colliders,
// four tuned wheel colliders with their visuals' anchors and brake calipers, the camera target
// "c", the centre-of-mass marker, the keepers the assembly reads, the vehicle component wired
// to its wheels, and the keeper of its dents in the store.
namespace sl {

class Engine;
class GameObject;
struct StockCarData;

// Builds the car as a root object named "<id>_Car". The car content must be registered.
GameObject& BuildCarTemplate(Engine& engine, const StockCarData& car);

}  // namespace sl
