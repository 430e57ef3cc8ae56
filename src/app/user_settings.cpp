/*
 * Locates the settings folder and the content folder from the environment and the running binary,
 * and reads optional window settings from JSON. The functions share no state. The path from
 * ConfigDir can go straight to LoadUserSettings, which takes an empty one to mean no settings.
 */
#include "app/user_settings.h"

#include <cstdlib>
#include <fstream>
#include <nlohmann/json.hpp>

namespace sl {

std::filesystem::path ConfigDir() {
    // A relative XDG_CONFIG_HOME is invalid by the XDG rules and is ignored like an unset one.
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    if (xdg && *xdg && std::filesystem::path(xdg).is_absolute())
        return std::filesystem::path(xdg) / "streetline";
    const char* home = std::getenv("HOME");
    if (home && *home) return std::filesystem::path(home) / ".config" / "streetline";
    return {};
}

UserSettings LoadUserSettings(const std::filesystem::path& dir, std::string& error) {
    error.clear();
    UserSettings s;
    if (dir.empty()) return s;
    const std::filesystem::path file = dir / "settings.json";
    std::error_code ec;
    // With `ec` passed, a failed lookup does not throw; it counts as a missing file and leaves
    // `error` empty.
    if (!std::filesystem::exists(file, ec)) return s;
    std::ifstream in(file);
    auto j = nlohmann::json::parse(in, nullptr, false);
    if (!in.good() && !in.eof()) {
        error = file.string() + ": cannot be read";
        return {};
    }
    if (!j.is_object()) {
        error = file.string() + ": not a JSON object";
        return {};
    }
    auto size = [&](const char* key, std::optional<int>& out, int lo, int hi) {
        if (!j.contains(key)) return true;
        const auto& v = j[key];
        // The type test comes first because get throws on a string, and the range is checked in 64
        // bits before narrowing to int.
        if (!v.is_number_integer() || v.get<int64_t>() < lo || v.get<int64_t>() > hi) {
            error = file.string() + ": '" + key + "' must be a whole number from " +
                    std::to_string(lo) + " to " + std::to_string(hi);
            return false;
        }
        out = v.get<int>();
        return true;
    };
    // Returning {} also drops a good width: 800 with a height of 50 yields neither.
    if (!size("width", s.width, 160, 16384) || !size("height", s.height, 120, 16384)) return {};
    if (j.contains("fullscreen")) {
        if (!j["fullscreen"].is_boolean()) {
            error = file.string() + ": 'fullscreen' must be true or false";
            return {};
        }
        s.fullscreen = j["fullscreen"].get<bool>();
    }
    return s;
}

std::filesystem::path FindDataDir(const std::filesystem::path& given) {
    if (!given.empty()) return given;
    if (const char* env = std::getenv("SL_DATA_DIR"); env && *env) return env;
    std::error_code ec;
    const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (!ec) {
        // /opt/game/bin/app gives /opt/game/share/streetline, accepted only if input.json is
        // there.
        const std::filesystem::path installed =
            exe.parent_path().parent_path() / "share" / "streetline";
        if (std::filesystem::is_regular_file(installed / "input.json", ec)) return installed;
        // The climb stops before the root, so /assets itself is not tried.
        for (auto dir = exe.parent_path(); !dir.empty() && dir != dir.root_path();
             dir = dir.parent_path()) {
            if (std::filesystem::is_directory(dir / "assets", ec)) return dir / "assets";
        }
    }
    return SL_SOURCE_ASSETS;
}

}  // namespace sl
