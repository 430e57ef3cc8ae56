// Ghosts and best runs: which run is kept, what the ghost touches (nothing), the gap it shows,
// and the replays screen's list.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/transform.h"
#include "platform/physics/collider.h"
#include "platform/physics/rigidbody.h"
#include "platform/store/preference_store.h"
#include "platform/ui/graphic.h"
#include "platform/ui/ui_system.h"
#include "race/car_engine.h"
#include "replay/best_runs.h"
#include "replay/race_ghost.h"
#include "replay/race_replay.h"
#include "replay/replay_file.h"
#include "replay/replay_list.h"
#include "replay/replay_viewer.h"
#include "replay/replays_menu.h"
#include "scenes/registry.h"
#include "support/fresh_dir.h"

namespace sl {
namespace {

namespace fs = std::filesystem;

using test::FreshDir;

// A finished run of `seconds` on a course with a car class.
Replay TimedRun(const std::string& course, const std::string& carClass, double seconds) {
    Replay r;
    r.gameVersion = SL_VERSION;
    r.scene = "race_auto";
    r.computerDriven = true;
    r.car = "Player";
    r.course = course;
    r.carClass = carClass;
    r.start.random = {1, 2, 3, 4};
    r.frames.assign(10, ReplayFrame{1.0f / 60, 1});
    r.startStep = 100;
    r.finishStep = r.startStep + uint64_t(std::llround(seconds / r.stepSeconds));
    r.stepCount = r.finishStep;
    r.marks.assign(r.stepCount / Replay::kMarkInterval, 7);
    r.checkpoints = {r.finishStep - r.startStep};
    r.finishPlace = 2;
    return r;
}

TEST(BestRuns, OnlyAFasterRunReplacesTheBestOfItsCourseAndClass) {
    BestRuns best(FreshDir("sl_best_runs"));
    std::string error;
    using V = BestRuns::Verdict;
    struct Step {
        const char* what;
        Replay run;
        V verdict;
        double keptSeconds;  // the kept best of the run's key afterwards
    };
    Replay unfinished = TimedRun("Ring", "Street", 60);
    unfinished.finishStep = 0;
    const Step steps[] = {
        {"the first run", TimedRun("Ring", "Street", 60), V::NewBest, 60},
        {"slower", TimedRun("Ring", "Street", 61), V::Slower, 60},
        {"as fast", TimedRun("Ring", "Street", 60), V::Slower, 60},
        {"faster", TimedRun("Ring", "Street", 59.5), V::NewBest, 59.5},
        {"not finished", unfinished, V::NotFinished, 59.5},
        {"slower, other class", TimedRun("Ring", "Sport", 70), V::NewBest, 70},
        {"slower, other course", TimedRun("Dock", "Street", 80), V::NewBest, 80},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        EXPECT_EQ(best.Offer(s.run, error), s.verdict) << error;
        std::optional<Replay> kept = best.Best({s.run.course, s.run.carClass});
        ASSERT_TRUE(kept.has_value());
        EXPECT_NEAR(kept->RaceSeconds(), s.keptSeconds, 1e-4);
    }
    // Each key kept apart, one file each, the other keys' bests untouched.
    EXPECT_NEAR(best.Best({"Ring", "Street"})->RaceSeconds(), 59.5, 1e-4);
    EXPECT_EQ(std::distance(fs::directory_iterator(best.dir()), fs::directory_iterator()), 3);
    // Names that differ only in what a file name cannot hold stay apart, and none leaves the
    // folder.
    EXPECT_NE(BestRunFileName({"a/b", "c"}), BestRunFileName({"a b", "c"}));
    EXPECT_EQ(BestRunFileName({"../../x", "/etc"}).find('/'), std::string::npos);

    // A kept file that cannot be read is set aside, never overwritten.
    const fs::path path = best.PathFor({"Ring", "Street"});
    std::ofstream(path, std::ios::trunc) << "not a replay";
    std::string why;
    EXPECT_FALSE(best.Best({"Ring", "Street"}, &why).has_value());
    EXPECT_NE(why.find("not a replay"), std::string::npos) << why;
    EXPECT_EQ(best.Offer(TimedRun("Ring", "Street", 65), error), V::NewBest) << error;
    EXPECT_TRUE(fs::exists(path.string() + ".unreadable"));
    fs::remove_all(best.dir());
}

// Keeping a finished run: the verdict's text, and with every run kept a dated file beside the
// best (a slower run too), named by the mode's prefix.
TEST(BestRuns, KeepingAFinishedRunKeepsEveryRunOnlyWhenAsked) {
    const fs::path dir = FreshDir("sl_keep_runs");
    auto files = [&](const std::string& prefix) {
        int n = 0;
        for (const auto& f : fs::directory_iterator(dir))
            if (f.path().filename().string().rfind(prefix + "-", 0) == 0) {
                ++n;
                Replay r;
                std::string error;
                EXPECT_TRUE(ReadReplayFile(f.path().string(), r, error)) << error;
            }
        return n;
    };
    KeptRun k = KeepFinishedRun(dir, TimedRun("Ring", "Street", 60), false, "race");
    EXPECT_EQ(k.verdict, BestRuns::Verdict::NewBest);
    EXPECT_EQ(k.text, "new best");
    EXPECT_EQ(files("race"), 0);
    k = KeepFinishedRun(dir, TimedRun("Ring", "Street", 61), true, "challenge");
    EXPECT_EQ(k.text, "slower");
    EXPECT_EQ(files("challenge"), 1);
    EXPECT_NEAR(BestRuns(dir).Best({"Ring", "Street"})->RaceSeconds(), 60, 1e-4);
    fs::remove_all(dir);
}

TEST(BestRuns, TimesAndGapsAsTheHudShowsThem) {
    const std::pair<double, const char*> gaps[] = {
        {0.42, "+0.42"},  {-1.05, "-1.05"},  {0, "+0.00"},     {-0.004, "+0.00"},
        {0.005, "+0.01"}, {-0.006, "-0.01"}, {-61.5, "-61.50"}};
    for (const auto& [seconds, text] : gaps) EXPECT_EQ(FormatGap(seconds), text) << seconds;
    const std::pair<double, const char*> times[] = {
        {9.87, "9.87"}, {59.999, "1:00.00"}, {83.456, "1:23.46"}, {600, "10:00.00"}};
    for (const auto& [seconds, text] : times) EXPECT_EQ(FormatRunTime(seconds), text) << seconds;
}

TEST(ReplayFile, PosesSurviveTheFileToACentimetre) {
    Replay r = TimedRun("Ring", "Street", 10);
    for (int i = 0; i < 60; ++i) {
        const float a = float(i) * 0.05f;
        r.poses.samples.push_back(
            {Vec3(100 * std::cos(a), 0.5f + 0.01f * float(i), 100 * std::sin(a)),
             AngleAxis(float(i) * 3.0f + 170, kVecUp)});
    }
    const std::vector<uint8_t> bytes = EncodeReplay(r);
    Replay back;
    std::string error;
    ASSERT_TRUE(DecodeReplay(bytes.data(), bytes.size(), back, error)) << error;
    EXPECT_EQ(back.course, "Ring");
    EXPECT_EQ(back.checkpoints, r.checkpoints);
    ASSERT_EQ(back.poses.samples.size(), r.poses.samples.size());
    for (size_t i = 0; i < r.poses.samples.size(); ++i) {
        EXPECT_LT(glm::length(back.poses.samples[i].position - r.poses.samples[i].position), 0.01f);
        EXPECT_LT(QuatAngle(back.poses.samples[i].rotation, r.poses.samples[i].rotation), 0.05f);
    }
    // Between samples the ghost follows the curve; before and after the run it holds still.
    const float step = PoseTrack::kStepsPerSample;
    const PoseTrack::Pose mid = back.poses.At(10.5 * step);
    EXPECT_NEAR(glm::length(Vec3(mid.position.x, 0, mid.position.z)), 100, 0.05f);
    EXPECT_EQ(back.poses.At(-5).position, back.poses.samples.front().position);
    EXPECT_EQ(back.poses.At(1e9).position, back.poses.samples.back().position);
}

// A computer-driven race of `frames` frames on a save, with the seed fixed.
struct RaceRun {
    uint64_t hash = 0;
    Vec3 player{0, 0, 0};
    float farthest = 0;  // m, between the ghost and the player's car
    bool hasGhost = false;
    bool ghostHasPhysics = false;
    std::string gapText;
    double gap = 0;
    Color gapColour;
};

RaceRun DriveRace(const fs::path& save, int frames, const char* keepAs = nullptr) {
    RaceRun out;
    EngineOptions eo;
    eo.dataDir = SL_TEST_ASSETS;
    eo.seed = 11;
    Engine engine(eo);
    engine.SetPrefs(PreferenceStore::InMemory());
    InstallGame(engine, {});
    SetReplaySaveDir(save, eo.seed);
    EXPECT_TRUE(engine.scenes().LoadSceneNow("race_auto"));
    for (int i = 0; i < frames; ++i) {
        engine.Frame(1.0f / 60);
        // The kept run ends where it was saved: its last pose lies up to a sample behind.
        if (i + 30 < frames)
            if (GhostCar* g = engine.FindObjectOfType<GhostCar>())
                out.farthest =
                    std::max(out.farthest,
                             glm::length(g->transform().Position() -
                                         engine.FindWithTag("Player")->transform().Position()));
    }
    out.hash = PhysicsHash(engine);
    if (GameObject* p = engine.FindWithTag("Player")) out.player = p->transform().Position();
    if (GhostCar* g = engine.FindObjectOfType<GhostCar>()) {
        out.hasGhost = true;
        out.ghostHasPhysics = !g->gameObject().GetComponentsInChildren<Collider>(true).empty() ||
                              !g->gameObject().GetComponentsInChildren<Rigidbody>(true).empty();
    }
    if (RaceGhostLink* link = engine.FindObjectOfType<RaceGhostLink>()) {
        out.gap = link->lastGap;
        if (Text* t = link->gapText.get()) {
            out.gapText = t->text;
            out.gapColour = t->color;
        }
    }
    if (keepAs) {
        Component* rec = engine.FindComponentByName("RaceReplayRecorder");
        EXPECT_TRUE(rec && rec->CallAction("SaveReplay", {nlohmann::json(keepAs)}));
    }
    SetReplaySaveDir({}, 0);
    return out;
}

TEST(RaceGhost, TakesNoPartInThePhysicsAndShowsTheGapAtEachSector) {
    const fs::path save = FreshDir("sl_ghost_race");
    const int frames = 60 * 45;  // past the first sector
    const RaceRun alone = DriveRace(save, frames, "run.slreplay");
    EXPECT_FALSE(alone.hasGhost);

    // That run, made the best and a second quicker to the first checkpoint than it was.
    Replay best;
    std::string error;
    ASSERT_TRUE(ReadReplayFile((save / "replays" / "run.slreplay").string(), best, error)) << error;
    ASSERT_GE(best.checkpoints.size(), 1u);
    ASSERT_GT(best.poses.samples.size(), 100u);
    best.finishStep = best.stepCount;
    const uint64_t stepsPerSecond = uint64_t(std::lround(1 / best.stepSeconds));
    best.checkpoints[0] -= stepsPerSecond;
    ASSERT_EQ(BestRuns(save / "replays").Offer(best, error), BestRuns::Verdict::NewBest) << error;

    // The same race again, with the ghost of its own run on the very same line all along: the
    // player's car drives through it, and the physics ends exactly as it did without it.
    const RaceRun with = DriveRace(save, frames);
    ASSERT_TRUE(with.hasGhost);
    EXPECT_FALSE(with.ghostHasPhysics);
    EXPECT_EQ(with.hash, alone.hash);
    EXPECT_EQ(with.player, alone.player);
    EXPECT_LT(with.farthest, 0.05f);
    // A second behind the ghost at the first checkpoint: a plus, in the colour of behind.
    EXPECT_NEAR(with.gap, 1.0, 1e-6);
    EXPECT_EQ(with.gapText, "LAP 1 S1  +1.00");
    EXPECT_GT(with.gapColour.r, with.gapColour.g);
    fs::remove_all(save);
}

TEST(ReplayList, ListsEveryFileDeletesOneAndNamesTheUnreadable) {
    const fs::path dir = FreshDir("sl_replay_list");
    std::string error;
    Replay run = TimedRun("Harbour Ring", "Street", 83.456);
    run.contentHash = ContentHash(SL_TEST_ASSETS);
    ASSERT_TRUE(
        WriteReplayFile((dir / BestRunFileName({"Harbour Ring", "Street"})).string(), run, error));
    Replay old = run;
    old.gameVersion = "0.0.1";
    ASSERT_TRUE(WriteReplayFile((dir / "old.slreplay").string(), old, error));
    std::ofstream(dir / "cut.slreplay", std::ios::binary) << "SLRP\x02";
    std::ofstream(dir / "notes.txt") << "not listed";

    std::vector<ReplayEntry> list = ListReplays(dir, SL_TEST_ASSETS);
    ASSERT_EQ(list.size(), 3u);
    auto find = [&](const std::string& name) {
        for (const ReplayEntry& e : list)
            if (e.fileName == name) return e;
        ADD_FAILURE() << name << " not listed";
        return ReplayEntry{};
    };
    const ReplayEntry best = find(BestRunFileName({"Harbour Ring", "Street"}));
    EXPECT_TRUE(best.readable && best.playable && best.best);
    for (const char* part : {"Harbour Ring", "Player (Street)", "1:23.46", "2nd", "BEST"})
        EXPECT_NE(best.Line().find(part), std::string::npos) << best.Line();
    const ReplayEntry other = find("old.slreplay");
    EXPECT_TRUE(other.readable);
    EXPECT_FALSE(other.playable);
    EXPECT_NE(other.Line().find("version 0.0.1"), std::string::npos) << other.Line();
    const ReplayEntry cut = find("cut.slreplay");
    EXPECT_FALSE(cut.readable);
    EXPECT_NE(cut.Line().find("unreadable"), std::string::npos) << cut.Line();

    EXPECT_FALSE(DeleteReplay(dir, "../notes.txt", error));
    EXPECT_FALSE(DeleteReplay(dir, "notes.txt", error));
    EXPECT_TRUE(fs::exists(dir / "notes.txt"));
    EXPECT_TRUE(DeleteReplay(dir, "cut.slreplay", error)) << error;
    EXPECT_EQ(ListReplays(dir, SL_TEST_ASSETS).size(), 2u);
    fs::remove_all(dir);
}

// The screen in the game: its rows, a delete that asks first, and a replay played in the viewer
// whose EXIT comes back to the screen.
TEST(ReplayList, TheScreenPlaysAReplayAndComesBack) {
    const fs::path save = FreshDir("sl_replay_screen");
    DriveRace(save, 60 * 15, "short.slreplay");
    std::ofstream(save / "replays" / "broken.slreplay") << "junk";

    EngineOptions eo;
    eo.dataDir = SL_TEST_ASSETS;
    Engine engine(eo);
    engine.SetPrefs(PreferenceStore::InMemory());
    InstallGame(engine, {});
    SetReplaySaveDir(save, 1);
    ASSERT_TRUE(engine.scenes().LoadSceneNow(kReplaysScene));
    engine.Frame(1.0f / 60);
    ReplaysMenu* menu = engine.FindObjectOfType<ReplaysMenu>();
    ASSERT_NE(menu, nullptr);
    ASSERT_EQ(menu->entries.size(), 2u);
    int broken = menu->entries[0].fileName == "broken.slreplay" ? 0 : 1;
    EXPECT_FALSE(menu->entries[size_t(broken)].readable);
    // The unreadable row has no PLAY; its DELETE asks, then deletes.
    EXPECT_FALSE(menu->rows[broken].play->activeSelf());
    menu->DeleteRow(broken);
    EXPECT_TRUE(fs::exists(save / "replays" / "broken.slreplay"));
    EXPECT_EQ(menu->rows[broken].removeLabel->text, "SURE?");
    menu->DeleteRow(broken);
    EXPECT_FALSE(fs::exists(save / "replays" / "broken.slreplay"));
    ASSERT_EQ(menu->entries.size(), 1u);

    // PLAY: the race as recorded, under the viewer, with its bar of controls.
    UiSystem* ui = engine.GetSystem<UiSystem>();
    ASSERT_EQ(ui->Click(engine, menu->rows[0].play->transform().Find("Label")->gameObject()), "");
    engine.Frame(1.0f / 60);  // the viewer takes over at the start of the next frame
    EXPECT_EQ(engine.scenes().ActiveSceneName(), "race_auto");
    ReplayViewerHost* host = engine.GetSystem<ReplayViewerHost>();
    ASSERT_NE(host->viewer(), nullptr);
    for (int i = 0; i < 30; ++i) engine.Frame(1.0f / 60);
    EXPECT_EQ(host->viewer()->frame(), 30u);
    ASSERT_EQ(ui->Click(engine, *engine.Find("Replay Viewer/Bar/Pause")), "");
    engine.Frame(1.0f / 60);
    EXPECT_TRUE(host->viewer()->paused());
    // The exit key on its own, tapped for one frame: back to the screen.
    engine.input().SetKey("escape", true);
    engine.input().SetKey("escape", false);
    engine.Frame(1.0f / 60);
    EXPECT_EQ(host->viewer(), nullptr);
    EXPECT_EQ(engine.scenes().ActiveSceneName(), kReplaysScene);
    engine.Frame(1.0f / 60);
    ASSERT_NE(engine.FindObjectOfType<ReplaysMenu>(), nullptr);
    // And the screen's own way back, by key.
    engine.input().SetKey("backspace", true);
    engine.Frame(1.0f / 60);
    engine.input().SetKey("backspace", false);
    engine.Frame(1.0f / 60);
    EXPECT_EQ(engine.scenes().ActiveSceneName(), "MainGarage");
    SetReplaySaveDir({}, 0);
    fs::remove_all(save);
}

}  // namespace
}  // namespace sl
