#pragma once
// The desktop shell: a window, the renderer, sound output and device input around the same
// frame loop the headless shell runs. Only code under platform/desktop sees SDL, GL, ImGui or
// OpenAL.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace sl {

class Engine;

struct DesktopOptions {
    int width = 1280, height = 720;
    bool fullscreen = false;
    bool vsync = true;
    int fpsCap = 0;  // 0: vsync or the game's target frame rate paces the frames; < 0: nothing
    std::filesystem::path screenshot;  // save one PNG at `screenshotAt` seconds, then quit
    double screenshotAt = 1.0;
    std::filesystem::path saveDir;  // F12 screenshots go here
    // The sound into this WAV file instead of the device, mixed in step with the game's clock;
    // each frame then steps `frameDt` seconds instead of the wall clock's time, so a run and its
    // sound come out the same on a busy machine as on an idle one (sound tests).
    std::filesystem::path soundFile;
    float frameDt = 1.0f / 60;
    // For benchmarks: stop after this many frames (0: run until quit), and record each frame's
    // wall time in milliseconds (input, engine frame, drawing and present).
    int64_t maxFrames = 0;
    bool showInspector = false;  // start with the F1 overlay open
    std::vector<float>* frameTimesMs = nullptr;
    // For benchmarks: each frame's draw calls, the scene's (every pass: shadow, sky, meshes,
    // effects, the final copy) and the UI's (one per ImGui draw command).
    std::vector<int>* sceneDrawsPerFrame = nullptr;
    // Of those, the draws into target textures (the map, the mirror) and the flares' probes.
    std::vector<int>* targetDrawsPerFrame = nullptr;
    std::vector<int>* flareProbesPerFrame = nullptr;
    std::vector<int>* uiDrawsPerFrame = nullptr;
    // For benchmarks: each frame's processor time in milliseconds over all of the process's
    // threads (a software GL's drawing threads included); steadier than the wall time on a
    // shared machine.
    std::vector<float>* cpuTimesMs = nullptr;
    // The same for the thread that runs the frame alone: what it spends before the GL's own
    // threads can draw, and with them the wall time, is the frame's critical path.
    std::vector<float>* mainCpuTimesMs = nullptr;
    // Called before each frame's engine step, after the devices were read (a scenario driving
    // a run with sound); returning false ends the run.
    std::function<bool(Engine&)> beforeFrame;
};

// True when a window can be opened: the video system starts on a real display. Otherwise false,
// with the reason in `why`. Cheap: the caller asks before it touches the player's save.
bool WindowSystemAvailable(std::string& why);

// Opens the window and runs frames until the player quits. Returns false (with a message in
// `error`) when no window can be opened, so the caller can run headless instead.
bool RunDesktop(Engine& engine, const DesktopOptions& options, int& exitCode, std::string& error);

}  // namespace sl
