/*
 * Copies state between the physics objects and the plain records a car's rules work on. The read
 * functions overwrite a record the caller keeps, and the write functions pass a command on and
 * then clear its one-time parts. For a wheel that is the upward push alone, its other settings
 * staying in the command; for the body it is the whole command.
 */
#include "wheels/physics_adapter.h"

#include "platform/core/engine.h"
#include "platform/core/transform.h"
#include "platform/physics/physics_system.h"
#include "platform/physics/rigidbody.h"
#include "platform/physics/wheel_collider.h"

namespace sl {

void ReadWheel(const WheelCollider& w, WheelReading& r) {
    r.radius = w.radius();
    r.rpm = w.rpm();
    r.grounded = w.isGrounded();
    r.center = w.WorldCenter();
    const WheelHit& hit = w.groundHit();
    if (r.grounded) {
        r.forwardSlip = hit.forwardSlip;
        r.sidewaysSlip = hit.sidewaysSlip;
        r.contactPoint = hit.point;
        // A suspension of 0.2 m compressed by 0.05 m gives 0.75; a wheel without suspension counts
        // as fully extended.
        r.suspensionTravel =
            w.suspensionDistance() > 0 ? 1 - w.compression() / w.suspensionDistance() : 1.0f;
        // Assigning into the held string and vector reuses their storage step after step.
        if (hit.material)
            r.groundMaterial = hit.material->name;
        else
            r.groundMaterial.clear();
        r.textureWeights = hit.textureWeights;
    } else {
        // The record is reused between steps, so the values of the last ground contact have to be
        // overwritten here.
        r.forwardSlip = r.sidewaysSlip = 0;
        // With no hit to report, the contact is taken as the bottom of the wheel, one radius below
        // its centre along its own up axis.
        r.contactPoint = r.center - w.transform().Up() * r.radius;
        r.suspensionTravel = 1;
        r.groundMaterial.clear();
        r.textureWeights.clear();
    }
}

void WriteWheel(WheelCollider& w, WheelCommand& c) {
    w.SetMotorTorque(c.motorTorque);
    w.SetBrakeTorque(c.brakeTorque);
    w.SetSteerAngle(c.steerAngle);
    // The curves are checked field by field on the way in; most steps they have not changed.
    if (!(c.forwardFriction == w.forwardFriction())) w.SetForwardFriction(c.forwardFriction);
    if (!(c.sidewaysFriction == w.sidewaysFriction())) w.SetSidewaysFriction(c.sidewaysFriction);
    w.SetMass(c.mass);
    w.SetWheelDampingRate(c.dampingRate);
    w.SetForceAppPointDistance(c.forceAppPointDistance);
    // Applied at the wheel's centre, so a push away from the centre of mass also turns the body.
    // It is cleared even when there is no body, or it would be applied at a later step.
    if (c.upForce != 0) {
        if (Rigidbody* rb = w.attachedRigidbody()) {
            rb->AddForceAtPosition(w.transform().Up() * c.upForce, w.WorldCenter());
        }
        c.upForce = 0;
    }
}

// WriteWheel writes all of these settings, so a command started from defaults would replace the
// wheel's configured mass, friction and damping. Starting from this one keeps them.
WheelCommand CommandOf(const WheelCollider& w) {
    WheelCommand c;
    c.motorTorque = w.motorTorque();
    c.brakeTorque = w.brakeTorque();
    c.steerAngle = w.steerAngle();
    c.forwardFriction = w.forwardFriction();
    c.sidewaysFriction = w.sidewaysFriction();
    c.mass = w.mass();
    c.dampingRate = w.wheelDampingRate();
    c.forceAppPointDistance = w.forceAppPointDistance();
    return c;
}

void ReadBody(const Rigidbody& b, BodyReading& r) {
    // Read first because the position below is worked out from it.
    r.rotation = b.rotation();
    // In the world, the body's position is its centre of mass less the centre's offset turned
    // by the rotation: the sums position() does, without working out the rotation twice.
    r.position = b.inWorld() ? b.worldCenterOfMass() - r.rotation * b.centerOfMass() : b.position();
    r.velocity = b.velocity();
    r.angularVelocity = b.angularVelocity();
    r.speed = glm::length(r.velocity);
    // Signed, unlike speed: a car rolling backwards at 3 m/s has a speed of 3 and a forward speed
    // of -3.
    r.forwardSpeed = glm::dot(r.velocity, r.Forward());
    r.mass = b.mass();
    r.kinematic = b.isKinematic();
    r.scaleY = b.transform().LocalScale().y;
    PhysicsSystem* p = PhysicsSystem::Of(b.engine());
    // An engine without a physics system still gets ordinary earth gravity, so rules that use it
    // have a usable value.
    r.gravity = p ? p->gravity() : Vec3(0, -9.81f, 0);
}

void ApplyBody(Rigidbody& b, BodyCommand& c) {
    const Vec3 zero(0);
    if (c.force != zero) b.AddForce(c.force);
    if (c.relativeForce != zero) b.AddRelativeForce(c.relativeForce);
    if (c.acceleration != zero) b.AddForce(c.acceleration, ForceMode::Acceleration);
    if (c.torque != zero) b.AddTorque(c.torque);
    if (c.angularAcceleration != zero) b.AddTorque(c.angularAcceleration, ForceMode::Acceleration);
    if (c.angularVelocityChange != zero)
        b.AddTorque(c.angularVelocityChange, ForceMode::VelocityChange);
    if (c.velocity) b.SetVelocity(*c.velocity);
    // Comes after the commanded velocity, so when one command holds both, the teleport wins and
    // the body ends at rest.
    if (c.teleport) {
        b.transform().SetPosition(c.teleport->position);
        b.transform().SetRotation(c.teleport->rotation);
        b.SetVelocity(zero);
        b.SetAngularVelocity(zero);
    }
    if (c.drag) b.SetDrag(*c.drag);
    if (c.maxAngularVelocity) b.SetMaxAngularVelocity(*c.maxAngularVelocity);
    if (c.centerOfMass) b.SetCenterOfMass(*c.centerOfMass);
    // Empties the forces and the optional settings alike, so a command kept by the car does not
    // push or set anything again at the next step unless its rules ask for it.
    c = {};
}

}  // namespace sl
