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

// The file's text, or "" (with an error line naming the file) when it cannot be read.
std::string ReadAdsConfigFile(Engine& engine, std::string_view relativePath);

}  // namespace sl
