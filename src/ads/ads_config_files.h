#pragma once
// The built-in ad configuration under assets/config/: the mediation record (networks, ad
// units, floors) and the placement table. Ad unit ids and keys live only there.
#include <string>
#include <string_view>

namespace sl {

class Engine;
class AdsManager;

inline constexpr std::string_view kMediationConfigFile = "config/ads_mediation_default.json";
inline constexpr std::string_view kPlacementsConfigFile = "config/ads_placements_default.json";
// Units the game itself names: {"idTestNative": "..."}.
inline constexpr std::string_view kUnitsConfigFile = "config/ads_units.json";

// The file's text, or "" (with an error line naming the file) when it cannot be read.
std::string ReadAdsConfigFile(Engine& engine, std::string_view relativePath);

// The test native unit of the units file, or "" (with an error line) when it has none.
std::string ReadTestNativeUnit(Engine& engine);

}  // namespace sl
