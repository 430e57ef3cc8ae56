/*
 * Checks that a replay survives encoding and that playing it back rebuilds the recorded physics.
 * The format tests build a replay by hand and decode it whole, cut, bit-flipped or with one bad
 * value. The playback tests drive a real race through an engine, save it through the recorder
 * component and read the file back. A simulation or the viewer then seeks about in it, and physics
 * hashes taken at the same frame by different routes are compared. The replay folder is set by a
 * free function outside any engine, so the recording helper clears it again once the file is
 * saved.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <nlohmann/json.hpp>

#include "app/replay_run.h"
#include "platform/core/engine.h"
#include "platform/core/fields.h"
#include "platform/store/preference_store.h"
#include "replay/race_replay.h"
#include "replay/replay_file.h"
#include "replay/replay_viewer.h"
#include "scenes/registry.h"

namespace sl {
namespace {

namespace fs = std::filesystem;

// A minute of keyboard driving: gas held, steering tapped now and then, a brake at the end.
Replay KeyboardMinute() {
    Replay r;
    r.gameVersion = SL_VERSION;
    r.contentHash = 0x1234;
    r.seed = 7;
    r.scene = "race";
    r.car = "Player";
    r.start.random = {1, 2, 3, 4};
    // 3600 frames of 1/60 s and 3000 steps of 0.02 s both come to 60 seconds.
    r.frames.assign(3600, ReplayFrame{1.0f / 60, 1});
    r.stepCount = 3000;
    for (uint64_t i = 0; i < r.stepCount; ++i) {
        DriverInput d;
        d.throttle = i < 2900 ? 1 : 0;
        d.brake = i < 2900 ? 0 : 1;
        // Steering holds for 100 steps and repeats every 300: step 250 gives 250 / 100 = 2, so
        // 0.5. Long equal stretches, with one single-step gear change at 400, exercise both
        // repeats and a lone change.
        d.steer = (i / 100) % 3 == 0 ? -1.0f : (i / 100) % 3 == 1 ? 0.0f : 0.5f;
        d.gearUp = i == 400;
        r.steps.push_back(d);
    }
    // One mark per full interval, a partial one at the end getting none. The values are made up
    // but distinct, so a lost or swapped mark shows; no test simulates this replay.
    for (uint64_t i = 0; i < r.stepCount / Replay::kMarkInterval; ++i) r.marks.push_back(i * 31);
    r.finalHash = 99;
    r.finishPlace = 2;
    return r;
}

TEST(ReplayFile, RoundTripsAndStaysSmall) {
    const Replay r = KeyboardMinute();
    const std::vector<uint8_t> bytes = EncodeReplay(r);
    // 3600 frames and 3000 steps are 6600 entries, more than the bytes allowed, so the limit holds
    // only if repeated values share storage.
    EXPECT_LT(bytes.size(), 4096u) << "a minute of keyboard driving";
    Replay back;
    std::string error;
    ASSERT_TRUE(DecodeReplay(bytes.data(), bytes.size(), back, error)) << error;
    EXPECT_EQ(back.gameVersion, r.gameVersion);
    EXPECT_EQ(back.seed, 7u);
    EXPECT_EQ(back.start.random, r.start.random);
    EXPECT_EQ(back.frames, r.frames);
    // Asserted rather than expected, because the loop below indexes both lists by the original's
    // size.
    ASSERT_EQ(back.steps.size(), r.steps.size());
    for (size_t i = 0; i < r.steps.size(); ++i) {
        EXPECT_EQ(back.steps[i].throttle, r.steps[i].throttle);
        EXPECT_EQ(back.steps[i].steer, r.steps[i].steer);
        EXPECT_EQ(back.steps[i].gearUp, r.steps[i].gearUp);
    }
    EXPECT_EQ(back.marks, r.marks);
    EXPECT_EQ(back.finishPlace, 2);
}

TEST(ReplayFile, RefusesTruncatedAndCorruptedFiles) {
    const std::vector<uint8_t> bytes = EncodeReplay(KeyboardMinute());
    Replay out;
    std::string error;
    // Tries each shorter length, from the empty file to one byte missing. The full length is left
    // out because it decodes.
    for (size_t n = 0; n < bytes.size(); ++n) {
        EXPECT_FALSE(DecodeReplay(bytes.data(), n, out, error)) << "cut at " << n;
        EXPECT_FALSE(error.empty());
    }
    for (size_t i = 0; i < bytes.size(); ++i) {
        std::vector<uint8_t> bad = bytes;
        // Flips exactly one bit in a new copy, moving through the bit positions: byte 9 gets 1 <<
        // 1, so its second bit.
        bad[i] ^= uint8_t(1 << (i % 8));
        EXPECT_FALSE(DecodeReplay(bad.data(), bad.size(), out, error)) << "flipped byte " << i;
    }
}

TEST(ReplayFile, RefusesValuesOutOfBoundsEvenWithAGoodChecksum) {
    // Each case spoils the replay before encoding, so the checksum is computed over the bad value
    // and only a check of the value itself can refuse it. The message is a fragment that proves
    // the refusal came from the intended check.
    struct Case {
        const char* what;
        void (*spoil)(Replay&);
        const char* message;
    };
    const Case cases[] = {
        {"steer not a number", [](Replay& r) { r.steps[5].steer = NAN; }, "control value"},
        {"throttle above 1", [](Replay& r) { r.steps[0].throttle = 2; }, "control value"},
        {"unknown scene", [](Replay& r) { r.scene = "../garage"; }, "unknown scene"},
        {"frame time of zero", [](Replay& r) { r.frames[9].dt = 0; }, "frame time"},
        {"marks missing", [](Replay& r) { r.marks.pop_back(); }, "hash marks"},
        {"place beyond the grid", [](Replay& r) { r.finishPlace = 9; }, "finishing place"},
        {"control bytes in a name", [](Replay& r) { r.car = "a\nb"; }, "control bytes"},
        {"driver not fitting the scene", [](Replay& r) { r.scene = "race_auto"; }, "driver"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Replay r = KeyboardMinute();
        c.spoil(r);
        const std::vector<uint8_t> bytes = EncodeReplay(r);
        Replay out;
        std::string error;
        EXPECT_FALSE(DecodeReplay(bytes.data(), bytes.size(), out, error));
        EXPECT_NE(error.find(c.message), std::string::npos) << error;
    }
}

TEST(ReplayFile, IsWrittenWholeOrNotAtAll) {
    const fs::path dir = fs::temp_directory_path() / "sl_replay_write";
    // Clears what an interrupted earlier run may have left, as the folder name is fixed.
    fs::remove_all(dir);
    fs::create_directories(dir);
    std::string error;
    ASSERT_TRUE(WriteReplayFile((dir / "a.slreplay").string(), KeyboardMinute(), error)) << error;
    EXPECT_FALSE(fs::exists(dir / "a.slreplay.tmp"));
    Replay back;
    EXPECT_TRUE(ReadReplayFile((dir / "a.slreplay").string(), back, error)) << error;
    // A folder that does not exist: a clear failure, and nothing left behind.
    EXPECT_FALSE(WriteReplayFile((dir / "none" / "b.slreplay").string(), KeyboardMinute(), error));
    // The error must contain the path that failed, here through its missing folder.
    EXPECT_NE(error.find("none"), std::string::npos);
    fs::remove_all(dir);
}

// Drives the race with the keyboard controls for `frames` frames and keeps the run as a replay.
Replay RecordRace(const fs::path& save, int frames) {
    fs::remove_all(save);
    {
        EngineOptions eo;
        eo.dataDir = SL_TEST_ASSETS;
        eo.seed = 11;
        Engine engine(eo);
        engine.SetPrefs(PreferenceStore::InMemory());
        InstallGame(engine, {});
        SetReplaySaveDir(save, eo.seed);
        EXPECT_TRUE(engine.scenes().LoadSceneNow("race"));
        // Steering swaps between -0.2 and 0.3 every 90 frames and the handbrake is on for the
        // first 10 of every 200. Frame 205 has 205 / 90 = 2, so -0.2, and 205 % 200 = 5, so the
        // handbrake is on.
        for (int i = 0; i < frames; ++i) {
            engine.controls().Set("gas", 1);
            engine.controls().Set("steer", (i / 90) % 2 ? 0.3f : -0.2f);
            engine.controls().Set("handbrake", i % 200 < 10 ? 1.0f : 0.0f);
            engine.Frame(1.0f / 60);
        }
        Component* rec = engine.FindComponentByName("RaceReplayRecorder");
        // A fatal assertion cannot be used in a function that returns a value, so a missing
        // recorder is noted here and the call is guarded.
        EXPECT_NE(rec, nullptr);
        if (rec) {
            EXPECT_TRUE(rec->CallAction("SaveReplay", {nlohmann::json("run.slreplay")}));
        }
        SetReplaySaveDir({}, 0);
    }
    // Read only after the engine is gone, so the tests get what reached the disk.
    Replay r;
    std::string error;
    EXPECT_TRUE(ReadReplayFile((save / "replays" / "run.slreplay").string(), r, error)) << error;
    return r;
}

TEST(RaceReplay, PlaysBackToTheRecordedStateAndSeeksBothWays) {
    const Replay r = RecordRace(fs::temp_directory_path() / "sl_replay_race", 1500);
    // 1500 frames are 25 seconds, about 1250 steps of 0.02 s, which leaves room for the frames
    // sought below.
    ASSERT_GT(r.stepCount, 1000u);
    EXPECT_EQ(ReplayMismatch(r, SL_TEST_ASSETS), "");

    std::string error;
    // Kept outside the block so that the second simulation can be compared after the first is
    // destroyed.
    uint64_t middle = 0;
    {
        ReplaySimulation sim(SL_TEST_ASSETS, r);
        // Straight through to the end: every mark and the end as recorded.
        ASSERT_TRUE(sim.SeekTo(sim.frameCount(), error)) << error;
        EXPECT_EQ(CheckReplayEnd(sim.engine(), sim.playback()), "");
        const uint64_t end = PhysicsHash(sim.engine());
        EXPECT_EQ(end, r.finalHash);

        // Back to the middle, on to the end, back again: each lands where a straight run does.
        ASSERT_TRUE(sim.SeekTo(700, error)) << error;
        middle = PhysicsHash(sim.engine());
        ASSERT_TRUE(sim.SeekTo(1200, error)) << error;
        ASSERT_TRUE(sim.SeekTo(sim.frameCount(), error)) << error;
        EXPECT_EQ(PhysicsHash(sim.engine()), end);
        // Stopping at 300 first means frame 700 is now reached by a forward run from another
        // point, not straight from the end.
        ASSERT_TRUE(sim.SeekTo(300, error)) << error;
        ASSERT_TRUE(sim.SeekTo(700, error)) << error;
        EXPECT_EQ(PhysicsHash(sim.engine()), middle);
        // Guards the equalities above: a hash that never changed would pass them all.
        EXPECT_NE(middle, end);
    }
    // A simulation that only ever went forwards lands on the same state.
    ReplaySimulation fresh(SL_TEST_ASSETS, r);
    ASSERT_TRUE(fresh.SeekTo(700, error)) << error;
    EXPECT_EQ(PhysicsHash(fresh.engine()), middle);
}

TEST(RaceReplay, OtherControlsDivergeAndAreCaughtAtTheFirstMark) {
    Replay r = RecordRace(fs::temp_directory_path() / "sl_replay_race2", 1200);
    // Once the lights are out, a changed steer must show in the physics state.
    for (size_t i = 400; i < r.steps.size(); ++i) r.steps[i].steer = -r.steps[i].steer;
    ReplaySimulation sim(SL_TEST_ASSETS, r);
    std::string error;
    // The marks still describe the original drive, so the seek must fail on the way instead of
    // arriving in a different state.
    EXPECT_FALSE(sim.SeekTo(sim.frameCount(), error));
    EXPECT_NE(error.find("no longer matches"), std::string::npos) << error;
}

TEST(ReplayViewer, SeeksStepsAndPausesOnTheRecordedRace) {
    const Replay r = RecordRace(fs::temp_directory_path() / "sl_replay_view", 1300);
    // The reference hash comes from a separate simulation that is destroyed before the viewer's
    // engine is built.
    uint64_t straight = 0;
    {
        ReplaySimulation sim(SL_TEST_ASSETS, r);
        std::string error;
        ASSERT_TRUE(sim.SeekTo(1000, error)) << error;
        straight = PhysicsHash(sim.engine());
    }
    EngineOptions eo;
    eo.dataDir = SL_TEST_ASSETS;
    eo.seed = r.seed;
    Engine engine(eo);
    engine.SetPrefs(PreferenceStore::InMemory());
    InstallGame(engine, {});
    ReplayViewer viewer(r);
    std::string error;
    ASSERT_TRUE(viewer.Start(engine, error)) << error;
    // The viewer rebuilds the race in the same engine when seeking back.
    ASSERT_TRUE(viewer.SeekTo(engine, 1000));
    EXPECT_EQ(PhysicsHash(engine), straight);
    ASSERT_TRUE(viewer.SeekTo(engine, 200));
    ASSERT_TRUE(viewer.SeekTo(engine, 1000));
    EXPECT_EQ(PhysicsHash(engine), straight);

    // One physics step at a time.
    const size_t step = viewer.playback().step;
    viewer.StepPhysics(engine);
    EXPECT_EQ(viewer.playback().step, step + 1);

    // Shell frames: paused shows nothing new; ×4 runs four recorded frames for one of real time.
    viewer.SetPaused(true);
    const size_t at = viewer.frame();
    engine.Frame(1.0f / 60);
    EXPECT_EQ(viewer.frame(), at);
    viewer.SetPaused(false);
    engine.Frame(1.0f / 60);
    EXPECT_EQ(viewer.frame(), at + 1);
    // Keys held on the devices reach the viewer, never the race.
    engine.input().SetKey("w", true);
    // Two presses bring the speed to 4. The released frame between them is needed for the second
    // to count as a new press.
    engine.input().SetKey("equals", true);
    engine.Frame(1.0f / 60);
    engine.input().SetKey("equals", false);
    engine.Frame(1.0f / 60);
    engine.input().SetKey("equals", true);
    engine.Frame(1.0f / 60);
    EXPECT_EQ(viewer.speed(), 4.0f);
    const size_t before = viewer.frame();
    // At speed 4 this is just over four recorded frames; the extra microsecond keeps rounding from
    // leaving the fourth one short.
    engine.Frame(1.0f / 60 + 1e-6f);
    EXPECT_EQ(viewer.frame(), before + 4);
    ASSERT_TRUE(viewer.SeekTo(engine, viewer.frameCount()));
    EXPECT_EQ(viewer.error(), "");
    // The w key is still held here, so a matching end also shows that it never reached the car.
    EXPECT_EQ(CheckReplayEnd(engine, viewer.playback()), "");
    // The viewer is declared after the engine and so destroyed first; detaching it here leaves the
    // engine no driver that is already gone.
    engine.SetFrameDriver(nullptr);
}

TEST(RaceReplay, RefusesAnotherVersionOrOtherContent) {
    Replay r = KeyboardMinute();
    // The made-up content hash is replaced by the real one, so that each copy below differs from a
    // matching replay in one thing only.
    r.contentHash = ContentHash(SL_TEST_ASSETS);
    EXPECT_EQ(ReplayMismatch(r, SL_TEST_ASSETS), "");
    Replay content = r;
    content.contentHash ^= 1;
    EXPECT_NE(ReplayMismatch(content, SL_TEST_ASSETS).find("other content"), std::string::npos);
    Replay version = r;
    version.gameVersion = "0.0.1";
    EXPECT_NE(ReplayMismatch(version, SL_TEST_ASSETS).find("version 0.0.1"), std::string::npos);
}

}  // namespace
}  // namespace sl
