#pragma once
// The replays in the save's replays/ folder as the replays screen lists them: every file read
// and checked, one that cannot be read listed as unreadable (never skipped, never a crash), and
// deleting one by its plain file name.
#include <filesystem>
#include <string>
#include <vector>

#include "replay/replay_file.h"

namespace sl {

struct ReplayEntry {
    std::string fileName;
    bool readable = false;
    std::string error;  // why it cannot be read, or why this build cannot play it back
    bool playable = false;
    bool best = false;  // the kept best run of its course and car class
    std::string course, car, carClass;
    double seconds = 0;  // the race time; 0 when the run did not finish
    int place = 0;
    // A challenge run: its kind and number ("TimeTrial", "0"), level and how it ended.
    std::string challenge, challengeNumber;
    int level = 0;
    std::string result;  // "won", "lost", "not finished"
    std::string date;    // "2026-12-25 14:03" (UTC), when the file was written
    // One line for the list: course (a challenge's kind, number and level), car, time, place
    // (a challenge's result) and date, or what is wrong.
    std::string Line() const;
};

// Newest first. `dataDir` is the content, for whether this build can play each one back.
std::vector<ReplayEntry> ListReplays(const std::filesystem::path& replaysDir,
                                     const std::filesystem::path& dataDir);

// Removes replays/NAME; only a plain name of a replay file is taken.
bool DeleteReplay(const std::filesystem::path& replaysDir, const std::string& fileName,
                  std::string& error);

}  // namespace sl
