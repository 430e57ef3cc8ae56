/*
 * Builds single game objects for the world builders: drawn pieces, undrawn solid boxes and trigger
 * volumes. Positions are set in world space even under a parent. Drawn pieces start out static, so
 * a builder whose piece moves or disappears has to call MarkMoving on it afterwards.
 */
#include "freeroam/world_pieces.h"

#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/physics/collider.h"
#include "platform/render/mesh_renderer.h"

namespace sl {

namespace {
PhysicMaterialPtr Kind(const char* name, float friction) {
    auto m = std::make_shared<PhysicMaterial>();
    m->name = name;
    m->dynamicFriction = m->staticFriction = friction;
    return m;
}
}  // namespace

const GroundKinds& Grounds() {
    // Made on the first call and shared from then on. The order follows the fields of GroundKinds.
    // Concrete also carries the name "Asphalt", so only its friction, 0.75 against 0.8, sets it
    // apart.
    static const GroundKinds kinds{Kind("Asphalt", 0.8f), Kind("DirtRoad", 0.6f),
                                   Kind("Grass", 0.5f), Kind("Asphalt", 0.75f)};
    return kinds;
}

GameObject& Group(Engine& e, const char* name, GameObject* parent) {
    return e.CreateObject(name, parent);
}

GameObject& Piece(Engine& e, const char* name, GameObject* parent, std::shared_ptr<Mesh> mesh,
                  std::shared_ptr<Material> material, Vec3 position, float yaw, bool solid,
                  PhysicMaterialPtr ground) {
    GameObject& o = e.CreateObject(name, parent);
    o.transform().SetPosition(position);
    if (yaw != 0) o.transform().SetEulerAngles({0, yaw, 0});
    if (solid) {
        // The bounds must be read before the mesh is moved into the filter below, which leaves the
        // pointer empty. The centre matters for meshes not centred on their origin: a 14 m
        // building shell stands on y = 0, so its box is centred at 7.
        const Bounds& b = mesh->bounds();
        BoxCollider& box = o.AddComponent<BoxCollider>();
        box.SetSize(b.Size());
        box.SetCenter(b.center);
        if (ground) box.SetSharedMaterial(std::move(ground));
    }
    o.AddComponent<MeshFilter>(std::move(mesh));
    // World pieces stand still: the renderer may merge and instance them. The few that move or
    // go (pickups, barrels, cones, moving obstacles) are marked back by their builders.
    o.AddComponent<MeshRenderer>(std::move(material)).isStatic = true;
    return o;
}

GameObject& FlatOnGround(GameObject& o) {
    // Returns the same object so the call can wrap Piece. Children keep their shadows.
    if (MeshRenderer* r = o.GetComponent<MeshRenderer>()) r->shadowCastingMode = ShadowCasting::Off;
    return o;
}

// Walks the whole subtree, so call it once the children are in place; any Piece added later would
// still be static.
void MarkMoving(GameObject& o) {
    if (MeshRenderer* r = o.GetComponent<MeshRenderer>()) r->isStatic = false;
    for (Transform* c : o.transform().Children()) MarkMoving(c->gameObject());
}

GameObject& SolidBox(Engine& e, const char* name, GameObject* parent, Vec3 centre, Vec3 size,
                     float yaw, PhysicMaterialPtr ground) {
    GameObject& o = e.CreateObject(name, parent);
    o.transform().SetPosition(centre);
    if (yaw != 0) o.transform().SetEulerAngles({0, yaw, 0});
    BoxCollider& box = o.AddComponent<BoxCollider>();
    box.SetSize(size);
    if (ground) box.SetSharedMaterial(std::move(ground));
    return o;
}

GameObject& TriggerBox(Engine& e, const char* name, GameObject* parent, Vec3 centre, Vec3 size,
                       float yaw, const char* tag) {
    GameObject& o = e.CreateObject(name, parent);
    o.transform().SetPosition(centre);
    if (yaw != 0) o.transform().SetEulerAngles({0, yaw, 0});
    o.SetTag(tag);
    BoxCollider& box = o.AddComponent<BoxCollider>();
    box.SetSize(size);
    // A trigger reports contact without blocking, so cars pass through it.
    box.SetIsTrigger(true);
    return o;
}

}  // namespace sl
