#pragma once
// Helpers the world builders share to place one piece: a static mesh with its collider, a
// trigger volume, an empty group.
#include <memory>
#include <string>

#include "platform/core/math_types.h"
#include "platform/physics/physic_material.h"

namespace sl {

class Engine;
class GameObject;
class Mesh;
class Material;

struct GroundKinds {
    PhysicMaterialPtr asphalt, dirt, grass, concrete;
};
const GroundKinds& Grounds();

GameObject& Group(Engine& e, const char* name, GameObject* parent);
// A drawn piece; with a collider of the same box when `solid` (the mesh's bounds).
GameObject& Piece(Engine& e, const char* name, GameObject* parent, std::shared_ptr<Mesh> mesh,
                  std::shared_ptr<Material> material, Vec3 position, float yaw = 0,
                  bool solid = false, PhysicMaterialPtr ground = nullptr);
// A flat surface on the ground (a road, a pavement, a field): it takes shadows but casts none,
// so the sun's shadow map never draws the ground under everything else.
GameObject& FlatOnGround(GameObject& o);
// Takes an object and its children out of the static scenery (it moves or is destroyed).
void MarkMoving(GameObject& o);
// A static box collider without drawing (ground slabs under drawn quads).
GameObject& SolidBox(Engine& e, const char* name, GameObject* parent, Vec3 centre, Vec3 size,
                     float yaw, PhysicMaterialPtr ground);
// A trigger volume with a tag.
GameObject& TriggerBox(Engine& e, const char* name, GameObject* parent, Vec3 centre, Vec3 size,
                       float yaw, const char* tag);

}  // namespace sl
