#include "replay/replay_viewer.h"

#include <algorithm>

#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/transform.h"
#include "platform/input/controls.h"
#include "platform/input/input.h"
#include "platform/input/input_bindings.h"
#include "platform/render/camera.h"
#include "race/ui_manager.h"

namespace sl {

ReplayViewer::ReplayViewer(Replay replay) : replay_(std::move(replay)) {}

bool ReplayViewer::Start(Engine& engine, std::string& error) {
    if (!Rebuild(engine)) {
        error = error_;
        return false;
    }
    engine.SetFrameDriver([this](Engine& e, float dt) { Drive(e, dt); });
    return true;
}

bool ReplayViewer::Rebuild(Engine& engine) {
    playback_ = std::make_shared<ReplayPlayback>();
    playback_->replay = replay_;
    ArmReplayPlayback(playback_);
    frame_ = 0;
    owed_ = 0;
    if (!engine.scenes().LoadSceneNow(replay_.scene)) {
        ArmReplayPlayback(nullptr);
        error_ = "no scene named '" + replay_.scene + "'";
        return false;
    }
    // The free camera belongs to the viewer, not the race: it has no components that run in the
    // race's frames, and it draws over the race's cameras while chosen.
    GameObject& cam = engine.CreateObject("Replay Free Camera");
    Camera& c = cam.AddComponent<Camera>();
    c.depth = 100;
    c.clearFlags = CameraClearFlags::SolidColor;
    c.backgroundColor = Color(0.55f, 0.7f, 0.9f);
    c.farClipPlane = 2000;
    cam.transform().SetPosition({0, 40, -60});
    cam.transform().LookAt({0, 0, 20});
    cam.SetActive(freeCamera_);
    freeCam_ = &cam;
    return true;
}

bool ReplayViewer::RunFrame(Engine& engine) {
    if (frame_ >= replay_.frames.size() || !error_.empty()) return false;
    const ReplayFrame& f = replay_.frames[frame_++];
    // The race's frames see no device: the viewer's keys must not drive or pause the race.
    InputState held = std::move(engine.input());
    engine.input() = InputState{};
    engine.controls().Clear();
    engine.time().timeScale = f.timeScale;
    engine.DrivenFrame(f.dt);
    engine.input() = std::move(held);
    if (playback_->diverged) {
        error_ = playback_->message;
        Log::Error(error_);
        engine.Quit();  // never go on showing a race that did not happen
        return false;
    }
    return true;
}

size_t ReplayViewer::FrameAtSeconds(double seconds) const {
    double t = 0;
    for (size_t i = 0; i < replay_.frames.size(); ++i) {
        if (t >= seconds) return i;
        t += replay_.frames[i].dt * replay_.frames[i].timeScale;
    }
    return replay_.frames.size();
}

bool ReplayViewer::SeekTo(Engine& engine, size_t frame) {
    frame = std::min(frame, replay_.frames.size());
    if (frame < frame_ && !Rebuild(engine)) return false;
    while (frame_ < frame)
        if (!RunFrame(engine)) return false;
    owed_ = 0;
    return true;
}

void ReplayViewer::StepPhysics(Engine& engine) {
    const size_t step = playback_->step;
    while (playback_->step == step && RunFrame(engine)) {
    }
}

void ReplayViewer::NextCamera(Engine& engine) {
    // Chase, the race's other cameras in turn (the race's own camera button), then free.
    UiManager* ui = engine.FindObjectOfType<UiManager>();
    if (freeCamera_) {
        freeCamera_ = false;
    } else if (ui && ui->currentActiveCam + 1 < int(ui->cameras.size())) {
        ui->NextCamera();
    } else {
        if (ui) ui->NextCamera();  // back round to the first for when the free camera ends
        freeCamera_ = true;
    }
    if (GameObject* cam = freeCam_.get()) cam->SetActive(freeCamera_);
}

void ReplayViewer::MoveFreeCamera(Engine&, float dt, float forward, float turn, float rise) {
    GameObject* cam = freeCam_.get();
    if (!cam || !freeCamera_) return;
    Transform& t = cam->transform();
    Vec3 e = t.EulerAngles();
    e.y += turn * 70 * dt;
    t.SetEulerAngles(e);
    t.SetPosition(t.Position() + t.Forward() * (forward * 30 * dt) + Vec3(0, rise * 15 * dt, 0));
}

void ReplayViewer::Drive(Engine& engine, float realSeconds) {
    // This frame's key presses end with it, as they do at the end of an ordinary frame.
    struct EndOfFrame {
        Engine& e;
        ~EndOfFrame() { e.input().BeginFrame(); }
    } endOfFrame{engine};
    // The viewer's own controls, mapped from the devices by the game's bindings.
    Controls c;
    if (auto* bindings = engine.GetSystem<InputBindings>()) bindings->Apply(engine.input(), c);
    auto pressed = [&](const char* name) {
        const bool now = c.Held(name);
        const bool before = was_[name] > 0.5f;
        return now && !before;
    };
    if (pressed("replay_quit")) engine.Quit();
    if (pressed("replay_pause")) paused_ = !paused_;
    if (pressed("replay_faster")) speedIndex_ = std::min(speedIndex_ + 1, 4);
    if (pressed("replay_slower")) speedIndex_ = std::max(speedIndex_ - 1, 0);
    if (pressed("replay_camera")) NextCamera(engine);
    const double jump = 5;
    auto seconds = [&] {
        double t = 0;
        for (size_t i = 0; i < frame_; ++i) t += replay_.frames[i].dt * replay_.frames[i].timeScale;
        return t;
    };
    if (pressed("replay_back")) SeekTo(engine, FrameAtSeconds(std::max(0.0, seconds() - jump)));
    if (pressed("replay_forward")) SeekTo(engine, FrameAtSeconds(seconds() + jump));
    if (pressed("replay_restart")) SeekTo(engine, 0);
    if (pressed("replay_step")) {
        paused_ = true;
        StepPhysics(engine);
    }
    MoveFreeCamera(engine, realSeconds, c.Get("gas") - c.Get("brake"), c.Get("steer"),
                   c.Get("gear_up") - c.Get("gear_down"));
    was_ = c.All();

    if (paused_) return;
    owed_ += double(realSeconds) * speed();
    // At most a bounded number of recorded frames per shown frame, so a slow machine falls
    // behind instead of stalling.
    for (int n = 0; n < 32 && frame_ < replay_.frames.size() && owed_ >= replay_.frames[frame_].dt;
         ++n) {
        owed_ -= replay_.frames[frame_].dt;
        if (!RunFrame(engine)) break;
    }
    if (frame_ >= replay_.frames.size()) {
        paused_ = true;  // the end: stays on the last frame
        owed_ = 0;
    }
}

}  // namespace sl
