#include "ads/ads_config_files.h"

#include <fstream>
#include <sstream>

#include "platform/core/engine.h"
#include "platform/core/log.h"

namespace sl {

std::string ReadAdsConfigFile(Engine& engine, std::string_view relativePath) {
    std::filesystem::path file = engine.resources().dataDir() / std::filesystem::path(relativePath);
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        Log::Error("ads: cannot read the built-in configuration " + file.string());
        return {};
    }
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace sl
