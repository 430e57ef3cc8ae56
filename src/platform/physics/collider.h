#pragma once
// Collision shapes attached to scene objects. A collider moves with the nearest enabled
// Rigidbody on its object or up its hierarchy (the body's shape is the compound of all such
// colliders); without one it is static geometry. A trigger collider pushes nothing and reports
// OnTriggerEnter/Stay/Exit instead of collisions.
#include <memory>

#include "platform/core/component.h"
#include "platform/core/math_types.h"
#include "platform/physics/physic_material.h"

class btCollisionShape;

namespace sl {

class PhysicsSystem;
class Rigidbody;
struct ColliderProxy;

class Collider : public Component {
  public:
    Collider();
    ~Collider() override;

    bool isTrigger() const { return isTrigger_; }
    void SetIsTrigger(bool on);
    // Shared and compared by identity; null means the default material.
    const PhysicMaterialPtr& sharedMaterial() const { return material_; }
    void SetSharedMaterial(PhysicMaterialPtr m);
    // Offset of the shape from the object's origin, in the object's frame (m).
    const Vec3& center() const { return center_; }
    void SetCenter(const Vec3& c);

    // The body this collider moves with, or null for static geometry.
    Rigidbody* attachedRigidbody() const;
    // True while the collider is part of the physics world.
    bool InWorld() const;

    void OnEnable() override;
    void OnDisable() override;
    void OnMarkedDestroyed() override;

    // The shape in the object's frame, `center` not applied, with `scale` (the object's lossy
    // scale) baked in; `onBody` when it moves with a rigid body. Used by the physics system.
    virtual std::unique_ptr<btCollisionShape> BuildShape(const Vec3& scale, bool onBody) const = 0;
    // Shapes that only static geometry may use (a terrain).
    virtual bool StaticOnly() const { return false; }
    // Where the built shape's origin sits in the object's frame (m, scale applied).
    virtual Vec3 ShapeOffset(const Vec3& scale) const { return center_ * scale; }

  protected:
    // Parameters changed: the shape is built again before the next step.
    void ShapeChanged();
    static void CheckFinite(const Vec3& v, const char* what);
    static void CheckPositive(float v, const char* what);

  private:
    friend class PhysicsSystem;
    PhysicsSystem* system_ = nullptr;
    std::unique_ptr<ColliderProxy> proxy_;
    PhysicMaterialPtr material_;
    Vec3 center_{0, 0, 0};
    bool isTrigger_ = false;
};

class BoxCollider : public Collider {
  public:
    const Vec3& size() const { return size_; }  // m, in the object's frame
    void SetSize(const Vec3& s);
    std::unique_ptr<btCollisionShape> BuildShape(const Vec3& scale, bool onBody) const override;

  private:
    Vec3 size_{1, 1, 1};
};

class SphereCollider : public Collider {
  public:
    float radius() const { return radius_; }  // m; scaled by the largest scale axis
    void SetRadius(float r);
    std::unique_ptr<btCollisionShape> BuildShape(const Vec3& scale, bool onBody) const override;

  private:
    float radius_ = 0.5f;
};

class CapsuleCollider : public Collider {
  public:
    float radius() const { return radius_; }  // m
    void SetRadius(float r);
    float height() const { return height_; }  // m, end to end including the caps
    void SetHeight(float h);
    int direction() const { return direction_; }  // axis: 0 = x, 1 = y, 2 = z
    void SetDirection(int axis);
    std::unique_ptr<btCollisionShape> BuildShape(const Vec3& scale, bool onBody) const override;

  private:
    float radius_ = 0.5f;
    float height_ = 2.0f;
    int direction_ = 1;
};

}  // namespace sl
