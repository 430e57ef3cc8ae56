/*
 * Turns a JSON text into a SandboxProfile and answers which unit settings apply to a given ad
 * unit. LoadSandboxProfile reads the file and hands its text to ParseSandboxProfile, which starts
 * from the struct's built-in values and overwrites only the fields the document names. Small
 * readers check each value's type and range, and a Ctx carries the source name so that the first
 * bad field ends the parse with a JsonError giving its path. The name tables serve both this
 * parsing and the public conversions between outcomes and text.
 */
#include "platform/sdk/sandbox_profile.h"

#include <array>
#include <cmath>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "platform/json/json.h"

namespace sl {
namespace {

// The spellings accepted in a profile, also used by the conversions in both directions. The row
// count is part of the type: raising it without adding a row would leave a value-initialised one,
// Fill with an empty name.
constexpr std::array<std::pair<LoadOutcome, std::string_view>, 3> kLoadNames{{
    {LoadOutcome::Fill, "fill"},
    {LoadOutcome::NoFill, "no_fill"},
    {LoadOutcome::NetworkError, "network_error"},
}};
constexpr std::array<std::pair<ShowOutcome, std::string_view>, 6> kShowNames{{
    {ShowOutcome::Complete, "complete"},
    {ShowOutcome::Skip, "skip"},
    {ShowOutcome::DisplayFailure, "display_failure"},
    {ShowOutcome::RewardAfterClose, "reward_after_close"},
    {ShowOutcome::DuplicateReward, "duplicate_reward"},
    {ShowOutcome::NeverCloses, "never_closes"},
}};

struct Ctx {
    std::string source;
    // An empty path drops the middle part, for errors about the document as a whole. The noreturn
    // mark matters to Named, which ends in a call to Fail and has no return after it.
    [[noreturn]] void Fail(const std::string& path, const std::string& what) const {
        throw JsonError(source + ": " + (path.empty() ? "" : path + ": ") + what);
    }
};

double Number(const Ctx& c, const Json& v, const std::string& path, double lo, double hi) {
    if (!v.is_number()) c.Fail(path, "expected a number, found " + v.dump());
    double d = v.get<double>();
    // Both bounds are inclusive. NaN compares false with everything, so the range tests alone
    // would let it through.
    if (!std::isfinite(d) || d < lo || d > hi)
        c.Fail(path, "expected a number from " + Json(lo).dump() + " to " + Json(hi).dump() +
                         ", found " + v.dump());
    return d;
}

bool Flag(const Ctx& c, const Json& v, const std::string& path) {
    if (!v.is_boolean()) c.Fail(path, "expected true or false, found " + v.dump());
    return v.get<bool>();
}

// Matches the text exactly, case included, and returns the paired value. Names passed over are
// collected on the way, so when nothing matches the list is complete: for kLoadNames the message
// says "expected one of fill, no_fill, network_error".
template <class E, size_t N>
E Named(const Ctx& c, const Json& v, const std::string& path,
        const std::array<std::pair<E, std::string_view>, N>& names) {
    std::string known;
    for (auto& [e, n] : names) {
        // The is_string test has to come first, since get on another JSON type throws the
        // library's own error, without the field's path.
        if (v.is_string() && v.get<std::string>() == n) return e;
        known += (known.empty() ? "" : ", ") + std::string(n);
    }
    c.Fail(path, "expected one of " + known + ", found " + v.dump());
}

// Runs before a reader touches its fields: it proves that the value is an object and that each key
// is in the allowed list. A new setting must be added to that list as well as read, or profiles
// using it are refused.
void CheckKeys(const Ctx& c, const Json& obj, const std::string& path,
               std::initializer_list<std::string_view> allowed) {
    if (!obj.is_object()) c.Fail(path, "expected an object, found " + JsonReader::Describe(obj));
    for (auto it = obj.begin(); it != obj.end(); ++it) {
        bool ok = false;
        for (auto a : allowed) ok = ok || it.key() == a;
        // A misspelt setting would silently do nothing: say so.
        if (!ok) c.Fail(path.empty() ? it.key() : path + "." + it.key(), "unknown setting");
    }
}

// Takes the starting settings by value in u and returns them with the named fields replaced;
// fields absent from v keep what the caller passed in.
SandboxUnitProfile ReadUnit(const Ctx& c, const Json& v, const std::string& path,
                            SandboxUnitProfile u) {
    CheckKeys(c, v, path,
              {"fillRate", "latencySeconds", "revenue", "script", "show", "showScript", "ecpm",
               "ecpmSpread", "floor"});
    // Each read is guarded by contains because operator[] on a const Json has undefined behaviour
    // for a missing key.
    if (v.contains("ecpm")) u.ecpm = Number(c, v["ecpm"], path + ".ecpm", 0, 100000);
    if (v.contains("ecpmSpread"))
        u.ecpmSpread = Number(c, v["ecpmSpread"], path + ".ecpmSpread", 0, 5);
    if (v.contains("floor")) u.floor = Number(c, v["floor"], path + ".floor", 0, 100000);
    if (v.contains("fillRate")) u.fillRate = Number(c, v["fillRate"], path + ".fillRate", 0, 1);
    if (v.contains("latencySeconds"))
        u.latencySeconds = Number(c, v["latencySeconds"], path + ".latencySeconds", 0, 3600);
    if (v.contains("revenue")) u.revenue = Number(c, v["revenue"], path + ".revenue", 0, 1000);
    if (v.contains("show")) u.show = Named(c, v["show"], path + ".show", kShowNames);
    if (v.contains("script")) {
        const Json& s = v["script"];
        if (!s.is_array()) c.Fail(path + ".script", "expected a list of outcomes");
        // A list replaces the inherited one instead of extending it: starting from no_fill, fill,
        // an entry with an empty list ends with no script at all.
        u.script.clear();
        for (size_t i = 0; i < s.size(); ++i)
            u.script.push_back(
                Named(c, s[i], path + ".script[" + std::to_string(i) + "]", kLoadNames));
    }
    if (v.contains("showScript")) {
        const Json& s = v["showScript"];
        if (!s.is_array()) c.Fail(path + ".showScript", "expected a list of outcomes");
        u.showScript.clear();
        for (size_t i = 0; i < s.size(); ++i)
            u.showScript.push_back(
                Named(c, s[i], path + ".showScript[" + std::to_string(i) + "]", kShowNames));
    }
    return u;
}

SandboxInitProfile ReadInit(const Ctx& c, const Json& v, const std::string& path) {
    CheckKeys(c, v, path, {"latencySeconds", "fails"});
    SandboxInitProfile p;
    if (v.contains("latencySeconds"))
        p.latencySeconds = Number(c, v["latencySeconds"], path + ".latencySeconds", 0, 3600);
    if (v.contains("fails")) p.fails = Flag(c, v["fails"], path + ".fails");
    return p;
}

constexpr std::array<std::pair<SandboxPermission, std::string_view>, 3> kPermissionNames{{
    {SandboxPermission::Granted, "granted"},
    {SandboxPermission::Denied, "denied"},
    {SandboxPermission::DeniedForever, "denied_forever"},
}};

SandboxRemoteConfigProfile ReadRemoteConfig(const Ctx& c, const Json& v) {
    const std::string path = "remoteConfig";
    CheckKeys(c, v, path,
              {"url", "offline", "dependencies", "connectTimeoutSeconds", "readTimeoutSeconds",
               "maxKilobytes", "latencySeconds"});
    SandboxRemoteConfigProfile r;
    if (v.contains("url")) {
        if (!v["url"].is_string()) c.Fail(path + ".url", "expected a string");
        r.url = v["url"];
    }
    if (v.contains("offline")) r.offline = Flag(c, v["offline"], path + ".offline");
    if (v.contains("dependencies")) {
        // Each code equals its row's position, which lets the code returned by Named index the
        // table again: "unavailable_missing" gives 2, and row 2 gives the text back. Reordering
        // the rows without renumbering would store the wrong name.
        static constexpr std::array<std::pair<int, std::string_view>, 4> kDeps{{
            {0, "available"},
            {1, "unavailable_disabled"},
            {2, "unavailable_missing"},
            {3, "unavailable_other"},
        }};
        int d = Named(c, v["dependencies"], path + ".dependencies", kDeps);
        r.dependencies = std::string(kDeps[size_t(d)].second);
    }
    // The lower bound of 0.01 keeps both timeouts above zero.
    if (v.contains("connectTimeoutSeconds"))
        r.connectTimeoutSeconds =
            Number(c, v["connectTimeoutSeconds"], path + ".connectTimeoutSeconds", 0.01, 120);
    if (v.contains("readTimeoutSeconds"))
        r.readTimeoutSeconds =
            Number(c, v["readTimeoutSeconds"], path + ".readTimeoutSeconds", 0.01, 120);
    if (v.contains("maxKilobytes"))
        r.maxKilobytes = Number(c, v["maxKilobytes"], path + ".maxKilobytes", 1, 16384);
    if (v.contains("latencySeconds"))
        r.latencySeconds = Number(c, v["latencySeconds"], path + ".latencySeconds", 0, 3600);
    return r;
}

}  // namespace

std::string_view LoadOutcomeName(LoadOutcome o) {
    for (auto& [e, n] : kLoadNames)
        if (e == o) return n;
    // Reached only by a value that has no row in the table.
    return "?";
}
std::string_view ShowOutcomeName(ShowOutcome o) {
    for (auto& [e, n] : kShowNames)
        if (e == o) return n;
    return "?";
}
std::optional<LoadOutcome> LoadOutcomeFromName(std::string_view name) {
    for (auto& [e, n] : kLoadNames)
        if (n == name) return e;
    return std::nullopt;
}
std::optional<ShowOutcome> ShowOutcomeFromName(std::string_view name) {
    for (auto& [e, n] : kShowNames)
        if (n == name) return e;
    return std::nullopt;
}

// The first match wins: the unit id, then a joined key such as "max.rewarded", then the defaults.
// The reference points into this profile, so it must not outlive the profile or the removal of
// that entry.
const SandboxUnitProfile& SandboxProfile::Unit(std::string_view network, std::string_view kind,
                                               const std::string& unitId) const {
    if (auto it = units.find(unitId); it != units.end()) return it->second;
    if (auto it = kinds.find(std::string(network) + "." + std::string(kind)); it != kinds.end())
        return it->second;
    return defaults;
}

SandboxProfile ParseSandboxProfile(std::string_view text, std::string_view source) {
    Ctx c{std::string(source)};
    Json doc = ParseJson(text, source);
    // "about" is accepted here but not read, so a profile can carry a note.
    CheckKeys(
        c, doc, "",
        {"name", "seed", "online", "init", "watchSeconds", "skipSeconds", "bannerRefreshSeconds",
         "defaults", "kinds", "units", "about", "remoteConfig", "permission", "storageReadable"});
    SandboxProfile p;
    if (doc.contains("name")) {
        if (!doc["name"].is_string()) c.Fail("name", "expected a string");
        p.name = doc["name"];
    }
    // The upper bound lies below 2^53 (about 9.007e15), so whole seeds in range survive the trip
    // through double exactly. A fraction is cut off: 7.9 becomes 7.
    if (doc.contains("seed")) p.seed = uint64_t(Number(c, doc["seed"], "seed", 0, 9.0e15));
    if (doc.contains("online")) p.online = Flag(c, doc["online"], "online");
    if (doc.contains("init")) {
        const Json& i = doc["init"];
        CheckKeys(c, i, "init", {"max", "admob"});
        if (i.contains("max")) p.max = ReadInit(c, i["max"], "init.max");
        if (i.contains("admob")) p.admob = ReadInit(c, i["admob"], "init.admob");
    }
    if (doc.contains("watchSeconds")) {
        const Json& w = doc["watchSeconds"];
        CheckKeys(c, w, "watchSeconds", {"interstitial", "rewarded", "appOpen"});
        if (w.contains("interstitial"))
            p.watchInterstitialSeconds =
                Number(c, w["interstitial"], "watchSeconds.interstitial", 0, 600);
        if (w.contains("rewarded"))
            p.watchRewardedSeconds = Number(c, w["rewarded"], "watchSeconds.rewarded", 0, 600);
        if (w.contains("appOpen"))
            p.watchAppOpenSeconds = Number(c, w["appOpen"], "watchSeconds.appOpen", 0, 600);
    }
    if (doc.contains("skipSeconds"))
        p.skipSeconds = Number(c, doc["skipSeconds"], "skipSeconds", 0, 600);
    if (doc.contains("bannerRefreshSeconds"))
        p.bannerRefreshSeconds =
            Number(c, doc["bannerRefreshSeconds"], "bannerRefreshSeconds", 1, 3600);
    // Must stay ahead of the loop below, which copies p.defaults as the starting point of each
    // entry.
    if (doc.contains("defaults")) p.defaults = ReadUnit(c, doc["defaults"], "defaults", p.defaults);
    for (const char* section : {"kinds", "units"}) {
        if (!doc.contains(section)) continue;
        const Json& s = doc[section];
        // The keys here are free names, kinds or unit ids, so only the shape is checked; ReadUnit
        // then checks the settings inside each entry.
        if (!s.is_object()) c.Fail(section, "expected an object");
        // Wrapped in string_view to compare the characters; two plain char pointers would compare
        // addresses.
        auto& target = std::string_view(section) == "kinds" ? p.kinds : p.units;
        for (auto it = s.begin(); it != s.end(); ++it)
            target[it.key()] =
                ReadUnit(c, it.value(), std::string(section) + "." + it.key(), p.defaults);
    }
    if (doc.contains("remoteConfig")) p.remoteConfig = ReadRemoteConfig(c, doc["remoteConfig"]);
    if (doc.contains("permission"))
        p.permission = Named(c, doc["permission"], "permission", kPermissionNames);
    if (doc.contains("storageReadable"))
        p.storageReadable = Flag(c, doc["storageReadable"], "storageReadable");
    return p;
}

SandboxProfile LoadSandboxProfile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) throw JsonError(file.string() + ": cannot open the sandbox profile");
    std::ostringstream text;
    text << in.rdbuf();
    // The file's path becomes the source, so it leads the message of any field error.
    return ParseSandboxProfile(text.str(), file.string());
}

std::filesystem::path ResolveSandboxProfile(const std::filesystem::path& arg,
                                            const std::filesystem::path& dataDir) {
    // A bare name is only ever looked up inside the sandbox folder; it cannot climb out of it.
    std::string s = arg.string();
    // "." and ".." need their own tests because each is its own filename and has no extension.
    // "always_fill" becomes sandbox/always_fill.json under dataDir, while "always_fill.json" has
    // an extension and is returned unchanged.
    bool bare =
        !s.empty() && arg.filename() == arg && !arg.has_extension() && s != "." && s != "..";
    if (bare) return dataDir / "sandbox" / (s + ".json");
    return arg;
}

}  // namespace sl
