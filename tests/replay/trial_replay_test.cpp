// Challenge runs as replays: a time trial recorded in free roam plays back to its state and
// result, the ghost of its best run changes nothing in the physics and triggers no checkpoint,
// and the file's new variant reads back while the lap-race files before it still do.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "app/replay_run.h"
#include "app/scenario.h"
#include "platform/core/engine.h"
#include "platform/core/fields.h"
#include "platform/core/game_object.h"
#include "platform/core/transform.h"
#include "platform/input/input.h"
#include "platform/physics/collider.h"
#include "platform/physics/rigidbody.h"
#include "platform/store/preference_store.h"
#include "replay/best_runs.h"
#include "replay/freeroam_replay.h"
#include "replay/ghost_car.h"
#include "replay/race_replay.h"
#include "replay/replay_file.h"
#include "replay/replay_list.h"
#include "replay/replay_viewer.h"
#include "replay/replays_menu.h"
#include "scenes/registry.h"
#include "state/the_manager.h"
#include "support/fresh_dir.h"

namespace sl {
namespace {

namespace fs = std::filesystem;

using test::FreshDir;

// From a fresh save: keys drive the car into the first time trial's starter, Enter accepts, the
// computer driver takes the checkpoints until the win.
constexpr const char* kTrial = R"(
{"op":"frames","n":30}
{"op":"control","name":"gas","value":1}
{"op":"wait","seconds":4.0}
{"op":"control","name":"gas","value":0}
{"op":"control","name":"brake","value":1}
{"op":"wait","seconds":0.7}
{"op":"control","name":"brake","value":0}
{"op":"control","name":"gas","value":0.6}
{"op":"control","name":"steer","value":-1}
{"op":"wait","seconds":1.2}
{"op":"control","name":"steer","value":0}
{"op":"control","name":"gas","value":1}
{"op":"wait","seconds":5.2}
{"op":"expect_field","name":"FreeRoam.challengeState","equals":"offered"}
{"op":"control","name":"gas","value":0}
{"op":"control","name":"submit","value":1}
{"op":"frames","n":1}
{"op":"control","name":"submit","value":0}
{"op":"wait","seconds":10.5}
{"op":"expect_field","name":"FreeRoam.challengeState","equals":"running"}
{"op":"call","target":"MenuController","method":"ChallengePilot","args":[70,42]}
{"op":"wait","seconds":75}
{"op":"expect_field","name":"FreeRoam.challengeState","equals":"won"}
{"op":"wait","seconds":1}
)";

struct TrialRun {
    uint64_t hash = 0;
    std::vector<uint64_t> checkpoints;  // the run's, from its best-run file or the link
    bool hadGhost = false, ghostHasPhysics = false;
    std::string gapText;
    std::string verdict;
};

std::string FieldText(const char* path) {
    FieldLookup f = ReadField(path);
    if (!f.found) return {};
    if (const std::string* s = std::get_if<std::string>(&f.value)) return *s;
    return FieldValueToJson(f.value).dump();
}

TrialRun DriveTrial(const fs::path& save) {
    TrialRun out;
    EngineOptions eo;
    eo.dataDir = SL_TEST_ASSETS;
    eo.seed = 3;
    Engine engine(eo);
    engine.SetPrefs(PreferenceStore::InMemory());
    InstallGame(engine, {});
    SetReplaySaveDir(save, eo.seed);
    engine.prefs().setInt("SaveMarker", 7);  // the save as free roam finds it is recorded
    EXPECT_TRUE(engine.scenes().LoadSceneNow("freeroam"));
    ScenarioRunner script;
    EXPECT_TRUE(script.LoadText(kTrial, "trial"));
    for (int i = 0; i < 60 * 200 && script.Step(engine) == ScenarioRunner::Status::Running; ++i) {
        engine.Frame(1.0f / 60);
        if (GhostCar* g = engine.FindObjectOfType<GhostCar>()) {
            out.hadGhost = true;
            out.ghostHasPhysics |=
                !g->gameObject().GetComponentsInChildren<Collider>(true).empty() ||
                !g->gameObject().GetComponentsInChildren<Rigidbody>(true).empty();
        }
        if (out.gapText.empty()) out.gapText = FieldText("FreeRoamReplayLink.gapText");
    }
    EXPECT_EQ(script.status(), ScenarioRunner::Status::Passed) << script.message();
    out.hash = PhysicsHash(engine);
    out.verdict = FieldText("FreeRoamReplayLink.verdict");
    Component* link = engine.FindComponentByName("FreeRoamReplayLink");
    EXPECT_TRUE(link && link->CallAction("SaveReplay", {nlohmann::json("end.slreplay")}));
    Replay end;
    std::string error;
    EXPECT_TRUE(ReadReplayFile((save / "replays" / "end.slreplay").string(), end, error)) << error;
    out.checkpoints = end.checkpoints;
    SetReplaySaveDir({}, 0);
    return out;
}

fs::path BestFile(const fs::path& save) {
    return BestRuns(save / "replays").PathFor({ChallengeCourse("TimeTrial", "0", 0), "130"});
}

TEST(TrialReplay, ARecordedTimeTrialPlaysBackToItsStateAndResultAndItsGhostChangesNothing) {
    const fs::path first = FreshDir("sl_trial_first");
    const TrialRun alone = DriveTrial(first);
    EXPECT_EQ(alone.verdict, "new best");
    EXPECT_FALSE(alone.hadGhost);
    ASSERT_GE(alone.checkpoints.size(), 3u);

    Replay best;
    std::string error;
    ASSERT_TRUE(ReadReplayFile(BestFile(first).string(), best, error)) << error;
    EXPECT_TRUE(best.freeRoam());
    EXPECT_EQ(best.challenge.kind, "TimeTrial");
    EXPECT_EQ(best.challenge.result, ReplayChallenge::Result::won);
    EXPECT_EQ(best.checkpoints, alone.checkpoints);
    ASSERT_EQ(best.session.prefs.size(), 1u);
    EXPECT_EQ(best.session.prefs[0].key, "SaveMarker");
    EXPECT_GT(best.RaceSeconds(), 20.0);

    // Played back on an engine of its own: every mark, the end state and the win as recorded.
    {
        ReplaySimulation sim(SL_TEST_ASSETS, best);
        ASSERT_TRUE(sim.SeekTo(sim.frameCount(), error)) << error;
        EXPECT_EQ(CheckReplayEnd(sim.engine(), sim.playback()), "");
        EXPECT_EQ(PhysicsHash(sim.engine()), best.finalHash);
    }
    // The same file with one recorded control changed no longer matches: refused, not shown.
    {
        Replay changed = best;
        for (ReplaySession::Change& c : changed.session.controls)
            if (changed.session.controlNames[c.name] == "steer" && c.value != 0) {
                c.value = -c.value;
                break;
            }
        ReplaySimulation sim(SL_TEST_ASSETS, changed);
        const bool ran = sim.SeekTo(sim.frameCount(), error);
        EXPECT_TRUE(!ran || !CheckReplayEnd(sim.engine(), sim.playback()).empty());
    }

    // A best run a second quicker to the first checkpoint, and a second ahead on the road all
    // along: the ghost passes every checkpoint before the car, yet the car takes them on the
    // same steps and the physics ends exactly as it did without the ghost.
    const fs::path second = FreshDir("sl_trial_second");
    Replay ahead = best;
    ahead.checkpoints[0] -= 50;
    ahead.poses.samples.erase(ahead.poses.samples.begin(), ahead.poses.samples.begin() + 5);
    fs::create_directories(second / "replays");
    ASSERT_TRUE(WriteReplayFile(BestFile(second).string(), ahead, error)) << error;
    const TrialRun with = DriveTrial(second);
    EXPECT_TRUE(with.hadGhost);
    EXPECT_FALSE(with.ghostHasPhysics);
    EXPECT_EQ(with.hash, alone.hash);
    EXPECT_EQ(with.checkpoints, alone.checkpoints);
    EXPECT_EQ(with.gapText, "CHECKPOINT 1  +1.00");
    EXPECT_EQ(with.verdict, "slower");  // as fast as the kept run: that one stays

    // Watching the first run where that quicker run is kept: its ghost rides along in the
    // viewer, with the gap at the first checkpoint, and its key hides it.
    {
        EngineOptions eo;
        eo.dataDir = SL_TEST_ASSETS;
        eo.seed = best.seed;
        Engine engine(eo);
        engine.SetPrefs(PreferenceStore::InMemory());
        engine.prefs().setInt("PlayerOwnMarker", 1);
        InstallGame(engine, {});
        SetReplaySaveDir(second, 3);
        ReplayViewer viewer(best);
        ASSERT_TRUE(viewer.Start(engine, error)) << error;
        EXPECT_TRUE(viewer.hasGhost());
        const double cp1 = double(best.startStep + best.checkpoints[0]) * best.stepSeconds;
        size_t frame = 0;
        while (frame < viewer.frameCount() &&
               double(viewer.playback().step) * best.stepSeconds < cp1 + 1)
            ASSERT_TRUE(viewer.SeekTo(engine, ++frame)) << viewer.error();
        EXPECT_EQ(viewer.ghostGapText(), "GHOST  CHECKPOINT 1  +1.00");
        GhostCar* g = engine.FindObjectOfType<GhostCar>();
        ASSERT_TRUE(g);
        EXPECT_TRUE(g->gameObject().activeSelf());
        viewer.Do(engine, ReplayViewer::Command::Ghost);
        EXPECT_FALSE(g->gameObject().activeSelf());
        EXPECT_NE(viewer.InfoText(engine).find("GHOST OFF"), std::string::npos);
        viewer.Finish(engine);
        // The viewer's playback ran on the recorded save; the player's is back.
        EXPECT_EQ(engine.prefs().getInt("PlayerOwnMarker"), 1);
        SetReplaySaveDir({}, 0);
    }

    // The replays list names the run by its challenge, level, car, time and result.
    const std::vector<ReplayEntry> list = ListReplays(first / "replays", SL_TEST_ASSETS);
    bool listed = false;
    for (const ReplayEntry& e : list)
        if (e.fileName == BestFile(first).filename().string()) {
            listed = true;
            EXPECT_TRUE(e.playable) << e.error;
            EXPECT_EQ(e.Line().rfind("Time trial 0, level 0   ", 0), 0u) << e.Line();
            EXPECT_NE(e.Line().find(FormatRunTime(best.RaceSeconds()) + "   won"),
                      std::string::npos)
                << e.Line();
            EXPECT_NE(e.Line().find("BEST"), std::string::npos);
        }
    EXPECT_TRUE(listed);

    // Played from the replays screen: the viewer opens where the run begins, on the recorded
    // save; its exit brings the screen back and the player's own save with it.
    {
        EngineOptions eo;
        eo.dataDir = SL_TEST_ASSETS;
        Engine engine(eo);
        engine.SetPrefs(PreferenceStore::InMemory());
        engine.prefs().setInt("PlayerOwnMarker", 1);
        InstallGame(engine, {});
        SetReplaySaveDir(first, 1);
        ASSERT_TRUE(engine.scenes().LoadSceneNow(kReplaysScene));
        engine.Frame(1.0f / 60);
        ReplaysMenu* menu = engine.FindObjectOfType<ReplaysMenu>();
        ASSERT_NE(menu, nullptr);
        int row = -1;
        for (size_t i = 0; i < menu->entries.size() && i < ReplaysMenu::kRows; ++i)
            if (menu->entries[i].fileName == BestFile(first).filename().string()) row = int(i);
        ASSERT_GE(row, 0);
        menu->PlayRow(row);
        engine.Frame(1.0f / 60);
        EXPECT_EQ(engine.scenes().ActiveSceneName(), "Freeroam");
        ReplayViewerHost* host = engine.GetSystem<ReplayViewerHost>();
        ASSERT_NE(host->viewer(), nullptr);
        EXPECT_EQ(host->viewer()->frame(), best.challenge.runFrame);
        EXPECT_FALSE(engine.prefs().hasKey("PlayerOwnMarker"));
        for (int i = 0; i < 30; ++i) engine.Frame(1.0f / 60);
        EXPECT_EQ(host->viewer()->error(), "");
        engine.input().SetKey("escape", true);
        engine.input().SetKey("escape", false);
        engine.Frame(1.0f / 60);
        EXPECT_EQ(host->viewer(), nullptr);
        EXPECT_EQ(engine.scenes().ActiveSceneName(), kReplaysScene);
        EXPECT_EQ(engine.prefs().getInt("PlayerOwnMarker"), 1);
        SetReplaySaveDir({}, 0);
    }
    fs::remove_all(first);
    fs::remove_all(second);
}

// A won challenge run of `seconds` on a course, with a car.
Replay ChallengeRun(const std::string& kind, int level, const std::string& car, double seconds) {
    Replay r;
    r.gameVersion = SL_VERSION;
    r.scene = "Freeroam";
    r.start.random = {1, 2, 3, 4};
    r.frames.assign(10, ReplayFrame{1.0f / 60, 1});
    r.challenge.kind = kind;
    r.challenge.number = "0";
    r.challenge.level = level;
    r.challenge.result = ReplayChallenge::Result::won;
    r.course = ChallengeCourse(kind, "0", level);
    r.carClass = car;
    r.startStep = 100;
    r.finishStep = r.startStep + uint64_t(std::llround(seconds / r.stepSeconds));
    r.stepCount = r.finishStep;
    r.marks.assign(r.stepCount / Replay::kMarkInterval, 7);
    return r;
}

TEST(TrialReplay, OnlyTheBestRunIsKeptPerChallengeCourseAndCar) {
    const fs::path dir = FreshDir("sl_trial_best");
    BestRuns best(dir);
    using V = BestRuns::Verdict;
    struct Step {
        const char* what;
        Replay run;
        V verdict;
    };
    Replay lost = ChallengeRun("TimeTrial", 0, "130", 30);
    lost.finishStep = 0;
    lost.challenge.result = ReplayChallenge::Result::lost;
    const Step steps[] = {
        {"the first win", ChallengeRun("TimeTrial", 0, "130", 40), V::NewBest},
        {"slower", ChallengeRun("TimeTrial", 0, "130", 41), V::Slower},
        {"a lost run, however quick", lost, V::NotFinished},
        {"faster", ChallengeRun("TimeTrial", 0, "130", 39), V::NewBest},
        {"the next level, slower", ChallengeRun("TimeTrial", 1, "130", 60), V::NewBest},
        {"another car, slower", ChallengeRun("TimeTrial", 0, "140", 70), V::NewBest},
        {"a parkour of the same number", ChallengeRun("Parkour", 0, "130", 80), V::NewBest},
    };
    std::string error;
    for (const Step& s : steps) EXPECT_EQ(best.Offer(s.run, error), s.verdict) << s.what;
    const std::optional<Replay> kept = best.Best({ChallengeCourse("TimeTrial", "0", 0), "130"});
    ASSERT_TRUE(kept);
    EXPECT_NEAR(kept->RaceSeconds(), 39, 1e-4);  // steps of a float 0.02 s
    EXPECT_TRUE(kept->freeRoam());
    size_t files = 0;
    for (const auto& e : fs::directory_iterator(dir)) files += e.path().extension() == ".slreplay";
    EXPECT_EQ(files, 4u);
    fs::remove_all(dir);
}

// The tilt layout steers from the tilt sensor and, on the desktop, the mouse's place across the
// window: neither is a named control, and both replay.
TEST(TrialReplay, ASessionSteeredByTiltAndTheMousePlaysBack) {
    const fs::path save = FreshDir("sl_trial_tilt");
    EngineOptions eo;
    eo.dataDir = SL_TEST_ASSETS;
    eo.seed = 4;
    Replay recorded;
    Vec3 end{0, 0, 0};
    {
        Engine engine(eo);
        engine.SetPrefs(PreferenceStore::InMemory());
        InstallGame(engine, {});
        SetReplaySaveDir(save, eo.seed);
        engine.prefs().setInt(TheManager::PlayerKey("CurrentControllerType"), 2);  // tilt
        ASSERT_TRUE(engine.scenes().LoadSceneNow("freeroam"));
        engine.controls().Set("gas", 1);
        for (int i = 0; i < 240; ++i) {
            const float lean = i < 120 ? 0.4f * std::sin(float(i) * 0.05f) : 0;
            engine.input().acceleration = {lean, 0, -1};
            if (i >= 120)
                engine.input().PointerMove(0, {640 + 500 * std::sin(float(i) * 0.07f), 360});
            engine.Frame(1.0f / 60);
        }
        Component* link = engine.FindComponentByName("FreeRoamReplayLink");
        ASSERT_TRUE(link && link->CallAction("SaveReplay", {nlohmann::json("tilt.slreplay")}));
        if (GameObject* car = TheManager::carObject.get()) end = car->transform().Position();
        SetReplaySaveDir({}, 0);
    }
    std::string error;
    ASSERT_TRUE(ReadReplayFile((save / "replays" / "tilt.slreplay").string(), recorded, error))
        << error;
    ReplaySimulation sim(SL_TEST_ASSETS, recorded);
    ASSERT_TRUE(sim.SeekTo(sim.frameCount(), error)) << error;
    EXPECT_EQ(CheckReplayEnd(sim.engine(), sim.playback()), "");
    ASSERT_TRUE(TheManager::carObject.get());
    EXPECT_EQ(TheManager::carObject->transform().Position(), end);
    // The car did steer: it left the straight line it starts on.
    EXPECT_GT(std::fabs(end.x - recorded.poses.At(0).position.x), 0.0f);
    fs::remove_all(save);
}

std::vector<uint8_t> ReadBytes(const fs::path& p) {
    std::ifstream f(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(f), {}};
}

TEST(TrialReplay, TheFreeRoamVariantRoundTripsAndALapRaceFileOfTheFormatBeforeStillReads) {
    // A lap-race replay written by the build before challenge runs were recorded.
    const std::vector<uint8_t> old =
        ReadBytes(fs::path(SL_TEST_DATA) / "replay/race_format2.slreplay");
    ASSERT_GT(old.size(), 16u);
    ASSERT_EQ(old[4], 2);  // its format
    Replay race;
    std::string error;
    ASSERT_TRUE(DecodeReplay(old.data(), old.size(), race, error)) << error;
    EXPECT_EQ(race.scene, "race");
    EXPECT_FALSE(race.freeRoam());
    EXPECT_EQ(race.steps.size(), race.stepCount);
    EXPECT_EQ(race.poseBase, 0u);
    // Written again in today's format, it reads back the same.
    Replay again;
    const std::vector<uint8_t> now = EncodeReplay(race);
    ASSERT_TRUE(DecodeReplay(now.data(), now.size(), again, error)) << error;
    EXPECT_EQ(again.steps.size(), race.steps.size());
    EXPECT_EQ(again.marks, race.marks);
    EXPECT_EQ(again.finalHash, race.finalHash);

    // A free-roam session: the save's entries, controls by frame, the challenge.
    Replay r;
    r.gameVersion = SL_VERSION;
    r.scene = "Freeroam";
    r.start.random = {1, 2, 3, 4};
    r.frames.assign(20, ReplayFrame{1.0f / 60, 1});
    r.stepCount = 16;
    r.session.prefs = {{"Cash", PrefKind::Int, 500, 0, ""},
                       {"DevGameHour", PrefKind::Float, 0, 22.5f, ""},
                       {"Name", PrefKind::String, 0, 0, std::string(300, 'x')}};
    r.session.gameHour = 13;
    r.session.driveMode = 1;
    r.session.controlNames = {"gas", "steer"};
    r.session.controls = {{0, 0, 1}, {0, 1, -0.5f}, {7, 1, 0}, {19, 0, 0}};
    r.challenge.kind = "TimeTrial";
    r.challenge.number = "0";
    r.challenge.level = 2;
    r.challenge.result = ReplayChallenge::Result::lost;
    r.challenge.runFrame = 5;
    r.poseBase = 3;
    r.poses.samples.resize(2);
    const std::vector<uint8_t> bytes = EncodeReplay(r);
    Replay back;
    ASSERT_TRUE(DecodeReplay(bytes.data(), bytes.size(), back, error)) << error;
    EXPECT_EQ(back.session.prefs.size(), 3u);
    EXPECT_EQ(back.session.prefs[1].floatValue, 22.5f);
    EXPECT_EQ(back.session.prefs[2].stringValue, std::string(300, 'x'));
    EXPECT_EQ(back.session.controls, r.session.controls);
    EXPECT_EQ(back.session.driveMode, 1);
    EXPECT_EQ(back.challenge.level, 2);
    EXPECT_EQ(back.challenge.result, ReplayChallenge::Result::lost);
    EXPECT_EQ(back.challenge.runFrame, 5u);
    EXPECT_EQ(back.poseBase, 3u);

    // What a file may not hold, each refused with what was wrong.
    struct Bad {
        const char* what;
        void (*spoil)(Replay&);
        const char* message;
    };
    const Bad cases[] = {
        {"a change after the last frame", [](Replay& x) { x.session.controls.back().frame = 20; },
         "outside the frames"},
        {"a change of no named control", [](Replay& x) { x.session.controls[1].name = 2; },
         "outside the frames or names"},
        {"a control of no number",
         [](Replay& x) { x.session.controls[1].value = std::numeric_limits<float>::quiet_NaN(); },
         "control value"},
        {"save entries out of order",
         [](Replay& x) { std::swap(x.session.prefs[0], x.session.prefs[2]); }, "not in order"},
        {"an hour of no day", [](Replay& x) { x.session.gameHour = 30; }, "game hour"},
        {"a run beginning after the session", [](Replay& x) { x.challenge.runFrame = 21; },
         "first frame"},
        {"poses before the session", [](Replay& x) { x.poseBase = 17; }, "poses do not fit"},
        {"no challenge", [](Replay& x) { x.challenge.kind.clear(); }, "challenge's name"},
    };
    for (const Bad& c : cases) {
        Replay spoilt = r;
        c.spoil(spoilt);
        const std::vector<uint8_t> b = EncodeReplay(spoilt);
        Replay out;
        std::string why;
        EXPECT_FALSE(DecodeReplay(b.data(), b.size(), out, why)) << c.what;
        EXPECT_NE(why.find(c.message), std::string::npos) << c.what << ": " << why;
    }
}

}  // namespace
}  // namespace sl
