#include "replay/replay_viewer.h"

#include <algorithm>
#include <cstdio>

#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/transform.h"
#include "platform/input/controls.h"
#include "platform/input/input.h"
#include "platform/input/input_bindings.h"
#include "platform/render/camera.h"
#include "platform/ui/controls.h"
#include "platform/ui/graphic.h"
#include "platform/ui/layout.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/ui_system.h"
#include "race/ui_manager.h"
#include "replay/best_runs.h"
#include "replay/ghost_car.h"

namespace sl {

ReplayViewer::ReplayViewer(Replay replay) : replay_(std::move(replay)) {}

bool ReplayViewer::Start(Engine& engine, std::string& error) {
    FindGhost();
    if (!Rebuild(engine)) {
        error = error_;
        return false;
    }
    // A challenge run opens where it begins, not where its session did.
    if (runFrame() > 0 && !SeekTo(engine, runFrame())) {
        error = error_;
        return false;
    }
    engine.SetFrameDriver([this](Engine& e, float dt) {
        Drive(e, dt);
        if (!exitRequested_) return;
        // Copied: the handler may delete this viewer.
        std::function<void()> onExit = onExit_;
        if (onExit)
            onExit();
        else
            e.Quit();
    });
    return true;
}

void ReplayViewer::Finish(Engine& engine) {
    if (playback_) EndReplayPlayback(engine, *playback_);
}

void ReplayViewer::FindGhost() {
    if (ReplaySaveDir().empty() || replay_.course.empty()) return;
    std::string error;
    std::optional<Replay> best =
        BestRuns(ReplaySaveDir() / "replays").Best({replay_.course, replay_.carClass}, &error);
    if (!best || best->poses.empty() || best->startStep < best->poseBase) return;
    // The watched run is the kept best itself: no ghost of it over it.
    if (best->finalHash == replay_.finalHash && best->stepCount == replay_.stepCount &&
        best->startStep == replay_.startStep && best->checkpoints == replay_.checkpoints &&
        best->poses.samples.size() == replay_.poses.samples.size())
        return;
    ghostRelease_ = best->startStep - best->poseBase;
    ghostCheckpoints_ = best->checkpoints;
    ghostStepSeconds_ = best->stepSeconds;
    ghostTrack_ = std::make_shared<const PoseTrack>(std::move(best->poses));
}

void ReplayViewer::BuildGhost(Engine& engine) {
    ghostCar_ = {};
    ghostGap_ = {};
    if (!ghostTrack_) return;
    ghostCar_ = &BuildGhostCar(engine, "Replay Ghost", ghostTrack_).gameObject();
    if (GameObject* root = controls_.get()) {
        GameObject& o = engine.CreateObject("Ghost Gap", root);
        RectTransform& r = EnsureRect(o);
        r.SetAnchors({0.5f, 1}, {0.5f, 1});
        r.SetSizeDelta({760, 64});
        r.SetAnchoredPosition({0, -385});  // under the HUD's top panels
        Text& t = o.AddComponent<Text>();
        t.fontSize = 44;
        ghostGap_ = t;
    }
    UpdateGhost();
}

void ReplayViewer::UpdateGhost() {
    GameObject* car = ghostCar_.get();
    if (!car || !playback_) return;
    const uint64_t step = playback_->step;
    // Before the watched run's start (free roam before a challenge) the ghost has no place.
    const bool before = step < replay_.poseBase || replay_.startStep == 0;
    car->SetActive(ghostShown_ && !before);
    double at = double(ghostRelease_) - 1;
    if (step >= replay_.startStep && replay_.startStep > 0)
        at = double(ghostRelease_) + double(step - replay_.startStep);
    if (auto* g = car->GetComponent<GhostCar>()) g->ShowAt(std::max(0.0, at));
    // The gap at the last checkpoint passed, for four seconds after it.
    ghostGapText_.clear();
    size_t passed = 0;
    while (passed < replay_.checkpoints.size() && replay_.startStep > 0 &&
           replay_.startStep + replay_.checkpoints[passed] <= step)
        ++passed;
    Color colour(1, 1, 1, 1);
    if (passed > 0 && passed <= ghostCheckpoints_.size()) {
        const uint64_t at_ = replay_.startStep + replay_.checkpoints[passed - 1];
        if (double(step - at_) * replay_.stepSeconds < 4) {
            const double gap = double(replay_.checkpoints[passed - 1]) * replay_.stepSeconds -
                               double(ghostCheckpoints_[passed - 1]) * ghostStepSeconds_;
            ghostGapText_ = "GHOST  CHECKPOINT " + std::to_string(passed) + "  " + FormatGap(gap);
            colour = gap <= 0 ? Color(0.3f, 1.0f, 0.45f, 1) : Color(1.0f, 0.35f, 0.3f, 1);
        }
    }
    if (Text* t = ghostGap_.get()) {
        t->text = ghostGapText_;
        t->color = colour;
        t->gameObject().SetActive(ghostShown_ && !ghostGapText_.empty());
    }
}

bool ReplayViewer::Rebuild(Engine& engine) {
    // The next build takes the player's save aside again.
    if (playback_) EndReplayPlayback(engine, *playback_);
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
    BuildControls(engine);
    BuildGhost(engine);
    return true;
}

void ReplayViewer::BuildControls(Engine& engine) {
    GameObject& root = LoadUiLayout(engine, "replay_viewer");
    controls_ = &root;
    struct Named {
        const char* path;
        Command command;
    };
    const Named buttons[] = {{"Bar/Restart", Command::Restart}, {"Bar/Back", Command::Back},
                             {"Bar/Pause", Command::Pause},     {"Bar/Step", Command::Step},
                             {"Bar/Forward", Command::Forward}, {"Bar/Slower", Command::Slower},
                             {"Bar/Faster", Command::Faster},   {"Bar/Camera", Command::Camera},
                             {"Bar/Exit", Command::Exit}};
    for (const Named& n : buttons)
        if (Transform* t = root.transform().Find(n.path))
            if (Button* b = t->gameObject().GetComponent<Button>()) {
                const Command c = n.command;
                b->AddListener([this, c] { clicked_.push_back(c); });
            }
    if (Transform* t = root.transform().Find("Info")) info_ = t->gameObject().GetComponent<Text>();
    // The race's own pause button cannot be reached while watching; the bar replaces it.
    if (GameObject* pause = engine.Find("PauseBack/PauseButton")) pause->SetActive(false);
    if (Transform* t = root.transform().Find("Bar/Pause/Label"))
        pauseLabel_ = t->gameObject().GetComponent<Text>();
}

// Only presses that land on the viewer's own controls are routed, and then the rest of that
// pointer's gesture: the race's buttons under the viewer (restart, quit, pause) are never
// reached.
void ReplayViewer::RoutePointers(Engine& engine) {
    std::vector<PointerEvent> events = engine.input().TakePointerEvents();
    (void)engine.input().TakeScrollEvents();
    UiSystem* ui = engine.GetSystem<UiSystem>();
    GameObject* root = controls_.get();
    if (!ui || !root) return;
    UiSystem::LayoutAll(engine);
    for (const PointerEvent& e : events) {
        if (e.type == PointerEvent::Type::Down) {
            const UiHit hit = UiSystem::Raycast(engine, e.position);
            bool mine = false;
            for (Transform* t = hit.object ? &hit.object->transform() : nullptr; t; t = t->Parent())
                if (&t->gameObject() == root) mine = true;
            if (mine) capturedPointers_.insert(e.id);
        }
        if (capturedPointers_.count(e.id)) ui->Route(engine, e);
        if (e.type == PointerEvent::Type::Up) capturedPointers_.erase(e.id);
    }
}

double ReplayViewer::Seconds(size_t frame) const {
    double t = 0;
    for (size_t i = 0; i < frame && i < replay_.frames.size(); ++i)
        t += replay_.frames[i].dt * replay_.frames[i].timeScale;
    return t;
}

std::string ReplayViewer::InfoText(Engine& engine) const {
    char shownSpeed[16];
    std::snprintf(shownSpeed, sizeof shownSpeed, "x%g", double(speed()));
    std::string camera = freeCamera_ ? "Free Camera" : "Chase Camera";
    if (!freeCamera_)
        if (const UiManager* ui = engine.FindObjectOfType<UiManager>();
            ui && ui->currentActiveCam >= 0 && size_t(ui->currentActiveCam) < ui->cameras.size())
            if (const GameObject* cam = ui->cameras[size_t(ui->currentActiveCam)].get())
                camera = cam->name();
    return std::string(paused_ ? "PAUSED" : "PLAYING") + "  " + shownSpeed + "  " +
           // A challenge run's times count from its start (its session began before it).
           FormatRunTime(std::max(0.0, Seconds(frame_) - RunStartSeconds())) + " / " +
           FormatRunTime(Seconds(replay_.frames.size()) - RunStartSeconds()) + "  " + camera +
           (ghostTrack_ ? ghostShown_ ? "  GHOST ON" : "  GHOST OFF" : "");
}

void ReplayViewer::Do(Engine& engine, Command command) {
    switch (command) {
        case Command::Pause:
            paused_ = !paused_;
            break;
        case Command::Slower:
            speedIndex_ = std::max(speedIndex_ - 1, 0);
            break;
        case Command::Faster:
            speedIndex_ = std::min(speedIndex_ + 1, 4);
            break;
        case Command::Step:
            paused_ = true;
            StepPhysics(engine);
            break;
        case Command::Back:
            SeekTo(engine, FrameAtSeconds(std::max(0.0, Seconds(frame_) - 5)));
            break;
        case Command::Forward:
            SeekTo(engine, FrameAtSeconds(Seconds(frame_) + 5));
            break;
        case Command::Restart:
            SeekTo(engine, runFrame());
            break;
        case Command::Camera:
            NextCamera(engine);
            break;
        case Command::Ghost:
            ghostShown_ = !ghostShown_;
            UpdateGhost();
            break;
        case Command::Exit:
            exitRequested_ = true;
            break;
    }
}

bool ReplayViewer::RunFrame(Engine& engine) {
    if (frame_ >= replay_.frames.size() || !error_.empty()) return false;
    ++frame_;
    // The race's frames see no device: the viewer's keys must not drive or pause the race.
    InputState held = std::move(engine.input());
    engine.input() = InputState{};
    engine.controls().Clear();
    engine.DrivenFrame(PrepareReplayFrame(engine, *playback_));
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
    UpdateGhost();
    return true;
}

void ReplayViewer::StepPhysics(Engine& engine) {
    const size_t step = playback_->step;
    while (playback_->step == step && RunFrame(engine)) {
    }
    UpdateGhost();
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
    const std::pair<const char*, Command> keys[] = {
        {"replay_quit", Command::Exit},       {"replay_pause", Command::Pause},
        {"replay_faster", Command::Faster},   {"replay_slower", Command::Slower},
        {"replay_camera", Command::Camera},   {"replay_back", Command::Back},
        {"replay_forward", Command::Forward}, {"replay_restart", Command::Restart},
        {"replay_step", Command::Step},       {"replay_ghost", Command::Ghost}};
    std::vector<Command> commands;
    for (const auto& [name, command] : keys)
        if (pressed(name)) commands.push_back(command);
    // Clicks routed since the last frame (a script's too), then this frame's pointers.
    RoutePointers(engine);
    commands.insert(commands.end(), clicked_.begin(), clicked_.end());
    clicked_.clear();
    for (Command command : commands) {
        if (exitRequested_) break;
        Do(engine, command);
    }
    MoveFreeCamera(engine, realSeconds, c.Get("gas") - c.Get("brake"), c.Get("steer"),
                   c.Get("gear_up") - c.Get("gear_down"));
    was_ = c.All();

    if (!paused_) {
        owed_ += double(realSeconds) * speed();
        // At most a bounded number of recorded frames per shown frame, so a slow machine falls
        // behind instead of stalling.
        for (int n = 0;
             n < 32 && frame_ < replay_.frames.size() && owed_ >= replay_.frames[frame_].dt; ++n) {
            owed_ -= replay_.frames[frame_].dt;
            if (!RunFrame(engine)) break;
        }
        if (frame_ >= replay_.frames.size()) {
            paused_ = true;  // the end: stays on the last frame
            owed_ = 0;
        }
    }
    UpdateGhost();
    if (Text* t = info_.get()) t->text = InfoText(engine);
    if (Text* t = pauseLabel_.get()) t->text = paused_ ? "PLAY" : "PAUSE";
}

}  // namespace sl
