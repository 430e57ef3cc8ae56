#pragma once
// Pictures of the screen that the game asks for (the screenshot key). The desktop shell says
// where the save folder is, takes the queued pictures right after the frame is drawn and writes
// them as PNG files; a headless run has no screen, so a request there is refused.
#include <filesystem>
#include <utility>
#include <vector>

#include "platform/core/engine.h"

namespace sl {

class ScreenCapture : public EngineSystem {
  public:
    static ScreenCapture& Of(Engine& engine) {
        if (auto* s = engine.GetSystem<ScreenCapture>()) return *s;
        return engine.AddSystem<ScreenCapture>();
    }
    bool available = false;        // the desktop shell sets it: there is a screen to capture
    std::filesystem::path folder;  // where pictures go (the save folder)

    // Queues a picture of the next drawn frame into `file`; false (nothing queued) without a
    // screen.
    bool Request(std::filesystem::path file) {
        if (!available) return false;
        pending_.push_back(std::move(file));
        return true;
    }
    std::vector<std::filesystem::path> TakeRequests() { return std::exchange(pending_, {}); }

  private:
    std::vector<std::filesystem::path> pending_;
};

}  // namespace sl
