#pragma once
#include <memory>

namespace sl {
class Engine;
struct ReplayPlayback;
// Plays an armed replay's frames on the engine (its race already loaded) and checks the marks
// and the end: 0 when the run matched to the end, 3 when it did not (the message says where).
int RunReplayHeadless(Engine& engine, ReplayPlayback& playback);
}  // namespace sl
