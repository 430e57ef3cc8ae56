#pragma once
// The seam between a race car's drive-train model and whatever moves the car: the wheel
// colliders and rigid body of the physics layer in the race scene, or a scripted body in tests.
// CarEngine calls it in every physics step: Read before its step, Write after it.
#include "race/car_engine_model.h"

namespace sl {

class RaceCarPhysics {
  public:
    virtual ~RaceCarPhysics() = default;
    // Once, when the car starts: the wheels' fixed tuning from the car's settings (suspension,
    // wheel mass, damping) into the wheels and into `io`'s commands, which already hold the
    // first friction curves.
    virtual void SetUp(const CarEngineModel& car, RaceCarIo& io) = 0;
    // The wheels' last completed step and the body's motion into `io` (local velocity in the
    // car's axes, m/s; mass, kg) and the body's spin (world, rad/s).
    virtual void Read(RaceCarIo& io, Vec3& worldAngularVelocity) = 0;
    // The step's wheel commands and body force (car axes, N) out to the wheels and the body
    // (the commands' one-step parts are used up).
    virtual void Write(RaceCarIo& io) = 0;
    // Puts the drawn wheels where the physics has them (each driver input step).
    virtual void PoseWheelMeshes() {}
};

}  // namespace sl
