/*
 * Turns the challenge JSON files into immutable StarterSpec records and finds them again by type,
 * number and level. LoadChallengeContent lists and sorts the files and passes them one by one to
 * ReadChallengeFile, which adds to a shared ChallengeContent. Reading is strict: unknown keys, bad
 * ranges and repeated numbers fail through the JsonReader, so the message can point at the field.
 * The family registry must be filled before loading, because it supplies the accepted type names,
 * the extra keys and the last check on a level.
 */
#include "challenges/challenge_content.h"

#include <algorithm>
#include <filesystem>
#include <set>

#include "challenges/challenge_family.h"
#include "platform/core/engine.h"
#include "platform/core/resources.h"
#include "platform/json/json.h"

namespace sl {

namespace {

std::string Lower(std::string_view s) {
    std::string out(s);
    // The cast to unsigned char matters: tolower is undefined for negative values, which a plain
    // char can hold for bytes above 127.
    std::transform(out.begin(), out.end(), out.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    return out;
}

// Fails naming the first member that is neither common nor the family's own.
void AllowKeys(const JsonReader& r, std::initializer_list<std::string_view> common,
               const std::vector<std::string>& own) {
    for (const std::string& k : r.Keys()) {
        if (std::find(common.begin(), common.end(), k) != common.end()) continue;
        if (std::find(own.begin(), own.end(), k) != own.end()) continue;
        // Failing on the member rather than on its parent makes the error point at the misspelt
        // key itself.
        r.Member(k).Fail("unknown field \"" + k + "\"");
    }
}

// Copies just the keys that are present, so a reader of the result must expect gaps. With none
// present the result is an empty object, not null.
nlohmann::json Pick(const JsonReader& r, const std::vector<std::string>& keys) {
    nlohmann::json out = nlohmann::json::object();
    for (const std::string& k : keys)
        if (r.Has(k)) out[k] = r.Member(k).value();
    return out;
}

Pose ReadPose(const JsonReader& r) {
    r.AllowOnly({"position", "yaw"});
    Pose p;
    p.position = r.Require<Vec3>("position");
    p.yaw = r.OptionalRange<float>("yaw", 0, -360, 360);
    return p;
}

CourseSpec ReadCourse(const JsonReader& r, const ChallengeFamily& family) {
    // The family's own keys are merely let through here; their values are copied unread into extra
    // at the end and are left to CheckStarter. The three lists may be missing and then stay empty.
    AllowKeys(r, {"start", "checkpoints", "pieces", "fallZones"}, family.ExtraCourseKeys());
    CourseSpec c;
    c.start = ReadPose(r.Child("start"));
    if (r.Has("checkpoints"))
        for (const JsonReader& e : r.Array("checkpoints").Elements())
            c.checkpoints.push_back(e.As<Vec3>());
    if (r.Has("pieces"))
        for (const JsonReader& e : r.Array("pieces").Elements()) {
            e.AllowOnly({"kind", "position", "size", "yaw", "pitch"});
            CoursePiece p;
            p.kind = e.Require<std::string>("kind");
            if (p.kind != "ramp" && p.kind != "platform" && p.kind != "wall" && p.kind != "block")
                e.Member("kind").Fail("expected \"ramp\", \"platform\", \"wall\" or \"block\"");
            p.position = e.Require<Vec3>("position");
            p.size = e.Require<Vec3>("size");
            // Written as a negated "all above 0" so that a NaN size fails too; testing for "<= 0"
            // would let it through.
            if (!(p.size.x > 0 && p.size.y > 0 && p.size.z > 0))
                e.Member("size").Fail("every size must be above 0");
            p.yaw = e.OptionalRange<float>("yaw", 0, -360, 360);
            p.pitch = e.OptionalRange<float>("pitch", 0, -45, 45);
            c.pieces.push_back(p);
        }
    if (r.Has("fallZones"))
        for (const JsonReader& e : r.Array("fallZones").Elements()) {
            e.AllowOnly({"position", "size"});
            CourseVolume v;
            v.position = e.Require<Vec3>("position");
            v.size = e.Require<Vec3>("size");
            if (!(v.size.x > 0 && v.size.y > 0 && v.size.z > 0))
                e.Member("size").Fail("every size must be above 0");
            c.fallZones.push_back(v);
        }
    c.extra = Pick(r, family.ExtraCourseKeys());
    return c;
}

}  // namespace

// The type is matched in any case because the map is keyed in lower case, but the number is
// compared as text: "0" and "00" are different starters. A level below 0 or past the last one
// gives null.
std::shared_ptr<const StarterSpec> ChallengeContent::Find(std::string_view type,
                                                          std::string_view no,
                                                          int32_t level) const {
    auto t = starters.find(Lower(type));
    if (t == starters.end()) return nullptr;
    auto n = t->second.find(std::string(no));
    if (n == t->second.end() || level < 0 || size_t(level) >= n->second.size()) return nullptr;
    return n->second[size_t(level)];
}

// Counts level entries, not starters: one starter with four levels adds 4.
size_t ChallengeContent::Count() const {
    size_t n = 0;
    for (const auto& [type, numbers] : starters)
        for (const auto& [no, levels] : numbers) n += levels.size();
    return n;
}

void ReadChallengeFile(const JsonReader& root, ChallengeContent& into) {
    root.AllowOnly({"type", "starters"});
    JsonReader typeField = root.Member("type");
    const std::string written = typeField.As<std::string>();
    const FamilyRegistry& reg = FamilyRegistry::Get();
    // Two spellings are kept: a file that says "timetrial" gets specs whose type is the registered
    // "TimeTrial", while the map key is the lower-case form that Find looks up.
    const std::string type = reg.Canonical(written);
    if (type.empty()) {
        std::string known;
        for (const std::string& t : reg.Types()) known += (known.empty() ? "" : ", ") + t;
        typeField.Fail("no challenge family \"" + written + "\" (known: " + known + ")");
    }
    const ChallengeFamily& family = *reg.Definition(type);
    // Takes up the existing map when an earlier file had the same type, so the check for repeated
    // numbers below also works across files.
    auto& numbers = into.starters[Lower(type)];
    std::vector<std::string> levelKeys = family.ExtraLevelKeys();
    for (const JsonReader& s : root.Array("starters").Elements()) {
        s.AllowOnly({"no", "name", "position", "yaw", "levels"});
        JsonReader noField = s.Member("no");
        const std::string no = noField.As<std::string>();
        // The empty test is needed on its own, since all_of is true for an empty string.
        if (no.empty() ||
            !std::all_of(no.begin(), no.end(), [](char c) { return c >= '0' && c <= '9'; }))
            noField.Fail("expected a number written as a string, such as \"0\"");
        if (numbers.count(no)) noField.Fail("starter \"" + no + "\" is given twice");
        const std::string name = s.Require<std::string>("name");
        Pose place;
        place.position = s.Require<Vec3>("position");
        place.yaw = s.OptionalRange<float>("yaw", 0, -360, 360);
        JsonReader levels = s.Array("levels");
        if (levels.Size() == 0) levels.Fail("a starter needs at least one level");
        std::vector<std::shared_ptr<const StarterSpec>> out;
        for (size_t i = 0; i < levels.Size(); ++i) {
            JsonReader l = levels.Index(i);
            AllowKeys(l,
                      {"name", "position", "yaw", "winCash", "loseCash", "cupReward", "cashReward",
                       "time", "requiredPointsToComplete", "lap", "freeMode", "driftCheckpointMode",
                       "course"},
                      levelKeys);
            auto starterSpec = std::make_shared<StarterSpec>();
            starterSpec->source = l.Where();
            starterSpec->type = type;
            starterSpec->no = no;
            starterSpec->level = int32_t(i);
            // Name, position and yaw fall back to the starter's values, so a level states them
            // just where it differs.
            starterSpec->name = l.Optional<std::string>("name", name);
            starterSpec->place.position = l.Optional<Vec3>("position", place.position);
            starterSpec->place.yaw = l.OptionalRange<float>("yaw", place.yaw, -360, 360);
            starterSpec->winCash = l.RequireRange<int32_t>("winCash", 0, 10000000);
            starterSpec->loseCash = l.OptionalRange<int32_t>("loseCash", 0, 0, 10000000);
            starterSpec->cupReward = l.OptionalRange<int32_t>("cupReward", 0, 0, 100000);
            // winCash has to be read before this line because it is the default here: a level with
            // winCash 600 and no cashReward gets a cashReward of 600.
            starterSpec->cashReward =
                l.OptionalRange<int32_t>("cashReward", starterSpec->winCash, 0, 10000000);
            starterSpec->time = l.OptionalRange<float>("time", 0, 0, 3600);
            starterSpec->requiredPointsToComplete =
                l.OptionalRange<int32_t>("requiredPointsToComplete", 0, 0, 100000000);
            starterSpec->lap = l.OptionalRange<int32_t>("lap", 0, 0, 20);
            starterSpec->freeMode = l.Optional<bool>("freeMode", false);
            starterSpec->driftCheckpointMode = l.Optional<bool>("driftCheckpointMode", false);
            if (l.Has("course")) starterSpec->course = ReadCourse(l.Child("course"), family);
            starterSpec->extra = Pick(l, levelKeys);
            // Runs last, when the common values, the course and extra are all filled in, so the
            // family can check them against each other. After this the spec is held as const and
            // shared.
            family.CheckStarter(l, *starterSpec);
            out.push_back(std::move(starterSpec));
        }
        // Stored once all levels of this starter have passed. A failure in a later starter still
        // leaves the earlier ones in the target.
        numbers[no] = std::move(out);
    }
}

std::shared_ptr<const ChallengeContent> LoadChallengeContent(Engine& engine) {
    namespace fs = std::filesystem;
    auto content = std::make_shared<ChallengeContent>();
    const fs::path dir = engine.resources().dataDir() / "challenges";
    std::error_code ec;
    // A missing folder is not an error: the caller gets an empty content object, not null.
    if (!fs::is_directory(dir, ec)) return content;  // no challenges in this content
    std::vector<fs::path> files;
    for (const fs::directory_entry& e : fs::directory_iterator(dir, ec))
        if (e.is_regular_file() && Lower(e.path().extension().string()) == ".json")
            files.push_back(e.path());
    // If the folder cannot be opened, the iterator starts at its end, the loop adds nothing and ec
    // carries the reason to this line.
    if (ec) throw JsonError(dir.string() + ": cannot be listed: " + ec.message());
    // Directory order is unspecified. Sorting makes the load order repeatable, and with it which
    // of two clashing files gets the blame.
    std::sort(files.begin(), files.end());
    for (const fs::path& f : files) {
        JsonReader root = JsonReader::FromFile(f);
        ReadChallengeFile(root, *content);
    }
    return content;
}

std::string StarterPath(int32_t level, std::string_view type, std::string_view no) {
    return "Events/EventStarters/" + std::to_string(level) + "/" + std::string(type) + "/" +
           std::string(no);
}

}  // namespace sl
