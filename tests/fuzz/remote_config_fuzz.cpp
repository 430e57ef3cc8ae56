// A remote configuration document as the server (or a cache) hands it over, and each value as
// the game reads it: as text, as a number and as a 32-bit setting.
#include <string>

#include "fuzz_support.h"
#include "platform/sdk/remote_config_service.h"
#include "services/remote_config.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    sl::fuzz::Quiet();
    std::string error;
    auto values =
        sl::RemoteConfigService::ParseDocument(sl::fuzz::Text(data, size), 1 << 20, error);
    if (!values) {
        if (error.empty()) sl::fuzz::Broken("a refused document says nothing about why");
        return 0;
    }
    for (const auto& [key, text] : *values) {
        sl::RemoteValue v(text, true);
        std::string problem;
        v.DoubleValue(&problem);
        sl::RemoteConfig::ToInt32(v, &problem);
    }
    return 0;
}
