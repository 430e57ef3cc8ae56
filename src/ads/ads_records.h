#pragma once
// The records that decide which ad networks run, with which ad units and floor prices, and
// which placements may show an interstitial. They arrive as JSON text (remote configuration or
// the built-in defaults) and are read here, once, at the edge.
//
// Text form: one JSON object per record; member names match fields without regard to letter
// case; unknown members are ignored; an absent member keeps the default; a null member leaves a
// string, list or object field empty (none), and a null number or flag keeps its default. The
// text "null" or an empty text is no record at all. Anything else that does not fit throws a
// JsonError naming the source and the field.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sl {

// One AdMob ad unit with its floor, in currency units per thousand impressions.
struct StructID {
    std::optional<std::string> id;
    float value = 0;
};

// A floor-priced waterfall with two fallback units.
struct DataAdmobAutoFloor {
    std::optional<std::vector<StructID>> listManualID;
    std::optional<std::string> idHi;
    std::optional<std::string> idMe;
};

enum class MediationType : int32_t { DualNetwork = 0, ManualWaterfall = 1, AutoFloorWaterfall = 2 };

struct DataAdsMediationConfig {
    int32_t typeMediation = 0;
    std::optional<std::string> maxSDKKey;
    std::optional<std::string> idOpenAds;
    std::optional<std::string> idFA;
    std::optional<std::string> idRW;
    std::optional<std::string> idBN;
    std::optional<DataAdmobAutoFloor> dataAdmobAutoFloorFA;
    std::optional<DataAdmobAutoFloor> dataAdmobAutoFloorRW;
    std::optional<DataAdmobAutoFloor> dataAdmobAutoFloorBN;  // read, never used
    std::optional<std::vector<StructID>> listManualIDFA;
    std::optional<std::vector<StructID>> listManualIDRW;
    std::optional<std::vector<StructID>> listManualIDBN;  // read, never used
    std::optional<std::vector<StructID>> listIDAddValueFA;
    std::optional<std::vector<StructID>> listIDAddValueRW;
    std::optional<std::vector<StructID>> listIDAddValueBN;  // read, never used
    float timeDelayLoad = 0;  // seconds between waterfall steps after a failed load
    float valueAdd = 0;       // margin on MAX's price, per thousand impressions
    std::optional<std::string> idBNAdmob;
};

// One placement rule.
struct StructInfoAds {
    bool isShow = false;
    float timeShow = 0;       // seconds since the last interstitial request that passed
    int32_t levelUnlock = 0;  // kept, never consulted
};

// The placement table. Keys are placement names, letter case significant.
struct StructAdsConfig {
    StructInfoAds configBanner;
    std::map<std::string, StructInfoAds> structAds;
};

struct NativeConfigRemote {
    bool isEnable = false;
    float timeDestroy = 0;  // seconds a loaded native ad may be kept
    std::optional<std::string> hiId;
    std::optional<std::string> meId;
    std::optional<std::string> allId;
    std::vector<std::string> listId;
};

std::optional<DataAdsMediationConfig> ParseMediationConfig(std::string_view text,
                                                           std::string_view source);
std::optional<StructAdsConfig> ParseAdsConfig(std::string_view text, std::string_view source);
std::optional<NativeConfigRemote> ParseNativeConfig(std::string_view text, std::string_view source);

// Ascending by value; entries of equal value keep no particular order. Every walk over a unit
// list relies on this order.
void SortStructIDs(std::vector<StructID>& list);

// The pause a waterfall takes after a failed load before it tries the next unit. A configured
// 0 (or a negative value) would ask the network again every frame, so it is held at one second.
inline constexpr float kMinTimeDelayLoadSeconds = 1.0f;
float WaterfallRetryDelaySeconds(float timeDelayLoad);

// An empty list for none.
const std::vector<StructID>& ListOrEmpty(const std::optional<std::vector<StructID>>& list);
// "" for none.
const std::string& StringOrEmpty(const std::optional<std::string>& s);

}  // namespace sl
