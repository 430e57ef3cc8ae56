#pragma once
// The vinyl textures the garage offers beyond the car content's own ("Vinyls/<family>/<id>").
namespace sl {

class Engine;

inline constexpr int kVinylsPerFamily = 12;

// Registers the missing ids "000".."011" of each family; textures already there are kept.
void RegisterVinylPatterns(Engine& engine);

}  // namespace sl
