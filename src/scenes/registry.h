#pragma once
// Installs the game into an engine: the platform systems it needs and the build list of
// scenes. The app calls it once at start-up; scene tests call it to build real scenes.
#include <filesystem>
#include <string>

namespace sl {

class Engine;

struct GameInstallOptions {
    bool desktop = false;           // a window and sound device exist
    std::filesystem::path sandbox;  // behaviour profile of the outside services
    std::string remoteConfigUrl;    // where remote configuration is fetched from
    std::filesystem::path saveDir;  // analytics and attribution files go here
    std::filesystem::path
        configDir;  // the player's settings; input.json there replaces the content's
};

void InstallGame(Engine& engine, const GameInstallOptions& options = {});

}  // namespace sl
