#pragma once
// How the stand-in ad networks behave in a run: start-up latency or failure, and per ad unit the
// fill rate, load latency, revenue, scripted load outcomes and what happens when an ad is shown.
// Profiles are JSON files under assets/sandbox/ chosen with --sandbox.
//
//   { "name": "default", "seed": 7,
//     "init": { "max": {"latencySeconds": 0.5}, "admob": {"latencySeconds": 0.8, "fails": false} },
//     "watchSeconds": { "interstitial": 4, "rewarded": 8, "appOpen": 3 },
//     "skipSeconds": 1.5,
//     "defaults": { "fillRate": 0.8, "latencySeconds": 1.0, "revenue": 0.002, "show": "complete" },
//     "kinds": { "max.rewarded": { "revenue": 0.01 } },
//     "units": { "<ad unit id>": { "script": ["no_fill", "fill"], "showScript": ["skip"] } } }
//
// A unit's settings start from "defaults", then its kind ("max.interstitial", "admob.rewarded",
// ...), then its own entry under "units", each overriding only what it names.
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sl {

enum class LoadOutcome { Fill, NoFill, NetworkError };
enum class ShowOutcome {
    Complete,          // watched to the end (rewarded: the reward, then the close)
    Skip,              // closed early: no reward
    DisplayFailure,    // the network cannot display it
    RewardAfterClose,  // the close arrives before the reward
    DuplicateReward,   // the reward is reported twice
    NeverCloses,       // displayed and never dismissed
};

std::string_view LoadOutcomeName(LoadOutcome o);
std::string_view ShowOutcomeName(ShowOutcome o);
std::optional<LoadOutcome> LoadOutcomeFromName(std::string_view name);
std::optional<ShowOutcome> ShowOutcomeFromName(std::string_view name);

struct SandboxUnitProfile {
    double fillRate = 1.0;        // chance that a load fills, 0..1
    double latencySeconds = 0.5;  // from load to its result
    double revenue = 0.002;       // currency units for one impression
    // Demand priced per thousand impressions: with `ecpm` > 0 each load samples a bid around
    // it (log-normal, `ecpmSpread` its standard deviation in log space), fills only when the
    // bid reaches the unit's `floor`, and the fill pays the bid. 0: a fixed `revenue`.
    double ecpm = 0;
    double ecpmSpread = 0.5;
    double floor = 0;
    std::vector<LoadOutcome> script;  // outcomes of the first loads, in order
    ShowOutcome show = ShowOutcome::Complete;
    std::vector<ShowOutcome> showScript;  // outcomes of the first shows, in order
};

struct SandboxInitProfile {
    double latencySeconds = 0.2;
    bool fails = false;  // the network never reports that it started
};

// The remote configuration service: where it fetches from and how patiently.
struct SandboxRemoteConfigProfile {
    std::string url;                         // "" : the document bundled with the game
    bool offline = false;                    // every fetch fails at once, as with no connection
    std::string dependencies = "available";  // or "unavailable_disabled", ... "unavailable_other"
    double connectTimeoutSeconds = 3;
    double readTimeoutSeconds = 5;
    double maxKilobytes = 256;
    double latencySeconds = 0.3;  // the bundled document's answer time
};

// The storage permission: what the player answers when asked.
enum class SandboxPermission { Granted, Denied, DeniedForever };

struct SandboxProfile {
    std::string name = "built-in";
    uint64_t seed = 1;
    bool online = true;  // the device reports a network connection
    SandboxInitProfile max, admob;
    double watchInterstitialSeconds = 3;
    double watchRewardedSeconds = 5;
    double watchAppOpenSeconds = 2;
    double skipSeconds = 1;            // when a skipped ad closes
    double bannerRefreshSeconds = 30;  // a shown banner shows (and pays for) a new ad this often
    SandboxUnitProfile defaults;
    std::map<std::string, SandboxUnitProfile> kinds;  // "max.interstitial", ...
    std::map<std::string, SandboxUnitProfile> units;  // by ad unit id
    SandboxRemoteConfigProfile remoteConfig;
    SandboxPermission permission = SandboxPermission::Granted;
    // Whether the packaged probe resource loads (false: the permission panel is needed).
    bool storageReadable = true;

    // The settings of one unit ("max", "interstitial", id).
    const SandboxUnitProfile& Unit(std::string_view network, std::string_view kind,
                                   const std::string& unitId) const;
};

// Reads a profile; throws JsonError naming the file and the field that is wrong.
SandboxProfile LoadSandboxProfile(const std::filesystem::path& file);
SandboxProfile ParseSandboxProfile(std::string_view text, std::string_view source);

// "--sandbox always_fill" names a profile under <dataDir>/sandbox/; anything with a folder or
// an extension is a path. Returns the file to read.
std::filesystem::path ResolveSandboxProfile(const std::filesystem::path& arg,
                                            const std::filesystem::path& dataDir);

}  // namespace sl
