#pragma once
// Smooth two-dimensional noise for wobbles, shakes and procedural textures.

namespace sl {

// Classic gradient (Perlin) noise, remapped from [-1, 1] to [0, 1]. It is 0.5 at every integer
// lattice point, smooth (continuous first and second derivatives), repeats every 256 units, and
// gives the same value for the same input on every machine. Non-finite input gives 0.5.
float PerlinNoise(float x, float y);

}  // namespace sl
