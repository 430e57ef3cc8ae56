// The scenario op "play_replay": a replay kept by the run (under the save's replays/) played
// back in the same engine, from its recorded start to its end, and held to what was recorded:
// every hash mark, the step count, the final physics state and the finishing place.
#include <nlohmann/json.hpp>

#include "platform/core/automation.h"
#include "platform/core/engine.h"
#include "replay/race_replay.h"

namespace sl {

void RegisterReplayAutomation() {
    Automation::RegisterOp("play_replay", [](Engine& engine, const nlohmann::json& line) {
        auto file = line.find("file");
        if (file == line.end() || !file->is_string())
            return AutomationResult::Bad(
                "play_replay needs \"file\": a replay's name under replays/");
        const std::string name = file->get<std::string>();
        if (name.empty() || name.find('/') != std::string::npos || name == "." || name == "..")
            return AutomationResult::Bad("play_replay wants a plain file name, got '" + name + "'");
        auto p = std::make_shared<ReplayPlayback>();
        const std::filesystem::path path = ReplaySaveDir() / "replays" / name;
        std::string error;
        if (!ReadReplayFile(path.string(), p->replay, error)) return AutomationResult::Fail(error);
        if (std::string why = ReplayMismatch(p->replay, engine.resources().dataDir()); !why.empty())
            return AutomationResult::Fail(why);
        ArmReplayPlayback(p);
        if (!engine.scenes().LoadSceneNow(p->replay.scene)) {
            ArmReplayPlayback(nullptr);
            return AutomationResult::Fail("no scene named '" + p->replay.scene + "'");
        }
        while (p->frame < p->replay.frames.size() && !p->diverged)
            engine.Frame(PrepareReplayFrame(engine, *p));
        engine.time().timeScale = 1;
        // The checks read the played-back scene; the player's save comes back after them.
        struct GiveBack {
            Engine& e;
            ReplayPlayback& p;
            ~GiveBack() { EndReplayPlayback(e, p); }
        } giveBack{engine, *p};
        if (p->diverged) return AutomationResult::Fail(p->message);
        if (p->step != p->replay.stepCount)
            return AutomationResult::Fail("the playback took " + std::to_string(p->step) +
                                          " of its " + std::to_string(p->replay.stepCount) +
                                          " recorded steps");
        if (PhysicsHash(engine) != p->replay.finalHash)
            return AutomationResult::Fail("the final physics state differs from the recorded one");
        if (std::string why = ReplayResultMismatch(engine, p->replay); !why.empty())
            return AutomationResult::Fail(why);
        return AutomationResult::Pass();
    });
}

}  // namespace sl
