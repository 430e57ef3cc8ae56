/*
 * Sends each line to stderr, to an optional file and to the registered sinks, in that order. All
 * of them hang off one shared state, and one mutex guards writing as well as changes to the
 * set-up, so lines from several threads do not mix.
 */
#include "platform/core/log.h"

#include <cstdio>
#include <fstream>
#include <map>
#include <mutex>

namespace sl {
namespace {

struct LogState {
    std::mutex mutex;
    std::ofstream file;
    bool quiet = false;
    int nextSink = 1;
    std::map<int, std::function<void(LogLevel, std::string_view)>> sinks;
};

LogState& State() {
    // Built on first use, so logging also works from static initialisers in other source files.
    static LogState s;
    return s;
}

void Write(LogLevel level, std::string_view text) {
    LogState& s = State();
    std::lock_guard lock(s.mutex);
    const char* prefix = level == LogLevel::Error ? "error: " : "";
    // The length is passed along because a string_view need not end in a null character.
    if (!s.quiet) std::fprintf(stderr, "%s%.*s\n", prefix, int(text.size()), text.data());
    if (s.file.is_open()) {
        s.file << prefix << text << '\n';
        // Flushed after every line, so the line has left the stream's buffer if the program ends
        // abruptly.
        s.file.flush();
    }
    // Sinks run with the mutex held, and std::mutex is not recursive: a sink must not log, nor add
    // or remove sinks.
    for (auto& [id, sink] : s.sinks) sink(level, text);
}

}  // namespace

namespace Log {
void Info(std::string_view text) {
    Write(LogLevel::Info, text);
}
void Error(std::string_view text) {
    Write(LogLevel::Error, text);
}

void SetFile(const std::filesystem::path& file) {
    LogState& s = State();
    std::lock_guard lock(s.mutex);
    if (s.file.is_open()) s.file.close();
    if (file.empty()) return;
    std::error_code ec;
    // An error here is not reported. If the file then fails to open, Write finds it closed and
    // skips it.
    std::filesystem::create_directories(file.parent_path(), ec);
    s.file.open(file, std::ios::app);
}

void SetQuiet(bool quiet) {
    std::lock_guard lock(State().mutex);
    State().quiet = quiet;
}

int AddSink(std::function<void(LogLevel, std::string_view)> sink) {
    LogState& s = State();
    std::lock_guard lock(s.mutex);
    int id = s.nextSink++;
    s.sinks[id] = std::move(sink);
    return id;
}

void RemoveSink(int id) {
    std::lock_guard lock(State().mutex);
    State().sinks.erase(id);
}
}  // namespace Log

LogCapture::LogCapture() {
    // The sink holds `this`, so the destructor must remove it before the object goes away.
    id_ = Log::AddSink([this](LogLevel level, std::string_view text) {
        lines_.push_back((level == LogLevel::Error ? "error: " : "") + std::string(text));
    });
}

LogCapture::~LogCapture() {
    Log::RemoveSink(id_);
}

bool LogCapture::Contains(std::string_view fragment) const {
    for (const auto& l : lines_)
        if (l.find(fragment) != std::string::npos) return true;
    return false;
}

}  // namespace sl
