#include "race/race_car_wheels.h"

#include "platform/core/game_object.h"
#include "platform/core/transform.h"
#include "platform/physics/rigidbody.h"
#include "platform/physics/wheel_collider.h"

namespace sl {
namespace {

WheelFrictionCurve ToWheelCurve(const TyreCurve& c) {
    WheelFrictionCurve w;
    w.extremumSlip = c.extremumSlip;
    w.extremumValue = c.extremumValue;
    w.asymptoteSlip = c.asymptoteSlip;
    w.asymptoteValue = c.asymptoteValue;
    w.stiffness = c.stiffness;
    return w;
}

}  // namespace

RaceCarWheels::RaceCarWheels(Rigidbody& body, const std::array<WheelCollider*, 4>& wheels,
                             const std::array<GameObject*, 4>& wheelMeshes,
                             GameObject* centerOfMass)
    : body_(body), centerOfMass_(centerOfMass) {
    for (size_t i = 0; i < 4; ++i) {
        wheels_[i] = wheels[i];
        meshes_[i] = wheelMeshes[i];
    }
}

void RaceCarWheels::SetUp(const CarEngineModel& car, const RaceCarIo& io) {
    Rigidbody* body = body_.get();
    if (body && centerOfMass_.get())
        body->SetCenterOfMass(
            body->transform().InverseTransformPoint(centerOfMass_->transform().Position()));
    for (size_t i = 0; i < 4; ++i) {
        WheelCollider* w = wheels_[i].get();
        if (!w) continue;
        w->SetSuspensionDistance(car._suspensionRange);
        JointSpring spring;
        spring.spring = i < 2 ? car._suspensionSpringFront : car._suspensionSpringRear;
        spring.damper = car._suspensionDamper;
        spring.targetPosition = car._suspensionTarget;
        w->SetSuspensionSpring(spring);
        w->SetMass(kWheelMassKg);
        w->SetWheelDampingRate(kWheelDampingRate);
        w->SetForceAppPointDistance(0);
        w->SetSidewaysFriction(ToWheelCurve(io.commands[i].sidewaysFriction));
        w->SetForwardFriction(ToWheelCurve(io.commands[i].forwardFriction));
    }
}

void RaceCarWheels::Read(RaceCarIo& io, Vec3& worldAngularVelocity) {
    if (Rigidbody* body = body_.get()) {
        io.localVelocity = glm::inverse(body->transform().Rotation()) * body->velocity();
        io.mass = body->mass();
        worldAngularVelocity = body->angularVelocity();
    }
    for (size_t i = 0; i < 4; ++i) {
        RaceWheelReading& r = io.wheels[i];
        r = {};
        const WheelCollider* w = wheels_[i].get();
        if (!w) continue;
        r.rpm = w->rpm();
        WheelHit hit;
        r.grounded = w->GetGroundHit(hit);
        if (r.grounded) {
            r.forwardSlip = hit.forwardSlip;
            r.sidewaysSlip = hit.sidewaysSlip;
            r.contactPoint = hit.point;
        }
    }
}

void RaceCarWheels::Write(const RaceCarIo& io) {
    for (size_t i = 0; i < 4; ++i) {
        WheelCollider* w = wheels_[i].get();
        if (!w) continue;
        const RaceWheelCommand& c = io.commands[i];
        w->SetMotorTorque(c.motorTorque);
        w->SetBrakeTorque(c.brakeTorque);
        w->SetSteerAngle(c.steerAngle);
        w->SetForwardFriction(ToWheelCurve(c.forwardFriction));
        w->SetSidewaysFriction(ToWheelCurve(c.sidewaysFriction));
    }
    if (Rigidbody* body = body_.get()) body->AddRelativeForce(io.localForce);
}

void RaceCarWheels::PoseWheelMeshes() {
    for (size_t i = 0; i < 4; ++i) {
        const WheelCollider* w = wheels_[i].get();
        GameObject* mesh = meshes_[i].get();
        if (!w || !mesh) continue;
        Vec3 position;
        Quat rotation;
        w->GetWorldPose(position, rotation);
        mesh->transform().SetPosition(position);
        mesh->transform().SetRotation(rotation);
    }
}

}  // namespace sl
