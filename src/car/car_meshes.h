#pragma once
// Procedural body meshes for the car templates. The body panels are boxes with a grid on every
// face, so a hit can dent a panel around the contact instead of moving a whole corner.
#include <memory>

#include "platform/core/math_types.h"

namespace sl {

class Mesh;

// A box centred on the origin with `segments` × `segments` quads per face.
std::shared_ptr<Mesh> GridBox(const Vec3& size, int segments);

// A gridded box whose top face is narrowed to `topScale` (x and z factors) of the bottom: the
// cabin, the hood bulge. The bottom face keeps `size`.
std::shared_ptr<Mesh> TaperedBox(const Vec3& size, const Vec2& topScale, int segments);

}  // namespace sl
