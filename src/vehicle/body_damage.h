#pragma once
// Collision damage: how hits dent the body meshes and how a repair flows the dents back out.
// The meshes are plain vertex arrays here, so the rules are tested without any renderer.
#include <vector>

#include "platform/core/math_types.h"

namespace sl {

struct BodyDamage {
    bool useDamage = true;
    float damageRadius = 0.5f;  // m: vertices nearer than this to a contact move
    float damageMultiplier = 1;
    float randomizeVertices = 1;  // crumple noise strength
    float maximumDamage = 0.5f;   // m from the undented position; 0 or less = unlimited
    float minimumCollisionForce = 5;
    float minimumVertDistanceForDamagedMesh = 0.002f;  // m: nearer counts as repaired
    bool repaired = true;
    bool repairNow = false;
    Vec3 localVector{0, 0, 0};  // dent direction of the last damaging hit, car frame
    Quat rot = QuatIdentity();
};

// Dents `vertices` (mesh space, undented copy `original`) around each contact point (mesh
// space) with the hit's squareness `c`.
void DentVertices(std::vector<Vec3>& vertices, const std::vector<Vec3>& original,
                  const std::vector<Vec3>& contactPoints, const BodyDamage& d, float c);

// One frame of the gradual repair; returns true when every vertex is back (within the repaired
// distance). The step never overshoots, however long the frame.
bool RepairVertices(std::vector<Vec3>& vertices, const std::vector<Vec3>& original,
                    const BodyDamage& d, float frameSeconds);

// Stored dents fit a mesh only with exactly its vertex count and finite positions.
bool DeformationFits(const std::vector<Vec3>& stored, const std::vector<Vec3>& original);

}  // namespace sl
