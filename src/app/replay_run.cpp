#include "app/replay_run.h"

#include <iostream>

#include "platform/core/engine.h"
#include "platform/core/fields.h"
#include "replay/race_replay.h"

namespace sl {

int RunReplayHeadless(Engine& engine, ReplayPlayback& p) {
    for (const ReplayFrame& f : p.replay.frames) {
        if (p.diverged) break;
        engine.time().timeScale = f.timeScale;
        engine.Frame(f.dt);
    }
    auto refuse = [&](const std::string& why) {
        std::cerr << "streetline: " << why << "\n";
        return 3;
    };
    if (p.diverged) return refuse(p.message);
    if (p.step != p.replay.steps.size())
        return refuse("the replay no longer matches this build: the race took " +
                      std::to_string(p.step) + " of its " +
                      std::to_string(p.replay.steps.size()) + " recorded steps");
    const uint64_t hash = PhysicsHash(engine);
    if (hash != p.replay.finalHash)
        return refuse("the replay no longer matches this build: the final physics state differs");
    int place = 0;
    FieldLookup f = ReadField("UiManager.finishPosition");
    if (f.found) place = FieldValueToJson(f.value).get<int>();
    if (place != p.replay.finishPlace)
        return refuse("the replay no longer matches this build: the car finished " +
                      std::to_string(place) + ", recorded " +
                      std::to_string(p.replay.finishPlace));
    char hex[17];
    std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(hash));
    std::cout << "replay played back: " << p.step << " steps, finishing place " << place
              << ", physics state " << hex << "\n";
    return 0;
}

}  // namespace sl
