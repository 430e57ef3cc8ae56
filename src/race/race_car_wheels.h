#pragma once
// A race car on the physics layer: its rigid body and four wheel colliders (front-right,
// front-left, rear-right, rear-left) exchanging values with the drive-train model each step
// through the wheel layer's adapter.
#include <array>

#include "platform/core/object.h"
#include "race/race_car_physics.h"

namespace sl {

class GameObject;
class Rigidbody;
class WheelCollider;

class RaceCarWheels : public RaceCarPhysics {
  public:
    static constexpr float kWheelMassKg = 150;
    static constexpr float kWheelDampingRate = 1.25f;  // N·m·s/rad

    RaceCarWheels(Rigidbody& body, const std::array<WheelCollider*, 4>& wheels,
                  const std::array<GameObject*, 4>& wheelMeshes,
                  GameObject* centerOfMass = nullptr);

    void SetUp(const CarEngineModel& car, RaceCarIo& io) override;
    void Read(RaceCarIo& io, Vec3& worldAngularVelocity) override;
    void Write(RaceCarIo& io) override;
    void PoseWheelMeshes() override;

  private:
    Ref<Rigidbody> body_;
    std::array<Ref<WheelCollider>, 4> wheels_;
    std::array<Ref<GameObject>, 4> meshes_;
    Ref<GameObject> centerOfMass_;
    BodyReading bodyReading_;
};

}  // namespace sl
