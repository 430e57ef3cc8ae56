#include "app/replay_run.h"

#include <iostream>

#include <nlohmann/json.hpp>
#include "platform/core/engine.h"
#include "platform/core/fields.h"
#include "platform/store/preference_store.h"
#include "scenes/registry.h"

namespace sl {

namespace {
void PlayFrame(Engine& engine, const ReplayFrame& f) {
    engine.time().timeScale = f.timeScale;
    engine.Frame(f.dt);
}
int FinishPlace() {
    FieldLookup f = ReadField("UiManager.finishPosition");
    return f.found ? FieldValueToJson(f.value).get<int>() : 0;
}
}  // namespace

std::string CheckReplayEnd(Engine& engine, const ReplayPlayback& p) {
    const std::string no = "the replay no longer matches this build: ";
    if (p.diverged) return p.message;
    if (p.step != p.replay.stepCount)
        return no + "the race took " + std::to_string(p.step) + " of its " +
               std::to_string(p.replay.stepCount) + " recorded steps";
    if (PhysicsHash(engine) != p.replay.finalHash) return no + "the final physics state differs";
    if (const int place = FinishPlace(); place != p.replay.finishPlace)
        return no + "the car finished " + std::to_string(place) + ", recorded " +
               std::to_string(p.replay.finishPlace);
    return {};
}

int RunReplayHeadless(Engine& engine, ReplayPlayback& p) {
    for (const ReplayFrame& f : p.replay.frames) {
        if (p.diverged) break;
        PlayFrame(engine, f);
    }
    if (std::string why = CheckReplayEnd(engine, p); !why.empty()) {
        std::cerr << "streetline: " << why << "\n";
        return 3;
    }
    char hex[17];
    std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(PhysicsHash(engine)));
    std::cout << "replay played back: " << p.step << " steps, finishing place " << FinishPlace()
              << ", physics state " << hex << "\n";
    return 0;
}

ReplaySimulation::ReplaySimulation(std::filesystem::path dataDir, Replay replay)
    : dataDir_(std::move(dataDir)), replay_(std::move(replay)) {}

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
    frame = std::min(frame, replay_.frames.size());
    if (!engine_ || frame < frame_)
        if (!Rebuild(error)) return false;
    while (frame_ < frame && !playback_->diverged) PlayFrame(*engine_, replay_.frames[frame_++]);
    if (playback_->diverged) {
        error = playback_->message;
        return false;
    }
    return true;
}

}  // namespace sl
