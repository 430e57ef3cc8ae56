#include "replay/race_replay.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <fstream>

#include "platform/core/component.h"
#include "platform/core/engine.h"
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
const bool kOrderSet = (SetExecutionOrder("RaceReplayRecorder", 5),
                        SetExecutionOrder("RaceReplayPlayer", 5), true);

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
        CarEngine* car = player.get();
        const DriverInput* in = car ? DriverOf(car->gameObject()) : nullptr;
        replay.steps.push_back(in ? *in : DriverInput{});
        if (replay.steps.size() % Replay::kMarkInterval == 0)
            replay.marks.push_back(PhysicsHash(engine()));
    }
    void Update() override {
        if (done) return;
        replay.frames.push_back({engine().time().unscaledDeltaTime, engine().time().timeScale});
        UiManager* m = ui.get();
        if (replay.frames.size() >= Replay::kMaxFrames || replay.steps.size() >= Replay::kMaxSteps) {
            done = true;  // too long to keep; the race goes on unrecorded
            return;
        }
        if (!m || !m->raceEnded) return;
        done = true;
        replay.finalHash = PhysicsHash(engine());
        replay.finishPlace = std::clamp(m->finishPosition, 0, 8);
        Write();
    }

  private:
    void Write() {
        if (SaveDir().empty()) return;
        const std::filesystem::path dir = SaveDir() / "replays";
        std::error_code ec;
        std::filesystem::create_directories(dir, ec);
        char name[64];
        const std::time_t now = std::time(nullptr);
        std::tm tm{};
        gmtime_r(&now, &tm);
        std::strftime(name, sizeof name, "race-%Y%m%d-%H%M%S.slreplay", &tm);
        std::string error;
        if (!WriteReplayFile((dir / name).string(), replay, error))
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
        // The recorded controls replace the player's driver, whoever it was.
        if (CarEngine* car = player.get()) {
            if (auto* c = car->gameObject().GetComponent<CarControl>()) c->SetEnabled(false);
            if (auto* a = car->gameObject().GetComponent<AiControl>()) a->SetEnabled(false);
        }
    }
    void FixedUpdate() override {
        ReplayPlayback& p = *playback;
        if (p.diverged || p.step >= p.replay.steps.size()) return;
        if (CarEngine* car = player.get()) DriveCar(*car, p.replay.steps[p.step]);
        ++p.step;
        if (p.step % Replay::kMarkInterval == 0) {
            const uint64_t want = p.replay.marks[p.step / Replay::kMarkInterval - 1];
            if (PhysicsHash(engine()) != want) {
                p.diverged = true;
                p.message = "the replay no longer matches this build: the physics state differs "
                            "at step " + std::to_string(p.step);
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
        if (it->is_regular_file(ec)) files.push_back(it->path());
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

void ArmReplayPlayback(std::shared_ptr<ReplayPlayback> playback) { Armed() = std::move(playback); }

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
