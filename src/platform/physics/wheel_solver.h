#pragma once
// The per-step work of a wheel collider (cast, suspension, tyre forces, spin). Not for game
// code: the physics system runs it for every wheel before the rigid-body step.
namespace sl {

class PhysicsSystem;
class WheelCollider;

class WheelSolver {
  public:
    static void Step(WheelCollider& w, PhysicsSystem& system, float dt);
};

// Weights ≥ 0 that sum to 1 and whose weighted centre of the points (x, z) is the origin, as
// close to equal as that allows. Shares a body's mass over its wheels so that the springs
// carry the body at rest without a moment. `n` points; writes `n` weights.
void ShareByCentre(const float* x, const float* z, int n, float* weights);

}  // namespace sl
