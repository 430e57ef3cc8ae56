#pragma once
#include <cstdint>

namespace sl {

// The clock every component reads. Inside FixedUpdate, deltaTime is the fixed step.
struct Time {
    float deltaTime = 0;          // scaled seconds of this frame (fixed step inside FixedUpdate)
    float unscaledDeltaTime = 0;  // real seconds of this frame
    float timeScale = 1;
    float fixedDeltaTime = 0.02f;
    int maxFixedStepsPerFrame = 8;
    double time = 0;          // scaled seconds since start
    double unscaledTime = 0;  // real seconds since start
    double fixedTime = 0;     // scaled seconds of fixed steps done
    int64_t frameCount = 0;
    bool inFixedStep = false;
    double fixedAccumulator = 0;
    // Frame rate target (the game sets it; the desktop shell honours it).
    int targetFrameRate = -1;
};

}  // namespace sl
