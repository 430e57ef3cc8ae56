/*
 * Plays a recorded race on an engine frame by frame and compares the outcome with the recording.
 * RunReplayHeadless does this once on an engine it is given, while ReplaySimulation owns its
 * engine and playback and replaces both when it has to go back. Both stop at the first divergence.
 */
#include "app/replay_run.h"

#include <iostream>

#include <nlohmann/json.hpp>
#include "platform/core/engine.h"
#include "platform/core/fields.h"
#include "platform/store/preference_store.h"
#include "scenes/registry.h"

namespace sl {

namespace {
void PlayFrame(Engine& engine, ReplayPlayback& p) {
    engine.Frame(PrepareReplayFrame(engine, p));
}
}  // namespace

// The first difference found gives the message. A divergence noticed during play comes first,
// since it lies closer to the cause than the end state does.
std::string CheckReplayEnd(Engine& engine, const ReplayPlayback& p) {
    const std::string no = "the replay no longer matches this build: ";
    if (p.diverged) return p.message;
    if (p.step != p.replay.stepCount)
        return no + "the race took " + std::to_string(p.step) + " of its " +
               std::to_string(p.replay.stepCount) + " recorded steps";
    if (PhysicsHash(engine) != p.replay.finalHash) return no + "the final physics state differs";
    if (std::string why = ReplayResultMismatch(engine, p.replay); !why.empty()) return no + why;
    return {};
}

int RunReplayHeadless(Engine& engine, ReplayPlayback& p) {
    while (p.frame < p.replay.frames.size() && !p.diverged) PlayFrame(engine, p);
    const std::string why = CheckReplayEnd(engine, p);
    EndReplayPlayback(engine, p);
    if (!why.empty()) {
        std::cerr << "streetline: " << why << "\n";
        return 3;
    }
    // Sixteen hex digits for 64 bits and the closing zero.
    char hex[17];
    std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(PhysicsHash(engine)));
    std::cout << "replay played back: " << p.step << " steps, ";
    if (p.replay.freeRoam())
        std::cout << (p.replay.course.empty() ? std::string("free roam") : p.replay.course) << " "
                  << (p.replay.challenge.result == ReplayChallenge::Result::won    ? "won"
                      : p.replay.challenge.result == ReplayChallenge::Result::lost ? "lost"
                                                                                   : "unfinished");
    else
        std::cout << "finishing place " << RaceFinishPlace(engine);
    std::cout << ", physics state " << hex << "\n";
    return 0;
}

ReplaySimulation::ReplaySimulation(std::filesystem::path dataDir, Replay replay)
    : dataDir_(std::move(dataDir)), replay_(std::move(replay)) {}

// Defined here because unique_ptr needs the complete Engine type to delete it, and the header only
// declares it.
ReplaySimulation::~ReplaySimulation() = default;

bool ReplaySimulation::Rebuild(std::string& error) {
    // One engine at a time: the old one goes before the new one registers its systems.
    engine_.reset();
    EngineOptions eo;
    eo.dataDir = dataDir_;
    eo.seed = replay_.seed;
    engine_ = std::make_unique<Engine>(eo);
    engine_->SetPrefs(PreferenceStore::InMemory());
    InstallGame(*engine_, {});
    playback_ = std::make_shared<ReplayPlayback>();
    // Playback works on a copy, so replay_ stays as recorded for the next rebuild.
    playback_->replay = replay_;
    ArmReplayPlayback(playback_);
    frame_ = 0;
    if (!engine_->scenes().LoadSceneNow(replay_.scene)) {
        ArmReplayPlayback(nullptr);
        error = "no scene named '" + replay_.scene + "'";
        return false;
    }
    return true;
}

bool ReplaySimulation::SeekTo(size_t frame, std::string& error) {
    // A target past the end means the end. From frame 300, seeking to 450 plays 150 more frames,
    // while seeking to 120 rebuilds the race and plays 120.
    frame = std::min(frame, replay_.frames.size());
    if (!engine_ || frame < frame_)
        if (!Rebuild(error)) return false;
    while (frame_ < frame && !playback_->diverged) {
        PlayFrame(*engine_, *playback_);
        ++frame_;
    }
    if (playback_->diverged) {
        error = playback_->message;
        return false;
    }
    return true;
}

}  // namespace sl
