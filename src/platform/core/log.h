#pragma once
// Plain log lines: information and errors, nothing in between. Lines go to stderr and, once a
// save folder is known, to streetline.log inside it. Tests can capture lines with a sink.
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace sl {

enum class LogLevel { Info, Error };

namespace Log {
void Info(std::string_view text);
void Error(std::string_view text);
// Append every line to this file as well (created if missing). Empty path closes it.
void SetFile(const std::filesystem::path& file);
// Silence stderr (benchmarks, noisy tests). The file and sinks still receive lines.
void SetQuiet(bool quiet);
// A sink sees every line; returns an id for RemoveSink.
int AddSink(std::function<void(LogLevel, std::string_view)> sink);
void RemoveSink(int id);
}  // namespace Log

// Keeps the log lines written while it lives; for tests.
class LogCapture {
  public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;
    const std::vector<std::string>& Lines() const { return lines_; }
    bool Contains(std::string_view fragment) const;

  private:
    int id_;
    std::vector<std::string> lines_;
};

}  // namespace sl
