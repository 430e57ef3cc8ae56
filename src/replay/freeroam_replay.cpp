/*
 * Records a free roam session as frame times, control changes, pointer events and physics hashes,
 * or plays such a record back and checks it. BeginFreeRoamReplay captures or restores the starting
 * state, then AttachFreeRoamReplay creates the component that records or follows along. In a
 * playback, PrepareReplayFrame must run before each frame, and EndReplayPlayback puts the player's
 * own state back. Inside the session, Observe turns changes of the challenge state into the start,
 * release, checkpoints and end of a run. A finished run is closed at the end of its frame and
 * offered to the best runs, which also supply the ghost.
 */
#include "replay/freeroam_replay.h"

#include <algorithm>
#include <ctime>
#include <map>

#include "challenges/challenge_run.h"
#include "challenges/finished_parent_ctrl.h"
#include "freeroam/menu_controller.h"
#include "platform/core/component.h"
#include "platform/core/engine.h"
#include "platform/core/fields.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/random.h"
#include "platform/core/transform.h"
#include "platform/input/controls.h"
#include "platform/input/input.h"
#include "platform/ui/controls.h"
#include "platform/ui/graphic.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/ui_system.h"
#include "replay/best_runs.h"
#include "replay/ghost_car.h"
#include "state/the_manager.h"
#include "vehicle/vehicle_controller.h"

namespace sl {

namespace {

using S = ChallengeState;

class FreeRoamReplayLink;

// First in every phase: the recorder sees the controls as the frame's fixed steps see them,
// before any script's driver changes them, and the pose before the step moves the car.
const bool kOrderSet = (SetExecutionOrder("FreeRoamReplayLink", -1000),
                        SetExecutionOrder("FreeRoamReplayClock", 1000), true);

// Engine-wide: hands a playback's controls to the frame after the devices have been read (so
// nothing the viewer's user presses reaches the run), and closes a recorded run at the very end
// of its frame, where a playback's last frame ends too.
class FreeRoamReplaySystem : public EngineSystem {
  public:
    // Set by PrepareReplayFrame for one frame and cleared by OnInput. It does not own the
    // playback, so EndReplayPlayback clears it too if it still points there.
    ReplayPlayback* feeding = nullptr;
    // Set by EndRun and used up by OnEndOfFrame; a link destroyed in between reads as null and
    // nothing is closed.
    Ref<FreeRoamReplayLink> closing;
    void OnInput(Engine& engine) override;
    void OnEndOfFrame(Engine& engine) override;

    static FreeRoamReplaySystem& Of(Engine& engine) {
        if (auto* s = engine.GetSystem<FreeRoamReplaySystem>()) return *s;
        return engine.AddSystem<FreeRoamReplaySystem>();
    }
};

// The family's checkpoint counter, where it has one (time trial, parkour, the drift route).
class CheckpointReader : public FieldVisitor {
  public:
    // Stays -1 when the family has no such field. Go raises that to 0, and Checkpoint then finds
    // no counter above it.
    int value = -1;
    void Visit(std::string_view name, const FieldValue& v) override {
        if (name == "currentCheckpointNumber")
            if (const int64_t* i = std::get_if<int64_t>(&v)) value = int(*i);
    }
};

int CheckpointOf(const ChallengeRun& run) {
    CheckpointReader r;
    if (const ChallengeFamily* f = run.Current()) f->VisitFields(r);
    return r.value;
}

void RoutePointers(Engine& engine, ReplayPlayback& p, bool beforeFrame);

// A recorded window place on this window: as it was on a window of the recorded size, scaled
// onto another (the same layout then lies under it only if the shape is the same).
Vec2 OnThisScreen(const ReplaySession& s, const InputState& in, Vec2 at) {
    // On a window of another size each axis scales by itself: (400, 300) recorded on 800x600
    // becomes (800, 600) on 1600x1200. RecordFrame stores at least 1 for each side, so the
    // divisions have a divisor.
    if (in.screenSize == Vec2(s.screenWidth, s.screenHeight)) return at;
    return {at.x / s.screenWidth * in.screenSize.x, at.y / s.screenHeight * in.screenSize.y};
}

// What the devices give beside the named controls, kept with them ('@' names no control has).
constexpr const char* kPointerX = "@pointer.x";
constexpr const char* kPointerY = "@pointer.y";
constexpr const char* kAccelX = "@accel.x";
constexpr const char* kAccelY = "@accel.y";
constexpr const char* kAccelZ = "@accel.z";

const Color kAhead(0.3f, 1.0f, 0.45f, 1);
const Color kBehind(1.0f, 0.35f, 0.3f, 1);

// Both anchors sit on one point, so the size is the box's own and the position is an offset from
// that point of the parent.
GameObject& HudBox(Engine& e, const char* name, GameObject& parent, Vec2 anchor, Vec2 pos,
                   Vec2 size) {
    GameObject& o = e.CreateObject(name, &parent);
    RectTransform& r = EnsureRect(o);
    r.SetAnchors(anchor, anchor);
    r.SetSizeDelta(size);
    r.SetAnchoredPosition(pos);
    return o;
}

// Records the session (or, in a playback, checks it against its marks) and follows the
// challenge runs in it: each run's steps, checkpoints and poses, its ghost and the gap to it.
class FreeRoamReplayLink : public Component {
  public:
    std::shared_ptr<ReplayPlayback> playback;  // null: recording
    // A playback also counts steps and run data here, since Observe works on it in both modes, but
    // adds no frames, controls or poses.
    Replay replay;                             // the session so far (recording)
    Ref<MenuController> mc;
    std::string verdict;  // what became of the last run: "new best", "slower", ...
    // Set by Stop and not cleared again for the life of this component.
    bool full = false;    // too long to record further

    // ---- the run under way ----
    bool inRun = false;
    // The state Observe last acted on. Observe runs several times a frame, and this makes one
    // change of state count once.
    S lastState = S::freeRoam;
    // The counter value up to which crossings are stored. It starts from the counter's value at
    // the release, which need not be 0.
    int checkpointsSeen = 0;
    // The ghost of the best run on the course, and what the gap is measured against.
    Ref<GhostCar> ghost;
    // Made once under the challenge's HUD and then shown and hidden; made again if the HUD took it
    // along when destroyed.
    Ref<Text> gapText;
    Ref<GameObject> newGhostButton;
    uint64_t bestRelease = 0;  // steps from the best run's first pose to its release
    std::vector<uint64_t> bestCheckpoints;
    // The best run's own step length, so its step counts turn into seconds correctly even if the
    // engine's step differs now.
    float bestStepSeconds = 0.02f;
    double bestSeconds = 0;
    double lastGap = 0, gapUntil = 0;
    bool hasGap = false, newBest = false;

    void Start() override {
        if (!mc.get()) mc = engine().FindObjectOfType<MenuController>();
        // Every pointer event routed to the UI from now on, for the frame it begins.
        if (UiSystem* ui = engine().GetSystem<UiSystem>(); ui && !playback) {
            // The observer holds a reference rather than this, so an event that arrives after the
            // link is gone is ignored. An event routed outside a frame is marked, because a
            // playback must route it before the frame begins.
            Ref<FreeRoamReplayLink> self = *this;
            ui->routeObserver = [self](const PointerEvent& e) {
                if (FreeRoamReplayLink* l = self.get())
                    l->pendingPointers_.push_back({e, !l->engine().InFrame()});
            };
        }
    }
    void OnDestroy() override {
        if (UiSystem* ui = engine().GetSystem<UiSystem>(); ui && !playback)
            ui->routeObserver = nullptr;
    }

    // Counts fixed steps, the clock that poses, checkpoints and marks are measured in. The count
    // rises after Observe and SamplePose, so a run begun at step 500 has its first pose at index
    // 0.
    void FixedUpdate() override {
        if (playback) {
            // A playback follows the runs as the recording did (its results' buttons), and
            // records nothing.
            CheckMark();
            Observe();
            ++replay.stepCount;
            return;
        }
        if (full) return;
        Observe();
        if (inRun) SamplePose();
        ++replay.stepCount;
        // The hash taken once 3 * kMarkInterval steps are counted is marks[2]. CheckMark hashes at
        // the same point of the same step, so moving either one breaks the comparison.
        if (replay.stepCount % Replay::kMarkInterval == 0)
            replay.marks.push_back(PhysicsHash(engine()));
        if (replay.stepCount >= Replay::kMaxSteps) Stop("too long a session");
    }

    // Observe comes before RecordFrame, so a run that begins here takes this frame's index as its
    // runFrame, not the next one.
    void Update() override {
        if (full) return;
        Observe();
        if (!playback) RecordFrame();
        UpdateGap();
        // The key works while the button shows, as a press of it would.
        const bool down = engine().controls().Held("ghost_race");
        // A held key acts once. The last state is stored even without a button, so a key already
        // down when the button appears must be released first.
        GameObject* b = newGhostButton.get();
        if (down && !keyWasDown_ && b && b->activeInHierarchy()) RaceTheNewGhost();
        keyWasDown_ = down;
    }

    void RecordFrame();
    void Observe();
    // Called from the clock's LateUpdate, which is ordered late, so changes of state made by other
    // scripts during the frame are caught in that same frame.
    void LateObserve() {
        if (full) return;
        Observe();
        if (GhostCar* g = ghost.get()) {
            // Step for step with the car from the release on; at the start until then.
            const uint64_t since = replay.startStep > replay.poseBase && inRun
                                       ? replay.stepCount - replay.startStep
                                       : 0;
            // A best run released 150 steps after its first pose, with the car now 30 steps past
            // its own release, shows pose 180. Both cars leave together even if their countdowns
            // differ in length.
            const double step =
                replay.startStep > 0 ? double(bestRelease + since) : double(bestRelease) - 1;
            g->ShowAt(std::max(0.0, step));
        }
    }
    // At the end of the frame a run ended in: the physics state as a playback's last frame
    // leaves it, then the replay is kept.
    void Close();
    void SaveReplay(std::string name);
    void RaceTheNewGhost() {
        // Clearing the flag makes a second press do nothing and lets UpdateGap take the button
        // away.
        if (!newBest) return;
        newBest = false;
        // The course just won, again: the retry would otherwise move on to the next level.
        if (MenuController* m = mc.get(); m && m->challenge) {
            m->challenge->retrySameLevel = true;
            m->RetryButton();
        }
    }

    void DescribeActions(ActionList& a) const override {
        a.Add("SaveReplay", &FreeRoamReplayLink::SaveReplay);
        a.Add("RaceTheNewGhost", &FreeRoamReplayLink::RaceTheNewGhost);
    }
    void VisitFields(FieldVisitor& v) const override {
        v("recording", !playback);
        // The playback's own step stops at the recorded length, while replay.stepCount goes on
        // counting.
        v("stepCount", int64_t(playback ? playback->step : replay.stepCount));
        v("frameCount", int64_t(replay.frames.size()));
        v("inRun", inRun);
        v("startStep", int64_t(replay.startStep));
        v("finishStep", int64_t(replay.finishStep));
        v("checkpoints", int64_t(replay.checkpoints.size()));
        v("poses", int64_t(replay.poses.samples.size()));
        v("verdict", verdict);
        v("hasGhost", ghost.get() != nullptr);
        v("bestSeconds", bestSeconds);
        v("hasGap", hasGap);
        v("lastGap", lastGap);
        v("gapText", gapText.get() ? gapText->text : std::string());
        v("newBest", newBest);
        v("ghost", ghost);
    }

  private:
    bool keyWasDown_ = false;
    // How many runs this playback has closed; it indexes the recorded newBests.
    size_t runsEnded_ = 0;
    // Events wait here until RecordFrame knows the index of the frame they belong to.
    struct Routed {
        PointerEvent event;
        bool beforeFrame;
    };
    std::vector<Routed> pendingPointers_;
    // Maps a control's name to its index in controlNames, values_ and seen_. The three grow
    // together in RecordFrame, so an index from here is valid in each of them.
    std::map<std::string, uint32_t, std::less<>> names_;
    std::vector<float> values_;
    std::vector<bool> seen_;
    void Change(uint32_t frame, uint32_t index, float value) {
        // Compares bits, not numbers: 0.0 and -0.0 count as a change, and a NaN that stays the
        // same is not written again each frame.
        if (std::bit_cast<uint32_t>(value) == std::bit_cast<uint32_t>(values_[index])) return;
        values_[index] = value;
        replay.session.controls.push_back({frame, index, value});
    }

    // Ends recording but keeps what is there, so SaveReplay can still write it. A run still under
    // way no longer reaches EndRun and is not offered as a best.
    void Stop(const char* why) {
        full = true;
        DropGhost();
        Log::Info(std::string("replay: free roam is no longer recorded: ") + why);
    }
    void CheckMark() {
        ReplayPlayback& p = *playback;
        // Checks nothing beyond the recorded steps, or after the first difference, so the message
        // names the step where the two first parted.
        if (p.diverged || p.step >= p.replay.stepCount) return;
        ++p.step;
        if (p.step % Replay::kMarkInterval != 0) return;
        // Needs one stored hash for each full interval of the recorded steps.
        if (PhysicsHash(engine()) == p.replay.marks[p.step / Replay::kMarkInterval - 1]) return;
        p.diverged = true;
        p.message = "the replay no longer matches this build: the physics state differs at step " +
                    std::to_string(p.step);
        engine().Quit();
    }
    // Stores the car's pose under its step within the run. Close calls it once more, to add the
    // pose after the last step.
    void SamplePose() {
        if (MenuController* m = mc.get())
            if (VehicleController* vc = m->playerVehicle.get())
                replay.poses.Record(replay.stepCount - replay.poseBase,
                                    {vc->transform().Position(), vc->transform().Rotation()});
    }
    void BeginRun();
    void Go(const ChallengeRun& run);
    void EndRun(S how);
    void Checkpoint(const ChallengeRun& run);
    void BuildGhost();
    void DropGhost() {
        if (GhostCar* g = ghost.get()) engine().Destroy(g->gameObject());
        ghost = {};
        if (Text* t = gapText.get()) t->gameObject().SetActive(false);
    }
    void UpdateGap() {
        if (Text* t = gapText.get();
            t && t->gameObject().activeSelf() && engine().time().time >= gapUntil)
            t->gameObject().SetActive(false);
        if (GameObject* b = newGhostButton.get()) {
            // The button goes as soon as the results are left or the new ghost has been chosen.
            const MenuController* m = mc.get();
            const bool results = m && m->challenge && m->challenge->machine.Is(S::won);
            if (!results || !newBest) {
                engine().Destroy(*b);
                newGhostButton = {};
            }
        }
    }
    void Keep(Replay& r);
    void ShowNewGhostButton();
};

// Ends the frame's clock for the recorder: the scale the next frame starts with.
class FreeRoamReplayClock : public Component {
  public:
    Ref<FreeRoamReplayLink> link;
    // The scale is read at the end of a frame, because by the time RecordFrame runs, the next
    // frame's fixed steps may have changed it. PrepareReplayFrame sets this value before the frame
    // starts.
    float nextScale = 1;
    void LateUpdate() override {
        if (FreeRoamReplayLink* l = link.get()) l->LateObserve();
        nextScale = engine().time().timeScale;
    }
};

void FreeRoamReplayLink::RecordFrame() {
    float scale = 1;
    if (auto* clock = gameObject().GetComponent<FreeRoamReplayClock>()) scale = clock->nextScale;
    if (replay.frames.size() >= Replay::kMaxFrames) return Stop("too many frames");
    // The index that this frame's control changes and pointer events carry.
    const uint32_t frame = uint32_t(replay.frames.size());
    replay.frames.push_back({engine().time().unscaledDeltaTime, scale});
    // Only the controls that changed since the last frame; beside them, what the tilt layout and
    // the mouse look read from the devices themselves (the tilt sensor, the mouse's place).
    const Controls& c = engine().controls();
    std::vector<std::pair<std::string, float>> now(c.All().begin(), c.All().end());
    const InputState& in = engine().input();
    const Vec2 screenPx = in.screenSize;
    const Vec2 mouse = in.PointerPosition(0);
    now.emplace_back(kPointerX, mouse.x);
    now.emplace_back(kPointerY, mouse.y);
    now.emplace_back(kAccelX, in.acceleration.x);
    now.emplace_back(kAccelY, in.acceleration.y);
    now.emplace_back(kAccelZ, in.acceleration.z);
    for (const auto& [name, value] : now) {
        if (names_.find(name) != names_.end()) continue;
        // Names past the limit, empty ones and those over 64 characters get no index, and the loop
        // below passes them over.
        if (names_.size() >= ReplaySession::kMaxControlNames || name.empty() || name.size() > 64)
            continue;
        // The index is taken before the name is appended, so it points at the entry the next line
        // adds.
        names_.emplace(name, uint32_t(replay.session.controlNames.size()));
        replay.session.controlNames.push_back(name);
        // Starts at 0, as PrepareReplayFrame does, so a control first seen at 0 needs no change
        // written.
        values_.push_back(0);
        seen_.push_back(false);
    }
    for (const auto& [name, value] : now) {
        auto it = names_.find(name);
        if (it == names_.end()) continue;
        seen_[it->second] = true;
        Change(frame, it->second, value);
    }
    // A control gone from the map reads 0.
    for (size_t i = 0; i < seen_.size(); ++i) {
        if (!seen_[i]) Change(frame, uint32_t(i), 0);
        seen_[i] = false;
    }
    // The first frame's window size stands for the whole session; pointer places are limited by it
    // here and scaled from it in OnThisScreen.
    if (frame == 0) {
        replay.session.screenWidth = std::max(screenPx.x, 1.0f);
        replay.session.screenHeight = std::max(screenPx.y, 1.0f);
    }
    const Vec2 screen{replay.session.screenWidth, replay.session.screenHeight};
    for (const auto& [e, beforeFrame] : pendingPointers_) {
        if (replay.session.pointers.size() >= Replay::kMaxFrames) break;
        ReplaySession::Pointer p;
        p.frame = frame;
        // The low two bits hold the event's type and the 4 marks one routed before the frame: type
        // 2 is stored as 6, and RoutePointers reads both parts back.
        p.type = uint8_t(uint8_t(e.type) + (beforeFrame ? 4 : 0));
        p.id = e.id;
        // Allows one window beyond each edge: on a width of 800, x stays between -800 and 1600.
        p.x = std::clamp(e.position.x, -screen.x, 2 * screen.x);
        p.y = std::clamp(e.position.y, -screen.y, 2 * screen.y);
        replay.session.pointers.push_back(p);
    }
    pendingPointers_.clear();
}

// Compares the challenge's state with the last one seen and calls the step of the run that fits. A
// run must pass through starting, since release and end are ignored while inRun is false.
void FreeRoamReplayLink::Observe() {
    MenuController* m = mc.get();
    if (!m || !m->challenge) return;
    const ChallengeRun& run = *m->challenge;
    const S s = run.machine.state();
    if (s != lastState) {
        const S was = lastState;
        lastState = s;
        // A start (a retry starts again from the results).
        if (s == S::starting) BeginRun();
        if (s == S::running && inRun) Go(run);
        if ((s == S::won || s == S::lost) && inRun) EndRun(s);
        if (!run.machine.InChallenge() && (was == S::starting || was == S::running)) {
            inRun = false;  // cancelled
            DropGhost();
        }
    }
    // Comes after the handling of a new state, so Go has already set the counter's starting value
    // when the release is seen.
    if (s == S::running && inRun) Checkpoint(run);
}

// Clears what belongs to one run and leaves the session's frames, controls and marks alone. A kept
// replay therefore holds the session from its first frame, and runFrame says where the run begins
// in it.
void FreeRoamReplayLink::BeginRun() {
    inRun = true;
    DropGhost();
    newBest = false;
    replay.challenge = {};
    replay.challenge.runFrame = replay.frames.size();
    replay.poseBase = replay.stepCount;
    replay.poses.samples.clear();
    replay.checkpoints.clear();
    replay.startStep = replay.finishStep = 0;
    checkpointsSeen = 0;
    hasGap = false;
}

void FreeRoamReplayLink::Go(const ChallengeRun& run) {
    // Never 0, because Checkpoint and EndRun read a startStep of 0 as a run not yet released.
    replay.startStep = std::max<uint64_t>(replay.stepCount, 1);
    replay.challenge.kind = run.eventProperties.eventType;
    replay.challenge.number = run.eventProperties.eventNo;
    replay.challenge.level = run.courseLevel;
    // The course and car class form the key of the best run, so they must be set before BuildGhost
    // looks it up.
    replay.course = ChallengeCourse(run.eventProperties.eventType, run.eventProperties.eventNo,
                                    run.courseLevel);
    replay.carClass = TheManager::currentCarID;
    replay.car = TheManager::nameCar.empty() ? TheManager::currentCarID : TheManager::nameCar;
    checkpointsSeen = std::max(CheckpointOf(run), 0);
    BuildGhost();
}

void FreeRoamReplayLink::Checkpoint(const ChallengeRun& run) {
    const int now = CheckpointOf(run);
    if (now <= checkpointsSeen || replay.startStep == 0) return;
    // A counter that jumps from 2 to 4 stores two checkpoints with the same step, which keeps
    // positions in the list in line with those of the best run.
    for (; checkpointsSeen < now && replay.checkpoints.size() < Replay::kMaxCheckpoints;
         ++checkpointsSeen)
        replay.checkpoints.push_back(std::max<uint64_t>(replay.stepCount - replay.startStep, 1));
    const size_t passed = replay.checkpoints.size();
    // No gap is shown past the last checkpoint the best run holds.
    if (!ghost.get() || passed == 0 || passed > bestCheckpoints.size()) return;
    // Each side uses its own step length: 510 steps of 0.02 s against 500 of 0.02 s is 10.20 -
    // 10.00, shown as "+0.20".
    const double live = double(replay.checkpoints[passed - 1]) * engine().time().fixedDeltaTime;
    lastGap = live - double(bestCheckpoints[passed - 1]) * bestStepSeconds;
    hasGap = true;
    gapUntil = engine().time().time + 4;
    if (Text* t = gapText.get()) {
        t->text = "CHECKPOINT " + std::to_string(passed) + "  " + FormatGap(lastGap);
        // A level time takes the ahead colour.
        t->color = lastGap <= 0 ? kAhead : kBehind;
        t->gameObject().SetActive(true);
    }
}

void FreeRoamReplayLink::BuildGhost() {
    // A playback shows the run as it was; the viewer shows the ghost of today's best itself.
    if (ReplaySaveDir().empty() || playback) return;
    std::string error;
    std::optional<Replay> best =
        BestRuns(ReplaySaveDir() / "replays").Best({replay.course, replay.carClass}, &error);
    // The error stays empty when no run has been kept yet, so a first attempt on a course logs
    // nothing.
    if (!error.empty()) Log::Error("no ghost: " + error);
    // The steps are unsigned, so a release before the first pose would make the subtraction below
    // wrap around to a huge number.
    if (!best || best->poses.empty() || best->startStep < best->poseBase) return;
    bestRelease = best->startStep - best->poseBase;
    bestCheckpoints = best->checkpoints;
    bestStepSeconds = best->stepSeconds;
    bestSeconds = best->RaceSeconds();
    // The poses are moved out of the best run here, so its other values are copied first.
    ghost = &BuildGhostCar(engine(), "Ghost",
                           std::make_shared<const PoseTrack>(std::move(best->poses)));
    ghost->ShowAt(double(bestRelease));
    if (!gapText.get())
        if (MenuController* m = mc.get())
            if (GameObject* hud = m->challenge->hud.root.get()) {
                GameObject& o =
                    HudBox(engine(), "Ghost Gap", *hud, {0.5f, 1}, {0, -385}, {700, 64});
                Text& t = o.AddComponent<Text>();
                t.fontSize = 44;
                gapText = t;
            }
    if (Text* t = gapText.get()) t->gameObject().SetActive(false);
}

// Notes the result and drops the ghost, but leaves keeping the run to Close: the frame is still in
// progress, and the final hash must match the state at its end.
void FreeRoamReplayLink::EndRun(S how) {
    inRun = false;
    replay.challenge.result =
        how == S::won ? ReplayChallenge::Result::won : ReplayChallenge::Result::lost;
    // A lost run keeps a finishStep of 0.
    if (how == S::won && replay.startStep > 0) replay.finishStep = replay.stepCount;
    DropGhost();
    FreeRoamReplaySystem::Of(engine()).closing = *this;
}

void FreeRoamReplayLink::Close() {
    if (playback) {
        // As the recording decided it, whatever the save's files say now.
        const std::vector<uint8_t>& decided = playback->replay.session.newBests;
        // A run with no recorded entry counts as no new best.
        newBest = runsEnded_ < decided.size() && decided[runsEnded_] != 0;
        ++runsEnded_;
        if (newBest) ShowNewGhostButton();
        return;
    }
    SamplePose();
    // Stamped before the copy is made, so the copy carries the stamp as well.
    if (!ReplaySaveDir().empty()) StampContentHash(replay, engine().resources().dataDir());
    // The final hash and cash go into a copy, since the session goes on recording and may end
    // further runs.
    Replay r = replay;
    r.finalHash = PhysicsHash(engine());
    r.challenge.endCash = TheManager::cash;
    Keep(r);
    // Adds one entry per closed run, in order, for a playback to read by runsEnded_. The copy was
    // taken earlier, so a kept file lists the verdicts of the runs before its own.
    replay.session.newBests.push_back(newBest ? 1 : 0);
}

// Saves the session as it stands, even in the middle of a run. The name is joined to the replays
// folder, so anything that is not a plain file name is refused with an exception.
void FreeRoamReplayLink::SaveReplay(std::string name) {
    if (name.empty() || name.find('/') != std::string::npos || name == "." || name == "..")
        throw std::invalid_argument("SaveReplay wants a plain file name, got '" + name + "'");
    if (playback) throw std::invalid_argument("SaveReplay: a playback records nothing to keep");
    if (ReplaySaveDir().empty()) return;
    StampContentHash(replay, engine().resources().dataDir());
    Replay r = replay;
    r.finalHash = PhysicsHash(engine());
    r.challenge.endCash = TheManager::cash;
    if (r.challenge.kind.empty()) r.challenge.kind = "FreeRoam";
    SaveReplayAs(ReplaySaveDir() / "replays", name, r);
}

// Does nothing without a save folder, which leaves newBest false as BeginRun set it.
void FreeRoamReplayLink::Keep(Replay& r) {
    if (ReplaySaveDir().empty()) return;
    const KeptRun kept = KeepFinishedRun(
        ReplaySaveDir() / "replays", r,
        engine().HasPrefs() && engine().prefs().getInt("KeepEveryReplay", 0) != 0, "challenge");
    verdict = kept.text;
    if (kept.verdict == BestRuns::Verdict::NewBest) {
        newBest = true;
        ShowNewGhostButton();
    }
}

void FreeRoamReplayLink::ShowNewGhostButton() {
    MenuController* m = mc.get();
    FinishedParentCtrl* fp = m && m->challenge ? m->challenge->hud.finishedParent.get() : nullptr;
    GameObject* win = fp ? fp->win.get() : nullptr;
    // Without a win panel there is nowhere to put the button, and one that already exists is not
    // doubled.
    if (!win || newGhostButton.get()) return;
    GameObject& b = HudBox(engine(), "Race Ghost", *win, {0.5f, 0}, {0, 60}, {520, 90});
    b.AddComponent<Image>().color = Color(0.35f, 0.75f, 1.0f, 0.95f);
    Ref<FreeRoamReplayLink> self = *this;
    b.AddComponent<Button>().AddListener([self] {
        if (FreeRoamReplayLink* l = self.get()) l->RaceTheNewGhost();
    });
    GameObject& label = HudBox(engine(), "Label", b, {0.5f, 0.5f}, {0, 0}, {500, 80});
    Text& t = label.AddComponent<Text>();
    t.text = "RACE THE NEW GHOST";
    t.fontSize = 38;
    t.color = Color(0.05f, 0.08f, 0.15f, 1);
    newGhostButton = &b;
}

void FreeRoamReplaySystem::OnInput(Engine& engine) {
    ReplayPlayback* p = feeding;
    // Cleared before use, so a frame that was not prepared keeps the input of the devices.
    feeding = nullptr;
    if (!p) return;
    Controls& c = engine.controls();
    c.Clear();
    const std::vector<std::string>& names = p->replay.session.controlNames;
    InputState& in = engine.input();
    Vec2 mouse{0, 0};
    // Names that start with '@' go back to the pointer or the tilt sensor and the rest to the
    // controls. Reading the first character relies on names not being empty, which RecordFrame
    // sees to.
    for (size_t i = 0; i < names.size() && i < p->controlValues.size(); ++i) {
        const float v = p->controlValues[i];
        if (names[i][0] != '@')
            c.Set(names[i], v);
        else if (names[i] == kPointerX)
            mouse.x = v;
        else if (names[i] == kPointerY)
            mouse.y = v;
        else if (names[i] == kAccelX)
            in.acceleration.x = v;
        else if (names[i] == kAccelY)
            in.acceleration.y = v;
        else if (names[i] == kAccelZ)
            in.acceleration.z = v;
    }
    // The mouse's place, without an event for the UI (its events are replayed as they were).
    mouse = OnThisScreen(p->replay.session, in, mouse);
    if (mouse != in.PointerPosition(0)) {
        in.PointerMove(0, mouse);
        (void)in.TakePointerEvents();
    }
    // The frame's pointer events from devices, where the devices' are routed.
    RoutePointers(engine, *p, false);
}

// Routes the recorded pointer events of the frame being played: those of scripts (routed
// before the frame began) or those of devices (in its input step).
void RoutePointers(Engine& engine, ReplayPlayback& p, bool beforeFrame) {
    const std::vector<ReplaySession::Pointer>& pointers = p.replay.session.pointers;
    UiSystem* ui = engine.GetSystem<UiSystem>();
    // PrepareReplayFrame routes script events before it raises p.frame, and OnInput runs after
    // that. With p.frame at 10, both calls work on frame 10: first directly, then as 11 - 1.
    const size_t frame = beforeFrame ? p.frame : p.frame - 1;
    // Each kind has its cursor: every event is played once, in its own turn.
    size_t& next = beforeFrame ? p.nextScriptPointer : p.nextPointer;
    for (; next < pointers.size() && pointers[next].frame <= frame; ++next) {
        const ReplaySession::Pointer& e = pointers[next];
        // Events of the other kind are stepped over, since the other cursor reaches them in its
        // own pass.
        if (((e.type & 4) != 0) != beforeFrame) continue;
        if (ui)
            ui->Route(engine, {PointerEvent::Type(e.type & 3), e.id,
                               OnThisScreen(p.replay.session, engine.input(), {e.x, e.y})});
    }
}

void FreeRoamReplaySystem::OnEndOfFrame(Engine&) {
    if (FreeRoamReplayLink* l = closing.get()) l->Close();
    closing = {};
}

}  // namespace

// This text is stored in the replay and is part of the best run's key, so a change of format would
// leave runs already kept without a match. ("drift", "3", 2) gives "drift 3 level 2".
std::string ChallengeCourse(const std::string& kind, const std::string& number, int level) {
    return kind + " " + number + " level " + std::to_string(level);
}

ReplayPlayback::~ReplayPlayback() = default;

// Sets up the state a session starts from. An armed free roam playback gets the recorded one, with
// the player's own put aside; when nothing is armed, the present state is captured for the
// recording.
FreeRoamReplayStart BeginFreeRoamReplay(Engine& engine) {
    FreeRoamReplayStart s;
    const std::shared_ptr<ReplayPlayback> armed = ArmedPlayback();
    if (ReplayPlayback* p = armed && armed->replay.freeRoam() ? armed.get() : nullptr) {
        // The recorded save, hour and drive mode, on a store of the playback's own.
        const ReplaySession& rs = p->replay.session;
        auto store = PreferenceStore::InMemory();
        for (const PrefEntry& e : rs.prefs) {
            if (e.kind == PrefKind::Int) store->setInt(e.key, e.intValue);
            if (e.kind == PrefKind::Float) store->setFloat(e.key, e.floatValue);
            if (e.kind == PrefKind::String) store->setString(e.key, e.stringValue);
        }
        std::unique_ptr<PreferenceStore> was = engine.SwapPrefs(std::move(store));
        // On a second call the store swapped out is the playback's earlier one, so the first one
        // put aside, the player's, is kept.
        if (!p->keptPrefs) p->keptPrefs = std::move(was);
        if (!p->keptState) {
            p->keptState = true;
            p->keptHour = TheManager::theGameHour;
            p->keptDriveMode = int(TheManager::driveMode);
        }
        TheManager::theGameHour = rs.gameHour;
        TheManager::driveMode = DriveMode(rs.driveMode);
        // The recorded amounts are written after GetMoney, so they stand whatever it loaded.
        if (rs.moneyLoaded) {
            TheManager::GetMoney();
            TheManager::cash = rs.cash;
            TheManager::diamond = rs.diamond;
        } else {
            TheManager::ForgetMoney();
        }
    }
    s.clock = BeginRaceReplay(engine);
    if (!armed) {
        if (engine.HasPrefs()) s.session.prefs = engine.prefs().Entries();
        s.session.gameHour = TheManager::theGameHour;
        s.session.driveMode = int(TheManager::driveMode);
        s.session.moneyLoaded = TheManager::MoneyLoaded();
        s.session.cash = TheManager::cash;
        s.session.diamond = TheManager::diamond;
    }
    return s;
}

// Takes the result of BeginFreeRoamReplay. The link and its clock share one object, because
// RecordFrame looks for the clock on its own object.
void AttachFreeRoamReplay(Engine& engine, FreeRoamReplayStart start) {
    GameObject& obj = engine.CreateObject("FreeRoam Replay");
    auto& link = obj.AddComponent<FreeRoamReplayLink>();
    obj.AddComponent<FreeRoamReplayClock>().link = link;
    link.mc = engine.FindObjectOfType<MenuController>();
    FreeRoamReplaySystem::Of(engine);
    if (std::shared_ptr<ReplayPlayback> p = ArmedPlayback()) {
        // Disarmed once taken, so the next session does not pick up the same playback; the local
        // pointer keeps it alive.
        ArmReplayPlayback(nullptr);
        link.playback = std::move(p);
        return;
    }
    Replay& r = link.replay;
    r.gameVersion = SL_VERSION;
    r.seed = ReplaySeed();
    r.scene = "Freeroam";
    r.stepSeconds = engine.time().fixedDeltaTime;
    r.start = start.clock;
    r.session = std::move(start.session);
    // No LateUpdate has run yet, so the first frame's scale is set by hand.
    if (auto* clock = obj.GetComponent<FreeRoamReplayClock>())
        clock->nextScale = engine.time().timeScale;
}

// Sets up the next recorded frame and returns its time step, or 0 when none are left.
float PrepareReplayFrame(Engine& engine, ReplayPlayback& p) {
    if (p.frame >= p.replay.frames.size()) return 0;
    const ReplayFrame& f = p.replay.frames[p.frame];
    engine.time().timeScale = f.timeScale;
    if (p.replay.freeRoam()) {
        const ReplaySession& s = p.replay.session;
        p.controlValues.resize(s.controlNames.size(), 0);
        // Applies the changes up to this frame and leaves other controls at their last value. It
        // relies on changes being in frame order, as RecordFrame writes them, and on each index
        // lying within controlNames.
        for (; p.nextChange < s.controls.size() && s.controls[p.nextChange].frame <= p.frame;
             ++p.nextChange)
            p.controlValues[s.controls[p.nextChange].name] = s.controls[p.nextChange].value;
        FreeRoamReplaySystem::Of(engine).feeding = &p;
        RoutePointers(engine, p, true);
    }
    ++p.frame;
    return f.dt;
}

// Puts back what BeginFreeRoamReplay set aside. Each part is cleared once returned, so a second
// call restores nothing twice.
void EndReplayPlayback(Engine& engine, ReplayPlayback& p) {
    if (auto* s = engine.GetSystem<FreeRoamReplaySystem>(); s && s->feeding == &p)
        s->feeding = nullptr;
    // The store goes back first, so that GetMoney below runs with the player's own store in place.
    if (p.keptPrefs) engine.SwapPrefs(std::move(p.keptPrefs));
    if (p.keptState) {
        p.keptState = false;
        TheManager::theGameHour = p.keptHour;
        TheManager::driveMode = DriveMode(p.keptDriveMode);
        if (engine.HasPrefs()) TheManager::GetMoney();
    }
}

// Returns an empty text when the playback ended as recorded, and otherwise says how the two
// differ.
std::string ReplayResultMismatch(Engine& engine, const Replay& r) {
    if (!r.freeRoam()) {
        const int place = RaceFinishPlace(engine);
        if (place != r.finishPlace)
            return "the car finished " + std::to_string(place) + ", recorded " +
                   std::to_string(r.finishPlace);
        return {};
    }
    const MenuController* m = engine.FindObjectOfType<MenuController>();
    // Without a controller or a challenge the state counts as free roam, which compares as
    // unfinished.
    const S s = m && m->challenge ? m->challenge->machine.state() : S::freeRoam;
    const ReplayChallenge::Result now = s == S::won    ? ReplayChallenge::Result::won
                                        : s == S::lost ? ReplayChallenge::Result::lost
                                                       : ReplayChallenge::Result::unfinished;
    if (now == r.challenge.result) {
        // Cash is compared once the results agree, so a different result is reported as such and
        // not as a difference in money.
        if (TheManager::cash != r.challenge.endCash)
            return "the run ended with " + std::to_string(TheManager::cash) + " cash, recorded " +
                   std::to_string(r.challenge.endCash);
        return {};
    }
    auto name = [](ReplayChallenge::Result x) {
        return x == ReplayChallenge::Result::won    ? "won"
               : x == ReplayChallenge::Result::lost ? "lost"
                                                    : "not finished";
    };
    return std::string("the run ended ") + name(now) + ", recorded " + name(r.challenge.result);
}

}  // namespace sl
