/*
 * Moves values between the drive-train model and a rigid body with four wheel colliders. SetUp
 * fixes the centre of mass and the suspension and sends the first wheel commands; after that Read
 * fills `io` with wheel and body readings, and Write sends the model's answer back. The body,
 * wheels and meshes are held as references looked up again on each use, so a missing one is
 * skipped and its values in `io` stay as they were.
 */
#include "race/race_car_wheels.h"

#include "platform/core/game_object.h"
#include "platform/core/transform.h"
#include "platform/physics/rigidbody.h"
#include "platform/physics/wheel_collider.h"
#include "wheels/physics_adapter.h"

namespace sl {

RaceCarWheels::RaceCarWheels(Rigidbody& body, const std::array<WheelCollider*, 4>& wheels,
                             const std::array<GameObject*, 4>& wheelMeshes,
                             GameObject* centerOfMass)
    : body_(body), centerOfMass_(centerOfMass) {
    for (size_t i = 0; i < 4; ++i) {
        wheels_[i] = wheels[i];
        meshes_[i] = wheelMeshes[i];
    }
}

void RaceCarWheels::SetUp(const CarEngineModel& car, RaceCarIo& io) {
    Rigidbody* body = body_.get();
    // The marker's world position is converted into the body's own axes, so the centre of mass
    // stays put in the car wherever the car stands.
    if (body && centerOfMass_.get())
        body->SetCenterOfMass(
            body->transform().InverseTransformPoint(centerOfMass_->transform().Position()));
    for (size_t i = 0; i < 4; ++i) {
        WheelCollider* w = wheels_[i].get();
        if (!w) continue;
        w->SetSuspensionDistance(car._suspensionRange);
        JointSpring spring;
        // Wheels 0 and 1 are the front pair, 2 and 3 the rear.
        spring.spring = i < 2 ? car._suspensionSpringFront : car._suspensionSpringRear;
        spring.damper = car._suspensionDamper;
        spring.targetPosition = car._suspensionTarget;
        w->SetSuspensionSpring(spring);
        // A reference, so the mass and damping set here remain in `io` for later Write calls.
        WheelCommand& c = io.commands[i];
        c.mass = kWheelMassKg;
        c.dampingRate = kWheelDampingRate;
        c.forceAppPointDistance = 0;
        WriteWheel(*w, c);
    }
}

void RaceCarWheels::Read(RaceCarIo& io, Vec3& worldAngularVelocity) {
    if (Rigidbody* body = body_.get()) {
        // A car turned 90 degrees and moving at 10 m/s along world +x reads as (0, 0, 10).
        ReadBody(*body, bodyReading_);
        // In the axes the car is drawn in (the transform's), as the drive train was tuned.
        io.localVelocity = glm::inverse(body->transform().Rotation()) * bodyReading_.velocity;
        io.mass = bodyReading_.mass;
        worldAngularVelocity = bodyReading_.angularVelocity;
    }
    for (size_t i = 0; i < 4; ++i)
        if (const WheelCollider* w = wheels_[i].get()) ReadWheel(*w, io.wheels[i]);
}

void RaceCarWheels::Write(RaceCarIo& io) {
    for (size_t i = 0; i < 4; ++i)
        if (WheelCollider* w = wheels_[i].get()) WriteWheel(*w, io.commands[i]);
    if (Rigidbody* body = body_.get()) {
        BodyCommand push;
        push.relativeForce = io.localForce;
        ApplyBody(*body, push);
    }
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
