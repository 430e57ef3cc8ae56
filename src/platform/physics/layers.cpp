/*
 * Keeps one process-wide table of layer names and, per LayerCollisionMatrix, a 32-bit mask for
 * each layer. Name lookups are linear scans of the table, and GetMask builds on them. Changing a
 * layer pair throws on a bad index, while the read functions fall back to a default. The name
 * table has no lock.
 */
#include "platform/physics/layers.h"

#include <stdexcept>

namespace sl {
namespace {

// The built-in layers' names (0..7); the game names its own (8..31) with SetLayerName.
std::array<std::string, kLayerCount>& Names() {
    static std::array<std::string, kLayerCount> names = [] {
        std::array<std::string, kLayerCount> n;
        n[kLayerDefault] = "Default";
        n[kLayerTransparentFx] = "TransparentFX";
        n[kLayerIgnoreRaycast] = "Ignore Raycast";
        n[kLayerWater] = "Water";
        n[kLayerUi] = "UI";
        return n;
    }();
    return names;
}

bool InRange(int layer) {
    return layer >= 0 && layer < kLayerCount;
}

void CheckLayer(int layer) {
    if (!InRange(layer))
        throw std::invalid_argument("layer " + std::to_string(layer) + " is outside 0..31");
}

}  // namespace

int LayerMask::NameToLayer(std::string_view name) {
    // Unnamed layers hold empty strings, so without this an empty name would match the first of
    // them.
    if (name.empty()) return -1;
    const auto& names = Names();
    for (int i = 0; i < kLayerCount; ++i)
        if (names[size_t(i)] == name) return i;
    return -1;
}

const std::string& LayerMask::LayerToName(int layer) {
    // Static, because the function returns a reference that must outlive the call.
    static const std::string empty;
    return InRange(layer) ? Names()[size_t(layer)] : empty;
}

LayerMask LayerMask::GetMask(std::initializer_list<std::string_view> names) {
    LayerMask m;
    for (std::string_view n : names)
        if (int l = NameToLayer(n); l >= 0) m.value |= 1u << l;
    return m;
}

bool LayerMask::SetLayerName(int layer, std::string name) {
    if (layer < kFirstUserLayer || layer >= kLayerCount) return false;
    Names()[size_t(layer)] = std::move(name);
    return true;
}

// Writes both halves to keep the matrix symmetric: ignoring 8 and 9 clears bit 9 of mask 8 and bit
// 8 of mask 9. Both indices are checked before anything changes.
void LayerCollisionMatrix::IgnoreLayerCollision(int a, int b, bool ignore) {
    CheckLayer(a);
    CheckLayer(b);
    if (ignore) {
        masks_[size_t(a)] &= ~(1u << b);
        masks_[size_t(b)] &= ~(1u << a);
    } else {
        masks_[size_t(a)] |= 1u << b;
        masks_[size_t(b)] |= 1u << a;
    }
}

bool LayerCollisionMatrix::GetIgnoreLayerCollision(int a, int b) const {
    // An out-of-range layer counts as colliding, in line with CollidesWith.
    if (!InRange(a) || !InRange(b)) return false;
    return !((masks_[size_t(a)] >> b) & 1u);
}

uint32_t LayerCollisionMatrix::CollidesWith(int layer) const {
    return InRange(layer) ? masks_[size_t(layer)] : kAllLayers;
}

}  // namespace sl
