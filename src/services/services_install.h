#pragma once
// Puts the remote services into an engine: the remote configuration service (where it fetches
// from, its limits and its cache), analytics and attribution (JSON-lines files in the save
// folder), local notifications and the storage permission, with their scenario checks.
#include <filesystem>
#include <string>

namespace sl {

class Engine;
struct SandboxProfile;

struct ServicesInstallOptions {
    std::string remoteConfigUrl;    // the command line's --remote-config; wins over the setting
    std::filesystem::path saveDir;  // files of the services go here; empty: memory only
    bool headless = false;          // a fetch holds its frame until it is answered
};

// The preference key of the remote-configuration address setting.
inline constexpr const char* kRemoteConfigUrlKey = "RemoteConfigUrl";

// Throws std::runtime_error naming the option or setting when the address cannot be used.
void InstallServices(Engine& engine, const SandboxProfile& profile,
                     const ServicesInstallOptions& options);

}  // namespace sl
