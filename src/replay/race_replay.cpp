/*
 * Records a race step by step, or drives one from a recording and checks it on the way.
 * BeginRaceReplay runs before the build and AttachRaceReplay after it, which adds a
 * RaceReplayPlayer for an armed playback, else a RaceReplayRecorder and a RaceGhostLink. The
 * recorder fills its Replay during the race, then has it kept and passes the time to the ghost
 * link. The player feeds stored controls back by step number, so both components must count steps
 * and hash the physics at the same point of a step. Save folder, seed and armed playback are
 * shared by the whole process.
 */
#include "replay/race_replay.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <fstream>

#include "platform/core/component.h"
#include "platform/core/engine.h"
#include "platform/core/fields.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/random.h"
#include "platform/core/transform.h"
#include "platform/physics/physics_system.h"
#include "platform/store/preference_store.h"
#include "platform/ui/graphic.h"
#include "race/ai_control.h"
#include "race/car_control.h"
#include "race/car_engine.h"
#include "race/race_car_body.h"
#include "race/race_scene_objects.h"
#include "race/track_manager.h"
#include "race/ui_manager.h"
#include "replay/best_runs.h"
#include "replay/race_ghost.h"
#include "replay/replays_menu.h"

namespace sl {

namespace {

// After the drivers (0), before the cars step on their input (10).
const bool kOrderSet =
    (SetExecutionOrder("RaceReplayRecorder", 5), SetExecutionOrder("RaceReplayPlayer", 5), true);

std::filesystem::path& SaveDir() {
    static std::filesystem::path dir;
    return dir;
}
uint64_t& Seed() {
    static uint64_t seed = 0;
    return seed;
}
std::shared_ptr<ReplayPlayback>& Armed() {
    static std::shared_ptr<ReplayPlayback> p;
    return p;
}

// The enabled component is the one driving, and CarControl wins if both are on. Null means that
// neither drives the car.
const DriverInput* DriverOf(GameObject& player) {
    if (auto* c = player.GetComponent<CarControl>(); c && c->enabled()) return &c->lastInput;
    if (auto* a = player.GetComponent<AiControl>(); a && a->enabled()) return &a->lastInput;
    return nullptr;
}

// Steps are numbered from 1 as they begin, while a pose is filed under the number of steps already
// done. The pose sampled in the release step is therefore number startStep - 1, and RaceGhostLink
// relies on that to hold the ghost on the grid.
class RaceReplayRecorder : public Component {
  public:
    Ref<CarEngine> player;
    Ref<UiManager> ui;
    Ref<TrackManager> tracker;
    Ref<RaceGhostLink> ghostLink;
    Replay replay;
    bool done = false;
    std::string verdict;  // what became of the finished run: "new best", "slower", ...

    void FixedUpdate() override {
        if (done) return;
        // The pose after the steps so far, before this step moves the car on.
        SamplePose();
        ++replay.stepCount;
        UiManager* m = ui.get();
        if (replay.startStep == 0 && m && m->running) replay.startStep = replay.stepCount;
        // Adds one entry per checkpoint, in order, since the ghost link looks up checkpoint n at
        // index n - 1. A count that jumps from 2 to 4 within one step adds two entries with the
        // same step number.
        if (replay.startStep != 0 && m)
            if (TrackManager* t = tracker.get())
                for (int passed = RaceCheckpointsPassed(*t, m->totalLaps);
                     int(replay.checkpoints.size()) < passed &&
                     replay.checkpoints.size() < Replay::kMaxCheckpoints;)
                    replay.checkpoints.push_back(replay.stepCount - replay.startStep);
        if (!replay.computerDriven) {
            CarEngine* car = player.get();
            const DriverInput* in = car ? DriverOf(car->gameObject()) : nullptr;
            // A step without a driver stores an empty input, so that steps[n] stays the input of
            // the step after n finished ones when it is played back.
            replay.steps.push_back(in ? *in : DriverInput{});
        }
        // Taken after the drivers have run and before the cars move, the same point at which
        // RaceReplayPlayer hashes. Moving one without the other would make good replays count as
        // diverged.
        if (replay.stepCount % Replay::kMarkInterval == 0)
            replay.marks.push_back(PhysicsHash(engine()));
    }
    void Update() override {
        if (done) return;
        // Stored before the tests below, so the frame in which the race ends is part of the
        // recording too.
        replay.frames.push_back({engine().time().unscaledDeltaTime, engine().time().timeScale});
        UiManager* m = ui.get();
        if (replay.frames.size() >= Replay::kMaxFrames || replay.stepCount >= Replay::kMaxSteps) {
            done = true;  // too long to keep; the race goes on unrecorded
            return;
        }
        if (!m || !m->raceEnded) return;
        done = true;
        replay.finalHash = PhysicsHash(engine());
        replay.finishPlace = std::clamp(m->finishPosition, 0, 8);
        if (replay.startStep != 0) replay.finishStep = replay.stepCount;
        // FixedUpdate samples before it counts, so the pose after the last step is missing until
        // this call adds it. Keep comes last because it hands the replay on as it stands.
        SamplePose();
        Keep();
    }

    // The run so far, as a replay named `name` in the save's replays/ folder (scripts and tests
    // keep a run that has not finished). Only a plain file name is taken.
    void SaveReplay(std::string name) {
        if (name.empty() || name.find('/') != std::string::npos || name == "." || name == "..")
            throw std::invalid_argument("SaveReplay wants a plain file name, got '" + name + "'");
        // The stamp goes on the member and not on the copy, so a second save need not read the
        // content files again. The final hash and place go on the copy alone, because the
        // recording carries on.
        StampContentHash(replay, engine().resources().dataDir());
        Replay r = replay;
        r.finalHash = PhysicsHash(engine());
        if (UiManager* m = ui.get()) r.finishPlace = std::clamp(m->finishPosition, 0, 8);
        if (!SaveDir().empty()) SaveReplayAs(SaveDir() / "replays", name, r);
    }
    void DescribeActions(ActionList& a) const override {
        a.Add("SaveReplay", &RaceReplayRecorder::SaveReplay);
    }
    void VisitFields(FieldVisitor& v) const override {
        v("stepCount", int64_t(replay.stepCount));
        v("frameCount", int64_t(replay.frames.size()));
        v("startStep", int64_t(replay.startStep));
        v("finishStep", int64_t(replay.finishStep));
        v("checkpoints", int64_t(replay.checkpoints.size()));
        v("poses", int64_t(replay.poses.samples.size()));
        v("verdict", verdict);
    }

  private:
    void SamplePose() {
        if (CarEngine* car = player.get())
            replay.poses.Record(replay.stepCount,
                                {car->transform().Position(), car->transform().Rotation()});
    }

    // Only the best run on the course with this car class is kept (its old best replaced);
    // with the preference KeepEveryReplay set, every finished race is kept besides.
    void Keep() {
        bool isNewBest = false;
        // Without a save folder nothing is kept and the run cannot be a new best, but the ghost
        // link is still told, so the finishing time can be shown.
        if (!SaveDir().empty()) {
            StampContentHash(replay, engine().resources().dataDir());
            const KeptRun kept = KeepFinishedRun(
                SaveDir() / "replays", replay,
                engine().HasPrefs() && engine().prefs().getInt("KeepEveryReplay", 0) != 0, "race");
            verdict = kept.text;
            isNewBest = kept.verdict == BestRuns::Verdict::NewBest;
        }
        if (RaceGhostLink* link = ghostLink.get())
            link->RunFinished(replay.RaceSeconds(), isNewBest);
    }
};

// Stands in for the driver and checks the physics as it goes. The playback's step is the number of
// steps fed so far, which makes it the index of the next input as well.
class RaceReplayPlayer : public Component {
  public:
    Ref<CarEngine> player;
    std::shared_ptr<ReplayPlayback> playback;

    void Start() override {
        // Recorded controls replace the player's own; a computer driver decides again.
        if (CarEngine* car = player.get(); car && !playback->replay.computerDriven) {
            if (auto* c = car->gameObject().GetComponent<CarControl>()) c->SetEnabled(false);
            if (auto* a = car->gameObject().GetComponent<AiControl>()) a->SetEnabled(false);
        }
    }
    void FixedUpdate() override {
        ReplayPlayback& p = *playback;
        // Past the last recorded step there is no input left to index, so the car gets no more
        // from here.
        if (p.diverged || p.step >= p.replay.stepCount) return;
        CarEngine* car = player.get();
        if (car && !p.replay.computerDriven) DriveCar(*car, p.replay.steps[p.step]);
        ++p.step;
        if (p.step % Replay::kMarkInterval == 0) {
            // marks[0] belongs to the end of the first interval: if kMarkInterval were 100, step
            // 200 would be compared with marks[1].
            const uint64_t want = p.replay.marks[p.step / Replay::kMarkInterval - 1];
            if (PhysicsHash(engine()) != want) {
                // The flag also keeps later calls from feeding more steps, should the engine still
                // run some after Quit.
                p.diverged = true;
                p.message =
                    "the replay no longer matches this build: the physics state differs "
                    "at step " +
                    std::to_string(p.step);
                engine().Quit();
            }
        }
    }
};

}  // namespace

uint64_t PhysicsHash(Engine& engine) {
    const PhysicsSystem* ps = engine.GetSystem<PhysicsSystem>();
    // Without a physics system the hash is 0 in recording and playback alike, so the marks still
    // agree.
    return ps ? ps->StateHash() : 0;
}

uint64_t ContentHash(const std::filesystem::path& dataDir) {
    std::vector<std::filesystem::path> files;
    std::error_code ec;
    for (auto it = std::filesystem::recursive_directory_iterator(dataDir, ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec))
        // Key bindings do not drive a replay (its controls are recorded), so changing them keeps
        // replays playable.
        if (it->is_regular_file(ec) && it->path() != dataDir / "input.json")
            files.push_back(it->path());
    // A directory walk has no fixed order and the hash depends on order, so without the sort the
    // same files could give different hashes.
    std::sort(files.begin(), files.end());
    uint64_t h = 1469598103934665603ull;
    auto mix = [&](const char* p, size_t n) {
        for (size_t i = 0; i < n; ++i) h = (h ^ uint8_t(p[i])) * 1099511628211ull;
    };
    for (const auto& f : files) {
        // Relative names with forward slashes keep the hash independent of where the data folder
        // lies.
        const std::string rel = std::filesystem::relative(f, dataDir, ec).generic_string();
        // The + 1 takes in the string's closing zero byte, which parts the name from the content.
        // Without it a file "ab" holding "c" would feed in the same bytes as a file "a" holding
        // "bc".
        mix(rel.data(), rel.size() + 1);
        std::ifstream in(f, std::ios::binary);
        // A read that meets the end of the file fails but still reports the bytes it got, hence
        // the gcount test: 70000 bytes arrive as 65536 and then 4464.
        char buf[65536];
        while (in.read(buf, sizeof buf) || in.gcount() > 0) mix(buf, size_t(in.gcount()));
    }
    return h;
}

void StampContentHash(Replay& r, const std::filesystem::path& dataDir) {
    if (r.contentHash == 0) r.contentHash = ContentHash(dataDir);
}

void SetReplaySaveDir(const std::filesystem::path& saveDir, uint64_t seed) {
    SaveDir() = saveDir;
    Seed() = seed;
}

const std::filesystem::path& ReplaySaveDir() {
    return SaveDir();
}

void ArmReplayPlayback(std::shared_ptr<ReplayPlayback> playback) {
    Armed() = std::move(playback);
}

std::shared_ptr<ReplayPlayback> ArmedPlayback() {
    return Armed();
}

uint64_t ReplaySeed() {
    return Seed();
}

int RaceFinishPlace(Engine& engine) {
    const UiManager* ui = engine.FindObjectOfType<UiManager>();
    return ui ? ui->finishPosition : 0;
}

ReplayStart BeginRaceReplay(Engine& engine) {
    Time& t = engine.time();
    // Clock and random state have to be back before the builder uses either, or the race would
    // start differently. The playback stays armed, because AttachRaceReplay has yet to take it.
    if (const auto& p = Armed()) {
        const ReplayStart& s = p->replay.start;
        t.time = s.time;
        t.unscaledTime = s.unscaledTime;
        t.fixedTime = s.fixedTime;
        t.fixedAccumulator = s.fixedAccumulator;
        GlobalRandom().SetState(s.random);
    }
    // Read after the restore, so one return serves both cases, and before the build, whose random
    // draws a playback must repeat.
    return {t.time, t.unscaledTime, t.fixedTime, t.fixedAccumulator, GlobalRandom().State()};
}

namespace {

// The ghost of the best run, the gap read-out and the new-ghost button, wired to the HUD.
RaceGhostLink& AttachGhost(Engine& engine, GameObject& obj, const RaceSceneObjects& race,
                           const RunKey& key) {
    // A lookup that fails leaves its reference empty, and the link skips what it lacks, so a HUD
    // without these objects costs the read-out but not the race.
    auto& link = obj.AddComponent<RaceGhostLink>();
    link.ui = race.ui;
    if (!race.trackers.empty()) link.tracker = race.trackers.front();
    if (UiManager* ui = race.ui.get())
        if (GameObject* hud = ui->instMenuUi.get()) {
            if (Transform* t = hud->transform().Find("Ghost Gap"))
                link.gapText = t->gameObject().GetComponent<Text>();
            if (Transform* t = hud->transform().Find("Final Menu/Final Time"))
                link.finalTime = t->gameObject().GetComponent<Text>();
            if (Transform* t = hud->transform().Find("Final Menu/Race Ghost"))
                link.newGhostButton = &t->gameObject();
        }
    if (SaveDir().empty()) return link;
    std::string error;
    // Looked up before this run can be kept, so the ghost and the time to beat stay those of the
    // earlier best until the scene is built again.
    std::optional<Replay> best = BestRuns(SaveDir() / "replays").Best(key, &error);
    if (!error.empty()) Log::Error("no ghost: " + error);
    if (!best || best->poses.empty()) return link;
    link.bestStart = best->startStep;
    link.bestCheckpoints = best->checkpoints;
    link.bestStepSeconds = best->stepSeconds;
    link.bestSeconds = best->RaceSeconds();
    GhostLook look;
    if (!race.cars.empty())
        if (CarEngine* car = race.cars.front().get()) {
            const RaceCarBodyShape shape;
            look.shellSize = shape.shellSize;
            look.shellCenter = shape.shellCenter;
            look.halfTrack = shape.halfTrack;
            look.halfWheelbase = shape.halfWheelbase;
            look.wheelRadius = shape.wheelRadius;
            look.wheelWidth = shape.wheelWidth;
            // The car's resting contact depth lowers the wheel centres, so the ghost sits on the
            // road as the real car does: a radius of 0.34 with a depth of 0.02 gives 0.32.
            look.wheelCentreY = shape.wheelRadius - RestContactDepth(shape, *car);
        }
    link.ghost = &BuildGhostCar(engine, "Ghost",
                                std::make_shared<const PoseTrack>(std::move(best->poses)), look);
    return link;
}

}  // namespace

void AttachRaceReplay(Engine& engine, const RaceSceneObjects& race, bool computerDrivesPlayer,
                      const ReplayStart& start, const RunKey& key) {
    GameObject& obj = engine.CreateObject("Race Replay");
    Ref<CarEngine> player = race.cars.empty() ? Ref<CarEngine>() : race.cars.front();
    // Taking the pointer out disarms the playback, so a race built after this one is recorded as
    // usual. The early return leaves out the recorder, so watching a replay does not save another
    // run.
    if (std::shared_ptr<ReplayPlayback> p = std::move(Armed())) {
        // A playback shows the run as it was: no ghost of a later best over it.
        Armed().reset();
        auto& c = obj.AddComponent<RaceReplayPlayer>();
        c.player = player;
        c.playback = std::move(p);
        return;
    }
    obj.AddComponent<ReplaysOpener>();  // the results' REPLAYS button
    auto& c = obj.AddComponent<RaceReplayRecorder>();
    c.player = player;
    c.ui = race.ui;
    if (!race.trackers.empty()) c.tracker = race.trackers.front();
    c.ghostLink = &AttachGhost(engine, obj, race, key);
    c.replay.course = key.course;
    c.replay.carClass = key.carClass;
    // Checkpoints are kept as step counts, so a later race needs this run's own step length to
    // turn them into seconds.
    c.replay.stepSeconds = engine.time().fixedDeltaTime;
    c.replay.gameVersion = SL_VERSION;
    c.replay.seed = Seed();
    c.replay.scene = computerDrivesPlayer ? "race_auto" : "race";
    c.replay.computerDriven = computerDrivesPlayer;
    if (CarEngine* car = player.get()) c.replay.car = car->gameObject().name();
    c.replay.start = start;
}

std::string ReplayMismatch(const Replay& r, const std::filesystem::path& dataDir) {
    // The version is compared first because that is cheap, while ContentHash has to read the
    // content files.
    if (r.gameVersion != SL_VERSION)
        return "the replay was recorded by version " + r.gameVersion + "; this is version " +
               SL_VERSION + ", which cannot play it back the same";
    if (r.contentHash != ContentHash(dataDir))
        return "the replay was recorded on other content than " + dataDir.string() +
               " holds now; it cannot be played back the same";
    return {};
}

}  // namespace sl
