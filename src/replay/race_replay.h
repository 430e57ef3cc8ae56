#pragma once
// Recording and playing back the lap race. Every race records itself and writes its replay into
// the save's replays/ folder when the player's car has finished. A playback is armed before the
// race is built: the race then starts from the recorded clock and random state, the player's car
// takes the recorded controls, and the physics state hash is checked at every mark, so a replay
// that no longer matches this build stops instead of showing something that never happened.
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "replay/best_runs.h"
#include "replay/replay_file.h"

namespace sl {

class Engine;
struct RaceSceneObjects;

// A hash of the content files (names and bytes; not the key bindings), so a replay knows the
// content it ran on.
uint64_t ContentHash(const std::filesystem::path& dataDir);
// Reading every content file takes milliseconds, and most runs are never kept: a recording is
// stamped with ContentHash when it is first written (a hash of 0 is not stamped yet).
void StampContentHash(Replay& r, const std::filesystem::path& dataDir);

// Where finished races write their replays (the save folder; replays/ is made under it). Empty:
// races record nothing.
void SetReplaySaveDir(const std::filesystem::path& saveDir, uint64_t seed);
const std::filesystem::path& ReplaySaveDir();
uint64_t ReplaySeed();

// The state of a playback, shared by the app's loop and the race's playback component.
struct ReplayPlayback {
    Replay replay;
    size_t step = 0;        // physics steps fed so far
    bool diverged = false;  // a hash mark did not match
    std::string message;

    // A free-roam playback: the frames prepared so far and the named controls they hold.
    size_t frame = 0;
    size_t nextChange = 0;
    std::vector<float> controlValues;
    size_t nextPointer = 0, nextScriptPointer = 0;
    // The player's own save and the game's carried-over state, kept aside while the playback
    // runs on the recorded save (given back by EndReplayPlayback).
    std::unique_ptr<PreferenceStore> keptPrefs;
    bool keptState = false;
    float keptHour = 0;
    int keptDriveMode = 0;
    ~ReplayPlayback();
};

// Before each recorded frame of a playback: the clock's scale as recorded and (free roam) the
// named controls the frame began with. Returns the frame's time, for Engine::Frame.
float PrepareReplayFrame(Engine& engine, ReplayPlayback& playback);
// After a playback (or before leaving it): the player's save and state back in place.
void EndReplayPlayback(Engine& engine, ReplayPlayback& playback);
// After the last frame: empty when the run ended as recorded (the race's place, the challenge's
// result), else what differs.
std::string ReplayResultMismatch(Engine& engine, const Replay& replay);

// Arms a playback for the next race (or free roam) built; cleared once the scene has taken it.
void ArmReplayPlayback(std::shared_ptr<ReplayPlayback> playback);
std::shared_ptr<ReplayPlayback> ArmedPlayback();
// The place the player's car finished the race in (0: not finished, or no race).
int RaceFinishPlace(Engine& engine);

// Hooks for the race's builder: Begin first (restores a playback's start, returns the start to
// record), Attach once the race's objects exist. `key` (the circuit and the player's car class)
// is what the run's best is kept under, and whose ghost it races against.
ReplayStart BeginRaceReplay(Engine& engine);
void AttachRaceReplay(Engine& engine, const RaceSceneObjects& race, bool computerDrivesPlayer,
                      const ReplayStart& start, const RunKey& key);

// Checks a replay against this build and content before it is played: a message naming the
// difference, empty when it fits.
std::string ReplayMismatch(const Replay& r, const std::filesystem::path& dataDir);

// Adds the scenario op "play_replay" (docs/scenarios.md).
void RegisterReplayAutomation();

// The physics state hash of the engine's world.
uint64_t PhysicsHash(Engine& engine);

}  // namespace sl
