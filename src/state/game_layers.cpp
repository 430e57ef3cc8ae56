/*
 * Keeps one table of the game's layers and names, checks it while compiling and registers it at
 * run time.
 */
#include "state/game_layers.h"

#include <utility>

#include "platform/physics/layers.h"

namespace sl {

namespace {
constexpr std::pair<int, const char*> kNames[] = {
    {kLayerPlayer, "Player"},   {kLayerCar, "Car"},     {kLayerTerrain, "Terrain"},
    {kLayerTraffic, "Traffic"}, {kLayerProps, "Props"}, {kLayerWheels, "Wheels"},
    {kLayerTrigger, "Trigger"},
};

// Evaluated by the static_assert below: a table entry with layer 7 would stop the build.
constexpr bool AllUserLayers() {
    for (const auto& [layer, name] : kNames)
        if (layer < kFirstUserLayer || layer >= kLayerCount) return false;
    return true;
}
static_assert(AllUserLayers(), "the game's layers are user layers (8..31)");
}  // namespace

void RegisterGameLayerNames() {
    for (const auto& [layer, name] : kNames) LayerMask::SetLayerName(layer, name);
}

}  // namespace sl
