/*
 * Keeps one replay per course and car class on disk, replaces it when a faster run is offered, and
 * turns times into text. Offer takes the key from the run itself, reads the kept run through Best
 * and writes when the new time is lower. KeepFinishedRun wraps Offer with a verdict text and log
 * lines, and can add a dated copy through SaveReplayAs. Nothing is cached between calls, so the
 * file on disk decides.
 */
#include "replay/best_runs.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <system_error>

#include "platform/core/log.h"

namespace sl {

namespace {

// Lower-cases letters and digits and folds each stretch of other characters into one dash, with
// none at either end: "Drift 12, level 3" gives "drift-12-level-3".
std::string Slug(const std::string& s) {
    std::string out;
    for (char c : s) {
        const unsigned char u = static_cast<unsigned char>(c);
        if (std::isalnum(u))
            out += char(std::tolower(u));
        else if (!out.empty() && out.back() != '-')
            out += '-';
        if (out.size() >= 24) break;
    }
    while (!out.empty() && out.back() == '-') out.pop_back();
    // A name without a letter or digit still gets a part here; the hash tells such names apart.
    return out.empty() ? "x" : out;
}

}  // namespace

// Hashes both names in full, because the slugs are cut at 24 characters and lose case and
// punctuation. The byte after each name keeps "ab" + "c" from hashing the same bytes as "a" +
// "bc".
std::string BestRunFileName(const RunKey& key) {
    uint32_t h = 2166136261u;
    for (const std::string* part : {&key.course, &key.carClass}) {
        for (char c : *part) h = (h ^ uint8_t(c)) * 16777619u;
        h = (h ^ 0xff) * 16777619u;  // a separator no name holds
    }
    char hash[9];
    std::snprintf(hash, sizeof hash, "%08x", h);
    return "best-" + Slug(key.course) + "-" + Slug(key.carClass) + "-" + hash + ".slreplay";
}

std::optional<Replay> BestRuns::Best(const RunKey& key, std::string* error) const {
    const std::filesystem::path path = PathFor(key);
    std::error_code ec;
    if (!std::filesystem::exists(path, ec)) return std::nullopt;
    Replay r;
    std::string why;
    if (!ReadReplayFile(path.string(), r, why)) {
        if (error) *error = why;
        return std::nullopt;
    }
    // The names inside the file decide, since its file name carries just shortened text and a
    // 32-bit hash.
    if (r.course != key.course || r.carClass != key.carClass || !r.finished()) {
        if (error) *error = path.string() + " holds another run than the best of " + key.course;
        return std::nullopt;
    }
    return r;
}

BestRuns::Verdict BestRuns::Offer(const Replay& run, std::string& error) {
    if (!run.finished()) return Verdict::NotFinished;
    const RunKey key{run.course, run.carClass};
    const std::filesystem::path path = PathFor(key);
    std::error_code ec;
    std::string why;
    // Equal times keep the older run: 61.20 against a kept 61.20 is Slower.
    if (std::optional<Replay> kept = Best(key, &why)) {
        if (kept->RaceSeconds() <= run.RaceSeconds()) return Verdict::Slower;
    } else if (std::filesystem::exists(path, ec)) {
        // Never overwrite what we cannot read: the player may want it back.
        std::filesystem::rename(path, path.string() + ".unreadable", ec);
        // Writing on after a failed move would replace the file, so the offer ends here.
        if (ec) {
            error = "cannot move the unreadable " + path.string() + " aside: " + ec.message();
            return Verdict::Failed;
        }
    }
    std::filesystem::create_directories(dir_, ec);
    if (!WriteReplayFile(path.string(), run, error)) return Verdict::Failed;
    return Verdict::NewBest;
}

std::string FormatRunTime(double seconds) {
    // Rounds before splitting, so 59.996 becomes 6000 hundredths and prints "1:00.00", not
    // "60.00".
    const long long hundredths = std::llround(std::max(0.0, seconds) * 100);
    const long long minutes = hundredths / 6000;
    char out[48];
    if (minutes > 0)
        std::snprintf(out, sizeof out, "%lld:%02lld.%02lld", minutes, (hundredths / 100) % 60,
                      hundredths % 100);
    else
        std::snprintf(out, sizeof out, "%lld.%02lld", hundredths / 100, hundredths % 100);
    return out;
}

std::string FormatGap(double seconds) {
    const long long hundredths = std::llround(std::fabs(seconds) * 100);
    char out[48];
    // The sign is chosen after rounding: -0.004 has 0 hundredths and prints "+0.00".
    std::snprintf(out, sizeof out, "%c%lld.%02lld", seconds < 0 && hundredths > 0 ? '-' : '+',
                  hundredths / 100, hundredths % 100);
    return out;
}

bool SaveReplayAs(const std::filesystem::path& dir, const std::string& name, const Replay& run) {
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    std::string error;
    if (!WriteReplayFile((dir / name).string(), run, error)) {
        Log::Error("replay not saved: " + error);
        return false;
    }
    Log::Info("replay saved: " + (dir / name).string());
    return true;
}

KeptRun KeepFinishedRun(const std::filesystem::path& replaysDir, const Replay& run, bool keepEvery,
                        const char* prefix) {
    BestRuns best(replaysDir);
    std::string error;
    KeptRun kept{best.Offer(run, error), ""};
    switch (kept.verdict) {
        case BestRuns::Verdict::NewBest:
            kept.text = "new best";
            Log::Info("replay saved: " + best.PathFor({run.course, run.carClass}).string() +
                      " (the best on " + run.course + ", " + FormatRunTime(run.RaceSeconds()) +
                      ")");
            break;
        case BestRuns::Verdict::Slower:
            kept.text = "slower";
            Log::Info("replay not kept: slower than the best on " + run.course);
            break;
        case BestRuns::Verdict::NotFinished:
            kept.text = "not finished";
            break;
        case BestRuns::Verdict::Failed:
            kept.text = "failed";
            Log::Error("replay not saved: " + error);
            break;
    }
    // The dated copy is written whatever the verdict, and its own failure does not change the
    // result.
    if (keepEvery) {
        char name[96];
        const std::time_t now = std::time(nullptr);
        std::tm tm{};
        gmtime_r(&now, &tm);
        // The prefix becomes part of the strftime pattern, so it must hold no percent sign, and at
        // most 70 bytes of it fit in name beside the 25 of the date and ending.
        const std::string pattern = std::string(prefix) + "-%Y%m%d-%H%M%S.slreplay";
        std::strftime(name, sizeof name, pattern.c_str(), &tm);
        SaveReplayAs(replaysDir, name, run);
    }
    return kept;
}

}  // namespace sl
