#pragma once
// The best run on a course with a class of car, kept as a replay in the save's replays/ folder:
// what a ghost is raced against. Any timed run offers itself when it finishes; only a faster one
// replaces the kept run. The key is plain text (a course id and a car class), so any mode with a
// course can keep its best runs here.
#include <filesystem>
#include <optional>
#include <string>

#include "replay/replay_file.h"

namespace sl {

struct RunKey {
    std::string course;
    std::string carClass;
    bool operator==(const RunKey&) const = default;
};

// The file name a key's best run is kept under: readable parts of both names and a hash of the
// whole key, so two keys never share a file and no name can reach outside the folder.
std::string BestRunFileName(const RunKey& key);

class BestRuns {
  public:
    explicit BestRuns(std::filesystem::path replaysDir) : dir_(std::move(replaysDir)) {}

    std::filesystem::path PathFor(const RunKey& key) const { return dir_ / BestRunFileName(key); }

    // The kept run for `key`; none when there is none, or when the file cannot be read or holds
    // another key's run (then `error` says why).
    std::optional<Replay> Best(const RunKey& key, std::string* error = nullptr) const;

    enum class Verdict {
        NewBest,      // kept: there was none, or it was slower
        Slower,       // not kept: the kept run is as fast or faster
        NotFinished,  // not kept: a run that did not finish has no time
        Failed,       // faster, but could not be written (`error` says why)
    };
    // Keeps `run` under its own course and car class when it is faster than the kept run. The
    // file is replaced whole (through a temporary file); a kept file that cannot be read is
    // moved aside to NAME.unreadable rather than overwritten.
    Verdict Offer(const Replay& run, std::string& error);

    const std::filesystem::path& dir() const { return dir_; }

  private:
    std::filesystem::path dir_;
};

// What became of a finished run offered to the kept bests.
struct KeptRun {
    BestRuns::Verdict verdict;
    std::string text;  // "new best", "slower", "not finished", "failed"
};
// Offers a finished run to the best runs kept in `replaysDir`, logging what became of it; with
// `keepEvery` (the player's KeepEveryReplay preference) the run is also written beside them
// under a dated name, "PREFIX-YYYYmmdd-HHMMSS.slreplay".
KeptRun KeepFinishedRun(const std::filesystem::path& replaysDir, const Replay& run, bool keepEvery,
                        const char* prefix);
// Writes `run` as `dir`/`name` (the folder made when missing), logging where or why not.
bool SaveReplayAs(const std::filesystem::path& dir, const std::string& name, const Replay& run);

// A time as the HUD shows it: "1:23.45" (minutes only from one minute on: "9.87").
std::string FormatRunTime(double seconds);
// The gap to the ghost at a checkpoint, in seconds: "+0.42" behind it, "-1.05" ahead of it,
// "+0.00" level; hundredths, rounded half away from zero.
std::string FormatGap(double seconds);

}  // namespace sl
