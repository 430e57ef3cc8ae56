/*
 * Turns the replay files of a folder into entries for a list, and deletes one by its name.
 * ListReplays gathers paths and write times, sorts them, then decodes each file in full and
 * compares its version and content hash with this build's. The flags and the error text it sets
 * decide which wording Line() picks. Nothing is kept between calls, so a list made before a
 * DeleteReplay still holds the deleted entry.
 */
#include "replay/replay_list.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <ctime>

#include "replay/race_replay.h"

namespace sl {

namespace {

// A bare ".slreplay" is refused too: a leading dot starts a file name, not an extension, so its
// extension is empty.
bool PlainReplayName(const std::string& name) {
    return !name.empty() && name.find('/') == std::string::npos && name != "." && name != ".." &&
           std::filesystem::path(name).extension() == ".slreplay";
}

std::string Ordinal(int place) {
    static const char* kSuffix[] = {"th", "st", "nd", "rd"};
    const int last = place % 10;
    // 11 to 13 take "th" although they end in 1 to 3: 12 gives "12th", 22 gives "22nd". The last
    // digit indexes kSuffix only up to 3, and `place` must not be negative.
    const bool teen = place % 100 >= 11 && place % 100 <= 13;
    return std::to_string(place) + (teen || last > 3 ? "th" : kSuffix[last]);
}

// "TimeTrial" as the player reads it: "Time trial".
std::string KindName(const std::string& kind) {
    std::string out;
    for (char c : kind) {
        if (std::isupper(static_cast<unsigned char>(c)) && !out.empty()) {
            out += ' ';
            out += char(std::tolower(static_cast<unsigned char>(c)));
        } else {
            out += c;
        }
    }
    return out;
}

}  // namespace

std::string ReplayEntry::Line() const {
    // Comes first because an unreadable entry has only its name, date and error filled in.
    if (!readable) return fileName + "   unreadable: " + error;
    if (!challenge.empty()) {
        std::string line = KindName(challenge) + " " + challengeNumber + ", level " +
                           std::to_string(level) + "   " + car;
        if (!carClass.empty() && carClass != car) line += " (" + carClass + ")";
        line += "   " + (seconds > 0 ? FormatRunTime(seconds) : std::string("no time")) + "   " +
                result + "   " + date;
        if (best) line += "   BEST";
        if (!playable) line += "   (" + error + ")";
        return line;
    }
    std::string line = (course.empty() ? std::string("Lap race") : course) + "   " + car;
    if (!carClass.empty() && carClass != car) line += " (" + carClass + ")";
    // Replays older than the race times have a place but no time.
    line += "   " + (seconds > 0 ? FormatRunTime(seconds)
                     : place > 0 ? std::string("no time recorded")
                                 : std::string("did not finish"));
    if (place > 0) line += "   " + Ordinal(place);
    line += "   " + date;
    if (best) line += "   BEST";
    if (!playable) line += "   (" + error + ")";
    return line;
}

std::vector<ReplayEntry> ListReplays(const std::filesystem::path& replaysDir,
                                     const std::filesystem::path& dataDir) {
    struct Found {
        std::filesystem::path path;
        std::filesystem::file_time_type written;
    };
    std::vector<Found> files;
    std::error_code ec;
    // The error-code overloads do not throw: a missing folder gives an empty list. increment()
    // sets `ec` afresh, so a failed query on one file does not end the loop.
    for (auto it = std::filesystem::directory_iterator(replaysDir, ec);
         !ec && it != std::filesystem::directory_iterator(); it.increment(ec)) {
        if (!it->is_regular_file(ec) || it->path().extension() != ".slreplay") continue;
        files.push_back({it->path(), it->last_write_time(ec)});
    }
    std::sort(files.begin(), files.end(), [](const Found& a, const Found& b) {
        // Equal write times fall back to the path, which keeps the order the same from one listing
        // to the next.
        return a.written != b.written ? a.written > b.written : a.path < b.path;
    });
    std::vector<ReplayEntry> out;
    // Hashed once for the whole list, and not at all when there is nothing to compare it with.
    const uint64_t content = files.empty() ? 0 : ContentHash(dataDir);
    for (const Found& f : files) {
        ReplayEntry e;
        e.fileName = f.path.filename().string();
        const std::time_t t =
            std::chrono::system_clock::to_time_t(std::chrono::file_clock::to_sys(f.written));
        std::tm tm{};
        gmtime_r(&t, &tm);
        char date[32];
        std::strftime(date, sizeof date, "%Y-%m-%d %H:%M", &tm);
        e.date = date;
        Replay r;
        std::string why;
        if (!ReadReplayFile(f.path.string(), r, why)) {
            // The reader names the file first; the list shows the name already.
            const std::string prefix = f.path.string() + ": ";
            // rfind from position 0 tests only the start of the message, so a message without the
            // prefix is kept whole.
            e.error = why.rfind(prefix, 0) == 0 ? why.substr(prefix.size()) : why;
            out.push_back(std::move(e));
            continue;
        }
        e.readable = true;
        e.course = r.course;
        e.car = r.car;
        e.carClass = r.carClass;
        // Counted in physics steps: released on step 150 and finished on 4650 at 0.02 s a step
        // gives 90 seconds.
        e.seconds = r.RaceSeconds();
        e.place = r.finishPlace;
        // Lap races leave `challenge` empty, which is how Line() tells the two kinds apart.
        if (r.freeRoam()) {
            e.challenge = r.challenge.kind;
            e.challengeNumber = r.challenge.number;
            e.level = r.challenge.level;
            e.result = r.challenge.result == ReplayChallenge::Result::won    ? "won"
                       : r.challenge.result == ReplayChallenge::Result::lost ? "lost"
                                                                             : "not finished";
        }
        // Decided by the file's name alone, with no times compared: a renamed best run loses its
        // mark.
        e.best = e.fileName == BestRunFileName({r.course, r.carClass});
        // The gist; playing it says it in full.
        if (r.gameVersion != SL_VERSION)
            e.error = "recorded by version " + r.gameVersion;
        else if (r.contentHash != content)
            e.error = "recorded on other content";
        // Must follow both checks, since an empty error is what means playable. When version and
        // content both differ, only the version is reported.
        e.playable = e.error.empty();
        out.push_back(std::move(e));
    }
    return out;
}

bool DeleteReplay(const std::filesystem::path& replaysDir, const std::string& fileName,
                  std::string& error) {
    // Checked before the join, because appending an absolute path with `/` would replace the
    // folder.
    if (!PlainReplayName(fileName)) {
        error = "'" + fileName + "' is not the name of a replay file";
        return false;
    }
    std::error_code ec;
    // remove() also returns false, with `ec` clear, when the file does not exist, hence the two
    // endings of the message.
    if (!std::filesystem::remove(replaysDir / fileName, ec)) {
        error = "cannot delete " + (replaysDir / fileName).string() +
                (ec ? ": " + ec.message() : ": it is not there");
        return false;
    }
    return true;
}

}  // namespace sl
