#pragma once
// Playing replays back. The race is re-simulated from its recorded start (hundreds of times
// faster than real time), so seeking anywhere, backwards too, is rebuilding the race and running
// its recorded frames up to that point.
#include <filesystem>
#include <memory>
#include <string>

#include "replay/race_replay.h"

namespace sl {

class Engine;

// After the last recorded frame: empty when the run ended as recorded (steps, physics state,
// finishing place), else the message that refuses it.
std::string CheckReplayEnd(Engine& engine, const ReplayPlayback& playback);

// Plays an armed replay's frames on the engine (its race already loaded): 0 when the run matched
// to the end, 3 when it did not (the message on stderr says where).
int RunReplayHeadless(Engine& engine, ReplayPlayback& playback);

// A replay re-simulated on an engine of its own, with no save (an in-memory store).
class ReplaySimulation {
  public:
    ReplaySimulation(std::filesystem::path dataDir, Replay replay);
    ~ReplaySimulation();
    // Runs to just after frame `frame` (0: the race as built, frameCount(): the end), building the
    // race again from its start when `frame` lies behind. False with `error` when the run no longer
    // matches its marks.
    bool SeekTo(size_t frame, std::string& error);
    size_t frame() const { return frame_; }
    size_t frameCount() const { return replay_.frames.size(); }
    Engine& engine() { return *engine_; }
    const ReplayPlayback& playback() const { return *playback_; }

  private:
    bool Rebuild(std::string& error);
    std::filesystem::path dataDir_;
    Replay replay_;
    std::unique_ptr<Engine> engine_;
    std::shared_ptr<ReplayPlayback> playback_;
    size_t frame_ = 0;
};

}  // namespace sl
