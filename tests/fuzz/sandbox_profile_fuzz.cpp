// A behaviour profile of the outside services (assets/sandbox/*.json, --sandbox FILE).
#include "fuzz_support.h"
#include "platform/sdk/sandbox_profile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    sl::fuzz::Quiet();
    try {
        sl::ParseSandboxProfile(sl::fuzz::Text(data, size), "profile.json");
    } catch (const sl::JsonError&) {
    }
    return 0;
}
