// The ads' stored and remote records: the mediation configuration, the placement table and
// the native ad configuration. All three share the input.
#include "ads/ads_records.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    sl::fuzz::Quiet();
    std::string_view text = sl::fuzz::Text(data, size);
    try {
        sl::ParseMediationConfig(text, "mediation.json");
    } catch (const sl::JsonError&) {
    }
    try {
        sl::ParseAdsConfig(text, "placements.json");
    } catch (const sl::JsonError&) {
    }
    try {
        sl::ParseNativeConfig(text, "native.json");
    } catch (const sl::JsonError&) {
    }
    return 0;
}
