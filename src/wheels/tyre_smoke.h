#pragma once
// The smoke (or dust) a sliding tyre throws up: a particle system under the wheel that starts
// idle and is fed by the skid rules of whichever car carries it.
#include <memory>
#include <string>

#include "platform/core/math_types.h"

namespace sl {

class Engine;
class GameObject;
class Material;
class ParticleSystem;

ParticleSystem& AddTyreSmoke(Engine& engine, GameObject& wheel, const std::string& name,
                             Color color, std::shared_ptr<Material> material);

}  // namespace sl
