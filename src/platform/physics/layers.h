#pragma once
// Layers of scene objects (0..31), their names, masks for queries, and the matrix of layer pairs
// that never collide.
#include <array>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

namespace sl {

inline constexpr int kLayerCount = 32;

struct LayerMask {
    // Bit i set = layer i included.
    uint32_t value = 0;

    constexpr LayerMask() = default;
    constexpr explicit LayerMask(uint32_t v) : value(v) {}
    constexpr bool Contains(int layer) const {
        return layer >= 0 && layer < kLayerCount && (value >> layer) & 1u;
    }

    // -1 when no layer has that name.
    static int NameToLayer(std::string_view name);
    // "" for an unnamed or out-of-range layer.
    static const std::string& LayerToName(int layer);
    // A mask of the named layers; unknown names add nothing (as NameToLayer returns -1).
    static LayerMask GetMask(std::initializer_list<std::string_view> names);
    // Names a user layer (8..31) for this run; false for built-in or out-of-range layers.
    static bool SetLayerName(int layer, std::string name);
};

// Built-in layers; user layers from kFirstUserLayer up are the game's own, numbered and named
// by the game (SetLayerName).
inline constexpr int kLayerDefault = 0;
inline constexpr int kLayerTransparentFx = 1;
inline constexpr int kLayerIgnoreRaycast = 2;
inline constexpr int kLayerWater = 4;
inline constexpr int kLayerUi = 5;
inline constexpr int kFirstUserLayer = 8;
inline constexpr uint32_t kAllLayers = 0xffffffffu;
// What a query hits unless told otherwise: everything except "Ignore Raycast".
inline constexpr uint32_t kDefaultRaycastLayers = ~(1u << kLayerIgnoreRaycast);

// Which layer pairs collide. Symmetric; every pair collides until told otherwise.
class LayerCollisionMatrix {
  public:
    LayerCollisionMatrix() { masks_.fill(kAllLayers); }
    void IgnoreLayerCollision(int a, int b, bool ignore = true);
    bool GetIgnoreLayerCollision(int a, int b) const;
    bool Collide(int a, int b) const { return !GetIgnoreLayerCollision(a, b); }
    uint32_t CollidesWith(int layer) const;

  private:
    std::array<uint32_t, kLayerCount> masks_;
};

}  // namespace sl
