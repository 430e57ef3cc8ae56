#pragma once
// Small rules of the renderer that need no GL: which shadow casters can be left out, and which
// pixels a flat UI rectangle covers.
#include <vector>

#include "platform/render/mesh.h"

namespace sl {

// With the sun above the horizon a shadow falls downwards, so a flat caster (a ground plane)
// can shade only what lies below it. Of `casters` (world boxes), true for each flat one that
// nothing else in the shadow box lies below: neither another caster nor what the box holds but
// does not cast (whose lowest bottom is `lowestNonCaster`). Drawing such a caster into the map
// casts no shadow at all. All false when the sun is not above.
std::vector<bool> ShadowlessBaseCasters(const std::vector<Bounds>& casters, float lowestNonCaster,
                                        bool sunAbove);

// The pixels [first, last) along one axis whose centres lie in [from, to): those a rectangle
// from `from` to `to` covers when drawn as two triangles.
struct PixelSpan {
    int first = 0, last = 0;
};
PixelSpan CoveredPixels(float from, float to);

}  // namespace sl
