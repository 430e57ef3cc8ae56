#pragma once
// Where an installed game keeps what is not game state: $XDG_CONFIG_HOME/streetline (else
// ~/.config/streetline) holds settings.json (window size, full screen) and, when the player has
// changed key bindings, input.json, which then replaces the bindings of the content.
#include <filesystem>
#include <optional>
#include <string>

namespace sl {

struct UserSettings {
    std::optional<int> width, height;
    std::optional<bool> fullscreen;
};

// The settings folder; empty when neither XDG_CONFIG_HOME nor HOME is usable.
std::filesystem::path ConfigDir();

// Reads settings.json from `dir`. A missing file gives no settings; a file that cannot be read
// or holds a wrong value is reported in `error` (naming the file and field) and ignored whole.
UserSettings LoadUserSettings(const std::filesystem::path& dir, std::string& error);

// The content folder: `given`, else $SL_DATA_DIR, else ../share/streetline next to the binary
// (an installed game), else an assets/ folder above the binary (a build tree), else the source
// tree's assets/.
std::filesystem::path FindDataDir(const std::filesystem::path& given);

}  // namespace sl
