#pragma once
// The scenario runner: a JSON-lines script that drives a headless run (docs/scenarios.md).
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/automation.h"

namespace sl {

class Engine;

class ScenarioRunner {
  public:
    enum class Status { Running, Passed, Failed, Malformed };

    // Reads and checks every line up front; a malformed line is reported before anything runs.
    bool Load(const std::filesystem::path& file);
    // The same for a script already read; `file` names it in messages.
    bool LoadText(std::string_view text, const std::filesystem::path& file);
    // Runs lines until one needs time to pass; call once before each frame.
    Status Step(Engine& engine);
    Status status() const { return status_; }
    const std::string& message() const { return message_; }
    int ExitCode() const;
    // The game ended on its own (a quit) while the script still had lines: the run fails,
    // naming the line it was at, instead of passing by omission.
    void GameEnded(const std::string& how);

  private:
    struct Line {
        int number;
        nlohmann::json op;
    };
    AutomationResult Run(Engine& engine, const Line& line, bool& needsTime);
    void Finish(Status s, const Line* line, const std::string& msg);

    std::filesystem::path file_;
    std::vector<Line> lines_;
    size_t next_ = 0;
    Status status_ = Status::Running;
    std::string message_;
    // the line now waiting for time to pass
    bool waiting_ = false;
    int64_t framesLeft_ = 0;
    double waitUntil_ = 0;
    double waitStart_ = 0;
};

// Everything a scenario or bug report wants to see: the active scene, every preference entry,
// the registered field roots (TheManager) and the modules' sections (UI texts).
nlohmann::json DumpState(Engine& engine);

}  // namespace sl
