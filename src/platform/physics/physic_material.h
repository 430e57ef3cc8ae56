#pragma once
// Surface properties of a collider. Shared between colliders and compared by identity: the
// wheels tell the road from the grass by which material object they touch, not by its values.
#include <memory>
#include <string>

namespace sl {

enum class PhysicMaterialCombine { Average, Minimum, Multiply, Maximum };

struct PhysicMaterial {
    std::string name;
    float dynamicFriction = 0.6f;  // used while sliding
    float staticFriction = 0.6f;   // used at rest
    float bounciness = 0.0f;       // 0 = no bounce, 1 = no energy lost
    PhysicMaterialCombine frictionCombine = PhysicMaterialCombine::Average;
    PhysicMaterialCombine bounceCombine = PhysicMaterialCombine::Average;
};

using PhysicMaterialPtr = std::shared_ptr<PhysicMaterial>;

}  // namespace sl
