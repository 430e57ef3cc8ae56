// Adapters from the vehicle parts' links to the wheel colliders and rigid bodies.
#include "vehicle/physics_links.h"

#include <cmath>

#include "platform/core/engine.h"
#include "platform/physics/physics_system.h"
#include "platform/physics/rigidbody.h"
#include "platform/physics/wheel_collider.h"
#include "vehicle/vehicle_controller.h"

namespace sl {

namespace {
// Lets the vehicle code drive wheel colliders and rigid bodies through its own link interfaces.
// Each adapter looks its target up again on every call: without one, getters return a neutral
// value and setters do nothing. Setters also drop values that are not finite, so a bad number from
// the vehicle rules does not reach the physics. ConnectVehiclePhysics builds the adapters and
// hands them to the controller and its wheels, and ToCollisionHit carries contact data the other
// way.
bool Finite(float v) {
    return std::isfinite(v);
}
bool Finite(const Vec3& v) {
    return Finite(v.x) && Finite(v.y) && Finite(v.z);
}
bool Finite(const Quat& q) {
    return Finite(q.w) && Finite(q.x) && Finite(q.y) && Finite(q.z);
}

// One bad value rejects the whole curve, because a mix of old and new points could make a shape
// nobody asked for. The setters pass the wheel's present curve as the fallback, so a rejected
// curve changes nothing. Zero is accepted, including for stiffness.
WheelFrictionCurve ToCurve(const LinkFrictionCurve& c, const WheelFrictionCurve& fallback) {
    auto ok = [](float v) { return std::isfinite(v) && v >= 0; };
    if (!ok(c.extremumSlip) || !ok(c.extremumValue) || !ok(c.asymptoteSlip) ||
        !ok(c.asymptoteValue) || !ok(c.stiffness))
        return fallback;
    return {c.extremumSlip, c.extremumValue, c.asymptoteSlip, c.asymptoteValue, c.stiffness};
}
LinkFrictionCurve FromCurve(const WheelFrictionCurve& c) {
    return {c.extremumSlip, c.extremumValue, c.asymptoteSlip, c.asymptoteValue, c.stiffness};
}
// Converts by number, so LinkForceMode and ForceMode must keep the same values; reordering one of
// them would silently apply a different kind of force.
ForceMode ToMode(LinkForceMode m) {
    return ForceMode(int(m));
}

// Adapter for one wheel. It holds the collider through a Ref that can come back null, which is why
// every method tests w() or goes through isGrounded().
class WheelColliderLink : public WheelLink {
  public:
    explicit WheelColliderLink(WheelCollider& w) : wheel_(w) {}
    float radius() const override { return w() ? w()->radius() : 0.0f; }
    float rpm() const override { return w() ? w()->rpm() : 0.0f; }
    bool isGrounded() const override { return w() && w()->isGrounded(); }
    // isGrounded() is also false without a collider, so groundHit() needs no null test of its own.
    // The same holds for the other contact getters below.
    float forwardSlip() const override {
        return isGrounded() ? w()->groundHit().forwardSlip : 0.0f;
    }
    float sidewaysSlip() const override {
        return isGrounded() ? w()->groundHit().sidewaysSlip : 0.0f;
    }
    float motorTorque() const override { return w() ? w()->motorTorque() : 0.0f; }
    void SetMotorTorque(float t) override {
        if (w() && Finite(t)) w()->SetMotorTorque(t);
    }
    float brakeTorque() const override { return w() ? std::fmax(w()->brakeTorque(), 0.0f) : 0.0f; }
    // A negative brake torque is raised to 0, whereas one that is not finite leaves the previous
    // torque in place.
    void SetBrakeTorque(float t) override {
        if (w() && Finite(t)) w()->SetBrakeTorque(std::fmax(t, 0.0f));
    }
    float steerAngle() const override { return w() ? w()->steerAngle() : 0.0f; }
    void SetSteerAngle(float d) override {
        if (w() && Finite(d)) w()->SetSteerAngle(d);
    }
    float mass() const override { return w() ? w()->mass() : 0.0f; }
    // Zero is refused as well as negative values, so the wheel keeps its last usable mass.
    void SetMass(float kg) override {
        if (w() && Finite(kg) && kg > 0) w()->SetMass(kg);
    }
    LinkFrictionCurve forwardFriction() const override {
        return FromCurve(w() ? w()->forwardFriction() : DefaultForwardFriction());
    }
    void SetForwardFriction(const LinkFrictionCurve& c) override {
        if (w()) w()->SetForwardFriction(ToCurve(c, w()->forwardFriction()));
    }
    LinkFrictionCurve sidewaysFriction() const override {
        return FromCurve(w() ? w()->sidewaysFriction() : DefaultSidewaysFriction());
    }
    void SetSidewaysFriction(const LinkFrictionCurve& c) override {
        if (w()) w()->SetSidewaysFriction(ToCurve(c, w()->sidewaysFriction()));
    }
    float wheelDampingRate() const override { return w() ? w()->wheelDampingRate() : 0.0f; }
    void SetWheelDampingRate(float r) override {
        if (w() && Finite(r) && r >= 0) w()->SetWheelDampingRate(r);
    }
    float forceAppPointDistance() const override {
        return w() ? w()->forceAppPointDistance() : 0.0f;
    }
    void SetForceAppPointDistance(float m) override {
        if (w() && Finite(m)) w()->SetForceAppPointDistance(m);
    }
    float suspensionDistance() const override { return w() ? w()->suspensionDistance() : 0.0f; }
    // Returns an empty name both in the air and on ground without a material; the off-road count
    // treats an empty name as matching no material.
    std::string groundMaterial() const override {
        if (!isGrounded() || !w()->groundHit().material) return {};
        return w()->groundHit().material->name;
    }
    // An index outside the reported weights reads as 0, so callers may ask for more textures than
    // the ground has.
    float terrainTextureWeight(int i) const override {
        if (!isGrounded()) return 0;
        const auto& weights = w()->groundHit().textureWeights;
        return i >= 0 && i < int(weights.size()) ? weights[size_t(i)] : 0.0f;
    }
    // Share of the suspension still extended: 1 in the air, and 0.75 when a 0.2 m suspension is
    // compressed by 0.05 m. A suspension without length also gives 1, which avoids dividing by
    // zero.
    float suspensionTravel() const override {
        if (!isGrounded() || !(w()->suspensionDistance() > 0)) return 1;
        return 1 - w()->compression() / w()->suspensionDistance();
    }
    void AddForceAlongUp(float f) override {
        if (!w() || !Finite(f)) return;
        Rigidbody* rb = w()->attachedRigidbody();
        if (!rb) return;
        // The force acts at the wheel and not at the centre of mass, so it can tilt the body as
        // well as lift it. The direction is the collider's own up axis, which leans with the car.
        rb->AddForceAtPosition(w()->transform().Up() * f, worldPosition());
    }
    Vec3 worldPosition() const override {
        if (!w()) return Vec3(0);
        Vec3 p;
        Quat q;
        w()->GetWorldPose(p, q);
        return p;
    }

  private:
    WheelCollider* w() const { return wheel_.get(); }
    Ref<WheelCollider> wheel_;
};

// Adapter for the car's body, with the same rules as the wheel adapter: neutral answers without a
// body, and no values that are not finite.
class RigidbodyLink : public VehicleBodyLink {
  public:
    explicit RigidbodyLink(Rigidbody& b) : body_(b) {}
    float speedMs() const override { return b() ? glm::length(b()->velocity()) : 0.0f; }
    // Signed, unlike speedMs(): negative when rolling backwards. A car sliding straight sideways
    // at 10 m/s has a speedMs() of 10 and a forward speed of 0.
    float forwardSpeedMs() const override {
        return b() ? glm::dot(b()->velocity(), b()->rotation() * kVecForward) : 0.0f;
    }
    // The fallback is 1 and not 0, so a missing body reads as unscaled.
    float scaleY() const override { return b() ? b()->transform().LocalScale().y : 1.0f; }
    void AddRelativeForwardForce(float f) override {
        if (b() && Finite(f) && f != 0) b()->AddRelativeForce(Vec3(0, 0, f));
    }
    Vec3 position() const override { return b() ? b()->position() : Vec3(0); }
    Quat rotation() const override { return b() ? b()->rotation() : QuatIdentity(); }
    void Teleport(const Vec3& p, const Quat& r) override {
        // Both values are checked before either is written, so a bad rotation cannot leave the car
        // moved but not turned.
        if (!b() || !Finite(p) || !Finite(r)) return;
        b()->transform().SetPosition(p);
        b()->transform().SetRotation(r);
        // Without these two resets the car would carry its old motion on from the new place.
        b()->SetVelocity(Vec3(0));
        b()->SetAngularVelocity(Vec3(0));
    }
    Vec3 velocity() const override { return b() ? b()->velocity() : Vec3(0); }
    void SetVelocity(const Vec3& v) override {
        if (b() && Finite(v)) b()->SetVelocity(v);
    }
    Vec3 angularVelocity() const override { return b() ? b()->angularVelocity() : Vec3(0); }
    float mass() const override { return b() ? b()->mass() : 0.0f; }
    bool isKinematic() const override { return b() && b()->isKinematic(); }
    float drag() const override { return b() ? b()->drag() : 0.0f; }
    void SetDrag(float d) override {
        if (b() && Finite(d) && d >= 0) b()->SetDrag(d);
    }
    void SetMaxAngularVelocity(float w) override {
        if (b() && Finite(w) && w > 0) b()->SetMaxAngularVelocity(w);
    }
    void SetCenterOfMass(const Vec3& c) override {
        if (b() && Finite(c)) b()->SetCenterOfMass(c);
    }
    Vec3 gravity() const override {
        // Gravity belongs to the physics system of the body's engine; if there is no body or no
        // such system, ordinary downward gravity stands in.
        PhysicsSystem* p = b() ? PhysicsSystem::Of(b()->engine()) : nullptr;
        return p ? p->gravity() : Vec3(0, -9.81f, 0);
    }
    void AddForce(const Vec3& f, LinkForceMode m) override {
        if (b() && Finite(f)) b()->AddForce(f, ToMode(m));
    }
    void AddTorque(const Vec3& t, LinkForceMode m) override {
        if (b() && Finite(t)) b()->AddTorque(t, ToMode(m));
    }

  private:
    Rigidbody* b() const { return body_.get(); }
    Ref<Rigidbody> body_;
};
}  // namespace

// The caller owns the returned link, not the collider behind it.
std::unique_ptr<WheelLink> MakeWheelColliderLink(WheelCollider& wheel) {
    return std::make_unique<WheelColliderLink>(wheel);
}

std::unique_ptr<VehicleBodyLink> MakeRigidbodyLink(Rigidbody& body) {
    return std::make_unique<RigidbodyLink>(body);
}

// Wires a controller to one body and four wheels. The wheel arguments must come in the declared
// order, since each goes to the slot of that position.
void ConnectVehiclePhysics(VehicleController& vc, Rigidbody& body, WheelCollider& frontLeft,
                           WheelCollider& frontRight, WheelCollider& rearLeft,
                           WheelCollider& rearRight) {
    vc.SetBody(MakeRigidbodyLink(body));
    auto connect = [](Ref<VehicleWheel>& slot, WheelCollider& w) {
        // A VehicleWheel already on the object is reused, so connecting again replaces its link
        // and does not add a second component.
        VehicleWheel* vw = w.gameObject().GetComponent<VehicleWheel>();
        if (!vw) vw = &w.gameObject().AddComponent<VehicleWheel>();
        vw->SetLink(MakeWheelColliderLink(w));
        slot = *vw;
    };
    connect(vc.FrontLeftWheelCollider, frontLeft);
    connect(vc.FrontRightWheelCollider, frontRight);
    connect(vc.RearLeftWheelCollider, rearLeft);
    connect(vc.RearRightWheelCollider, rearRight);
    // Filled last because it copies the four slots set just above; earlier, it would pick up their
    // old contents. The order is front left, front right, rear left, rear right.
    vc.allWheelColliders = {vc.FrontLeftWheelCollider, vc.FrontRightWheelCollider,
                            vc.RearLeftWheelCollider, vc.RearRightWheelCollider};
}

// Copies the point and normal of each contact into the vehicle code's own type, so collision rules
// need no physics types. A collision without contacts gives an empty list.
CollisionHit ToCollisionHit(const Collision& c) {
    CollisionHit h;
    h.relativeVelocity = c.relativeVelocity;
    h.other = c.gameObject;
    for (const ContactPoint& p : c.contacts) h.contacts.push_back({p.point, p.normal});
    return h;
}

}  // namespace sl
