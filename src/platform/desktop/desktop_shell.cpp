/*
 * Opens a window, runs the game's frame loop in it and tears everything down again. RunDesktop
 * sets up SDL, the window, the GL context, the renderer, ImGui and sound in that order. Each pass
 * of the loop feeds events to the engine's input, advances the engine by one frame, draws the
 * scene and then the UI over it, updates the sound, saves screenshots and only then swaps the
 * buffers. WindowSystemAvailable is a separate probe that starts SDL and shuts it down again.
 */
#include "platform/desktop/desktop_shell.h"

#include <SDL.h>
#include <epoxy/gl.h>
#include <imgui.h>
#include <imgui_impl_opengl3.h>
#include <imgui_impl_sdl.h>

#include <chrono>
#include <ctime>
#include <thread>

#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/desktop/audio_output.h"
#include "platform/desktop/device_input.h"
#include "platform/desktop/gl_renderer.h"
#include "platform/desktop/inspector.h"
#include "platform/desktop/screenshot.h"
#include "platform/desktop/ui_draw.h"
#include "platform/desktop/ui_fonts.h"
#include "platform/render/screen_capture.h"

namespace sl {

namespace {

// Owns SDL, the window, the GL context and ImGui, and lets them go in the right order.
struct Window {
    SDL_Window* window = nullptr;
    SDL_GLContext gl = nullptr;
    bool imgui = false;
    // Each step is guarded, so an early return from RunDesktop undoes just what had been set up.
    // ImGui's GL backend frees GL objects and so goes before the context, and the context before
    // its window. SDL_Quit runs unconditionally, so a Window is made only after SDL_Init has
    // succeeded.
    ~Window() {
        if (imgui) {
            ImGui_ImplOpenGL3_Shutdown();
            ImGui_ImplSDL2_Shutdown();
            ImGui::DestroyContext();
        }
        if (gl) SDL_GL_DeleteContext(gl);
        if (window) SDL_DestroyWindow(window);
        SDL_Quit();
    }
};

std::filesystem::path ScreenshotName(const std::filesystem::path& dir) {
    std::time_t now = std::time(nullptr);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", std::localtime(&now));
    std::filesystem::path p = dir / ("screenshot-" + std::string(stamp) + ".png");
    // The stamp counts whole seconds, so another shot within the same second gets the suffix -2,
    // the next -3.
    for (int i = 2; std::filesystem::exists(p); ++i)
        p = dir / ("screenshot-" + std::string(stamp) + "-" + std::to_string(i) + ".png");
    return p;
}

// SDL falls back to drivers that draw nowhere when the display is gone; a player would see
// nothing, so that counts as no display.
bool DriverDraws(std::string& why) {
    const char* driver = SDL_GetCurrentVideoDriver();
    std::string driverName = driver ? driver : "";
    if (driverName.empty() || driverName == "offscreen" || driverName == "dummy" ||
        driverName == "evdev") {
        why = "no display (video driver '" + driverName + "')";
        return false;
    }
    return true;
}

}  // namespace

bool WindowSystemAvailable(std::string& why) {
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        why = SDL_GetError();
        SDL_Quit();
        return false;
    }
    bool ok = DriverDraws(why);
    SDL_Quit();
    return ok;
}

// False with error means the window, context or renderer could not be set up. True means exitCode
// holds the result, which is 1 when the sound file could not be opened or the requested screenshot
// could not be saved.
bool RunDesktop(Engine& engine, const DesktopOptions& options, int& exitCode, std::string& error) {
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_GAMECONTROLLER | SDL_INIT_EVENTS) != 0) {
        error = SDL_GetError();
        return false;
    }
    // Declared before the renderer, the audio output and the other helpers, so it is destroyed
    // after them and the GL context outlives them.
    Window win;
    if (!DriverDraws(error)) return false;
    // SDL uses these attributes when it creates the window and the context, so they are set before
    // both.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    if (options.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    int w = options.width > 0 ? options.width : 1280, h = options.height > 0 ? options.height : 720;
    win.window =
        SDL_CreateWindow("Streetline", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h, flags);
    if (!win.window) {
        error = SDL_GetError();
        return false;
    }
    win.gl = SDL_GL_CreateContext(win.window);
    if (!win.gl) {
        error = std::string("no OpenGL 3.3 context: ") + SDL_GetError();
        return false;
    }
    SDL_GL_SetSwapInterval(options.vsync ? 1 : 0);

    GlRenderer renderer;
    if (!renderer.Init(error)) return false;

    IMGUI_CHECKVERSION();
    ImGui::CreateContext();
    ImGui::GetIO().IniFilename = nullptr;  // no imgui.ini next to the player's files
    ImGui::StyleColorsDark();
    if (!LoadUiFonts()) Log::Info("no UI typeface found: labels use the built-in font");
    ImGui_ImplSDL2_InitForOpenGL(win.window, win.gl);
    ImGui_ImplOpenGL3_Init("#version 330 core");
    // Set only now because the destructor shuts down both backends, which must have been started.
    win.imgui = true;

    AudioOutput audio;
    std::string audioError;
    const bool soundToFile = !options.soundFile.empty();
    if (soundToFile) {
        if (!audio.OpenCapture(options.soundFile, audioError)) {
            Log::Error("--sound-file: " + audioError);
            exitCode = 1;
            return true;
        }
    } else if (!audio.Open(audioError)) {
        // This does not end the run: Update and RenderUntil do nothing without a context, and the
        // game plays on silent.
        Log::Info("sound is off: " + audioError);
    }

    ScreenCapture& capture = ScreenCapture::Of(engine);
    capture.available = true;
    capture.folder = options.saveDir;

    DeviceInput devices;
    Inspector inspector;
    bool showInspector = options.showInspector;
    bool running = true;
    bool screenshotTaken = false;
    bool f12Pending = false;
    int64_t frames = 0;
    using Clock = std::chrono::steady_clock;
    Clock::time_point last = Clock::now();
    exitCode = 0;

    // The frame (the same order as the headless shell, see docs/frame.md):
    //  1-2. devices into the input model (here), then the engine's own input step
    //  3-7. Engine::Frame: fixed steps, Update, sequences and tweens, LateUpdate, destroys, loads
    //  8.   draw the scene, the UI and the overlay, update the sound output, present
    auto processCpuMs = [] {
        // Time spent by all threads of the process, so it can exceed the wall time; threadCpuMs
        // below counts the calling thread alone.
        timespec ts{};
        clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
        return double(ts.tv_sec) * 1e3 + double(ts.tv_nsec) * 1e-6;
    };
    auto threadCpuMs = [] {
        timespec ts{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
        return double(ts.tv_sec) * 1e3 + double(ts.tv_nsec) * 1e-6;
    };
    while (running) {
        Clock::time_point frameStart = Clock::now();
        const double cpuStart = options.cpuTimesMs ? processCpuMs() : 0.0;
        const double mainCpuStart = options.mainCpuTimesMs ? threadCpuMs() : 0.0;
        int fbW = 0, fbH = 0, winW = 0, winH = 0;
        SDL_GL_GetDrawableSize(win.window, &fbW, &fbH);
        SDL_GetWindowSize(win.window, &winW, &winH);
        // The game, its UI and the pointers work in window points (what ImGui draws in); only
        // the GL passes use drawable pixels, which differ on high-density screens.
        engine.input().screenSize = {float(winW), float(winH)};

        SDL_Event e;
        // This frame's inspector is drawn only after the events are handled, so hovered() can
        // reflect earlier frames only.
        bool pointerBlocked = showInspector && inspector.hovered();
        while (SDL_PollEvent(&e)) {
            ImGui_ImplSDL2_ProcessEvent(&e);
            if (e.type == SDL_QUIT) running = false;
            if (e.type == SDL_KEYDOWN && !e.key.repeat) {
                if (e.key.keysym.sym == SDLK_F1) showInspector = !showInspector;
                if (e.key.keysym.sym == SDLK_F12) f12Pending = true;  // after this frame is drawn
            }
            devices.Handle(e, engine.input(), winW, winH, pointerBlocked);
        }

        // Returning false ends the run at once: this frame is not simulated, drawn, counted or
        // timed.
        if (options.beforeFrame && !options.beforeFrame(engine)) break;

        Clock::time_point now = Clock::now();
        float dt = std::chrono::duration<float>(now - last).count();
        last = now;
        // A stall is cut to 0.1 seconds, so after a 2 second hang the game moves on by 0.1. With a
        // sound file the step is frameDt whatever the real time was, which keeps the recording
        // independent of the machine's speed.
        engine.Frame(soundToFile ? options.frameDt : std::min(dt, 0.1f));
        if (engine.QuitRequested()) running = false;

        renderer.Render(engine, fbW, fbH);
        ImGui_ImplOpenGL3_NewFrame();
        ImGui_ImplSDL2_NewFrame();
        ImGui::NewFrame();
        DrawUi(engine, winW, winH, &renderer);
        if (showInspector) inspector.Draw(engine, renderer.stats(), dt * 1000.0f);
        ImGui::Render();
        glViewport(0, 0, fbW, fbH);
        ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
        if (options.sceneDrawsPerFrame)
            options.sceneDrawsPerFrame->push_back(renderer.stats().drawCalls);
        if (options.targetDrawsPerFrame)
            options.targetDrawsPerFrame->push_back(renderer.stats().targetDrawCalls);
        if (options.flareProbesPerFrame)
            options.flareProbesPerFrame->push_back(renderer.stats().flareProbes);
        if (options.uiDrawsPerFrame) {
            int uiDraws = 0;
            if (const ImDrawData* dd = ImGui::GetDrawData())
                for (int i = 0; i < dd->CmdListsCount; ++i)
                    for (const ImDrawCmd& cmd : dd->CmdLists[i]->CmdBuffer)
                        if (cmd.UserCallback ? cmd.UserCallback != ImDrawCallback_ResetRenderState
                                             : cmd.ElemCount > 0)
                            ++uiDraws;  // a callback other than the reset fills a rectangle
            options.uiDrawsPerFrame->push_back(uiDraws);
        }
        // The file's mix catches up with the frame's time before the frame's sounds start.
        audio.RenderUntil(engine.time().unscaledTime);
        audio.Update(engine);

        // Screenshots are taken after drawing and before SDL_GL_SwapWindow, because a swap leaves
        // the content of the back buffer undefined.
        if (f12Pending) {
            f12Pending = false;
            std::string err;
            std::filesystem::path file = ScreenshotName(options.saveDir);
            if (!SaveWindowPng(file, fbW, fbH, err))
                Log::Error(err);
            else
                Log::Info("screenshot saved to " + file.string());
        }
        for (const std::filesystem::path& file : capture.TakeRequests()) {
            std::string err;
            if (!SaveWindowPng(file, fbW, fbH, err))
                Log::Error(err);
            else
                Log::Info("screenshot saved to " + file.string());
        }
        // A requested screenshot also ends the run: the rest of this frame still completes, then
        // the loop stops. Only this kind of shot sets exitCode on failure.
        if (!options.screenshot.empty() && !screenshotTaken &&
            engine.time().unscaledTime >= options.screenshotAt) {
            std::string err;
            screenshotTaken = true;
            if (!SaveWindowPng(options.screenshot, fbW, fbH, err)) {
                Log::Error(err);
                exitCode = 1;
            }
            running = false;
        }
        SDL_GL_SwapWindow(win.window);
        ++frames;

        // An fpsCap of 30 caps at 30, -1 lifts the cap, and 0 leaves it to the engine's
        // targetFrameRate.
        int cap = options.fpsCap > 0   ? options.fpsCap
                  : options.fpsCap < 0 ? 0
                                       : engine.time().targetFrameRate;
        // With vsync on, the swap is left to set the pace, so targetFrameRate is ignored and only
        // an explicit fpsCap still applies.
        if (cap > 0 && (!options.vsync || options.fpsCap > 0)) {
            // Counted from the frame's start: at a cap of 50 the target is 20 ms on, so a frame
            // that took 12 ms sleeps 8, and one already past it does not sleep.
            auto target = frameStart + std::chrono::duration_cast<Clock::duration>(
                                           std::chrono::duration<double>(1.0 / cap));
            std::this_thread::sleep_until(target);
        }
        // The cap's sleep uses almost no CPU time, so it hardly shows in the two CPU lists, while
        // frameTimesMs includes it in full.
        if (options.cpuTimesMs) options.cpuTimesMs->push_back(float(processCpuMs() - cpuStart));
        if (options.mainCpuTimesMs)
            options.mainCpuTimesMs->push_back(float(threadCpuMs() - mainCpuStart));
        if (options.frameTimesMs)
            options.frameTimesMs->push_back(
                std::chrono::duration<float, std::milli>(Clock::now() - frameStart).count());
        if (options.maxFrames > 0 && frames >= options.maxFrames) running = false;
    }
    capture.available = false;  // the window is gone
    return true;
}

}  // namespace sl
