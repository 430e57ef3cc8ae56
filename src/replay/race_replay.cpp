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
#include "platform/physics/physics_system.h"
#include "race/ai_control.h"
#include "race/car_control.h"
#include "race/car_engine.h"
#include "race/race_scene_objects.h"
#include "race/ui_manager.h"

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

const DriverInput* DriverOf(GameObject& player) {
    if (auto* c = player.GetComponent<CarControl>(); c && c->enabled()) return &c->lastInput;
    if (auto* a = player.GetComponent<AiControl>(); a && a->enabled()) return &a->lastInput;
    return nullptr;
}

class RaceReplayRecorder : public Component {
  public:
    Ref<CarEngine> player;
    Ref<UiManager> ui;
    Replay replay;
    bool done = false;

    void FixedUpdate() override {
        if (done) return;
        ++replay.stepCount;
        if (!replay.computerDriven) {
            CarEngine* car = player.get();
            const DriverInput* in = car ? DriverOf(car->gameObject()) : nullptr;
            replay.steps.push_back(in ? *in : DriverInput{});
        }
        if (replay.stepCount % Replay::kMarkInterval == 0)
            replay.marks.push_back(PhysicsHash(engine()));
    }
    void Update() override {
        if (done) return;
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
        char name[64];
        const std::time_t now = std::time(nullptr);
        std::tm tm{};
        gmtime_r(&now, &tm);
        std::strftime(name, sizeof name, "race-%Y%m%d-%H%M%S.slreplay", &tm);
        Write(replay, name);
    }

    // The run so far, as a replay named `name` in the save's replays/ folder (scripts and tests
    // keep a run that has not finished). Only a plain file name is taken.
    void SaveReplay(std::string name) {
        if (name.empty() || name.find('/') != std::string::npos || name == "." || name == "..")
            throw std::invalid_argument("SaveReplay wants a plain file name, got '" + name + "'");
        Replay r = replay;
        r.finalHash = PhysicsHash(engine());
        if (UiManager* m = ui.get()) r.finishPlace = std::clamp(m->finishPosition, 0, 8);
        Write(r, name);
    }
    void DescribeActions(ActionList& a) const override {
        a.Add("SaveReplay", &RaceReplayRecorder::SaveReplay);
    }
    void VisitFields(FieldVisitor& v) const override {
        v("stepCount", int64_t(replay.stepCount));
        v("frameCount", int64_t(replay.frames.size()));
    }

  private:
    static void Write(const Replay& r, const std::string& name) {
        if (SaveDir().empty()) return;
        const std::filesystem::path dir = SaveDir() / "replays";
        std::error_code ec;
        std::filesystem::create_directories(dir, ec);
        std::string error;
        if (!WriteReplayFile((dir / name).string(), r, error))
            Log::Error("replay not saved: " + error);
        else
            Log::Info("replay saved: " + (dir / name).string());
    }
};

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
        if (p.diverged || p.step >= p.replay.stepCount) return;
        CarEngine* car = player.get();
        if (car && !p.replay.computerDriven) DriveCar(*car, p.replay.steps[p.step]);
        ++p.step;
        if (p.step % Replay::kMarkInterval == 0) {
            const uint64_t want = p.replay.marks[p.step / Replay::kMarkInterval - 1];
            if (PhysicsHash(engine()) != want) {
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
    std::sort(files.begin(), files.end());
    uint64_t h = 1469598103934665603ull;
    auto mix = [&](const char* p, size_t n) {
        for (size_t i = 0; i < n; ++i) h = (h ^ uint8_t(p[i])) * 1099511628211ull;
    };
    for (const auto& f : files) {
        const std::string rel = std::filesystem::relative(f, dataDir, ec).generic_string();
        mix(rel.data(), rel.size() + 1);
        std::ifstream in(f, std::ios::binary);
        char buf[65536];
        while (in.read(buf, sizeof buf) || in.gcount() > 0) mix(buf, size_t(in.gcount()));
    }
    return h;
}

void SetReplaySaveDir(const std::filesystem::path& saveDir, uint64_t seed) {
    SaveDir() = saveDir;
    Seed() = seed;
}

void ArmReplayPlayback(std::shared_ptr<ReplayPlayback> playback) {
    Armed() = std::move(playback);
}

ReplayStart BeginRaceReplay(Engine& engine) {
    Time& t = engine.time();
    if (const auto& p = Armed()) {
        const ReplayStart& s = p->replay.start;
        t.time = s.time;
        t.unscaledTime = s.unscaledTime;
        t.fixedTime = s.fixedTime;
        t.fixedAccumulator = s.fixedAccumulator;
        GlobalRandom().SetState(s.random);
    }
    return {t.time, t.unscaledTime, t.fixedTime, t.fixedAccumulator, GlobalRandom().State()};
}

void AttachRaceReplay(Engine& engine, const RaceSceneObjects& race, bool computerDrivesPlayer,
                      const ReplayStart& start) {
    GameObject& obj = engine.CreateObject("Race Replay");
    Ref<CarEngine> player = race.cars.empty() ? Ref<CarEngine>() : race.cars.front();
    if (std::shared_ptr<ReplayPlayback> p = std::move(Armed())) {
        Armed().reset();
        auto& c = obj.AddComponent<RaceReplayPlayer>();
        c.player = player;
        c.playback = std::move(p);
        return;
    }
    auto& c = obj.AddComponent<RaceReplayRecorder>();
    c.player = player;
    c.ui = race.ui;
    c.replay.gameVersion = SL_VERSION;
    c.replay.contentHash = ContentHash(engine.resources().dataDir());
    c.replay.seed = Seed();
    c.replay.scene = computerDrivesPlayer ? "race_auto" : "race";
    c.replay.computerDriven = computerDrivesPlayer;
    if (CarEngine* car = player.get()) c.replay.car = car->gameObject().name();
    c.replay.start = start;
}

std::string ReplayMismatch(const Replay& r, const std::filesystem::path& dataDir) {
    if (r.gameVersion != SL_VERSION)
        return "the replay was recorded by version " + r.gameVersion + "; this is version " +
               SL_VERSION + ", which cannot play it back the same";
    if (r.contentHash != ContentHash(dataDir))
        return "the replay was recorded on other content than " + dataDir.string() +
               " holds now; it cannot be played back the same";
    return {};
}

}  // namespace sl
