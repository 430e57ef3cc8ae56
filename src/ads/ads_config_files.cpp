/*
 * Loads the built-in ad configuration as text and answers failures with an error line and an empty
 * string, so callers need no error handling of their own.
 */
#include "ads/ads_config_files.h"

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/json/json.h"

namespace sl {

std::string ReadAdsConfigFile(Engine& engine, std::string_view relativePath) {
    std::filesystem::path file = engine.resources().dataDir() / std::filesystem::path(relativePath);
    // Binary mode keeps the bytes as they are, with no line-ending conversion.
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        Log::Error("ads: cannot read the built-in configuration " + file.string());
        return {};
    }
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::string ReadTestNativeUnit(Engine& engine) {
    std::string text = ReadAdsConfigFile(engine, kUnitsConfigFile);
    // An unreadable file has already been logged by ReadAdsConfigFile; parsing the empty text
    // would only add a second error.
    if (text.empty()) return {};
    try {
        Json j = ParseJson(text, kUnitsConfigFile);
        if (j.is_object() && j.contains("idTestNative") && j["idTestNative"].is_string())
            return j["idTestNative"].get<std::string>();
        Log::Error(std::string(kUnitsConfigFile) + ": idTestNative: expected a string");
    } catch (const JsonError& e) {
        Log::Error(e.what());
    }
    return {};
}

}  // namespace sl
