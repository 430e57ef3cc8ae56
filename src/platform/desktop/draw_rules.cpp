#include "platform/desktop/draw_rules.h"

#include <cmath>

namespace sl {

std::vector<bool> ShadowlessBaseCasters(const std::vector<Bounds>& casters, float lowestNonCaster,
                                        bool sunAbove) {
    std::vector<bool> drop(casters.size(), false);
    if (!sunAbove) return drop;
    constexpr float kFlat = 0.005f;  // half a centimetre of height: flat
    // The two lowest bottoms, so that each caster can be compared with the others only.
    float low0 = lowestNonCaster, low1 = lowestNonCaster;
    size_t lowIndex = casters.size();  // the caster of low0, if one is
    for (size_t i = 0; i < casters.size(); ++i) {
        const float bottom = casters[i].Min().y;
        if (bottom < low0) {
            low1 = low0;
            low0 = bottom;
            lowIndex = i;
        } else if (bottom < low1) {
            low1 = bottom;
        }
    }
    for (size_t i = 0; i < casters.size(); ++i) {
        const Bounds& b = casters[i];
        const float othersLowest = i == lowIndex ? low1 : low0;
        drop[i] = b.extents.y < kFlat && b.Max().y <= othersLowest + kFlat;
    }
    return drop;
}

PixelSpan CoveredPixels(float from, float to) {
    // Pixel i's centre is i + 0.5: inside when from <= i + 0.5 < to.
    PixelSpan s{int(std::ceil(from - 0.5f)), int(std::ceil(to - 0.5f))};
    if (s.last < s.first) s.last = s.first;
    return s;
}

}  // namespace sl
