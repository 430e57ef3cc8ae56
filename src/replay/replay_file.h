#pragma once
// A replay (a lap race, or a free-roam session with a challenge run) as data, and its binary
// file. A replay holds what makes a run happen again exactly on the same build and content: where
// the run started (clock and random generator), the frame times, the controls (the race car's
// each physics step, free roam's named controls and clicks each frame), and the physics state
// hash at marks along the way to prove that it did. Files are untrusted: Decode checks every
// field and bound.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/math_types.h"
#include "platform/store/preference_store.h"
#include "wheels/driver_input.h"

namespace sl {

struct ReplayFrame {
    float dt = 0;         // real seconds of the frame
    float timeScale = 1;  // the clock's scale during the frame
    bool operator==(const ReplayFrame&) const = default;
};

struct ReplayStart {
    double time = 0, unscaledTime = 0, fixedTime = 0, fixedAccumulator = 0;
    std::array<uint64_t, 4> random{};
};

// Where a car was, sampled every few physics steps: what a ghost of the run is drawn from. The
// poses are the recorded run's own (no re-simulation: a ghost costs a lookup a frame and still
// shows after the physics has changed), stored to a centimetre and a hundredth of a degree.
struct PoseTrack {
    static constexpr uint32_t kStepsPerSample = 10;  // 5 samples a second at 50 steps a second
    struct Pose {
        Vec3 position{0, 0, 0};
        Quat rotation{1, 0, 0, 0};
    };
    std::vector<Pose> samples;  // samples[i]: after i * kStepsPerSample steps of the run

    bool empty() const { return samples.empty(); }
    // For whoever records a run: offered the pose after every physics step (`stepsDone` steps
    // into the run), it keeps the ones the track samples.
    void Record(uint64_t stepsDone, const Pose& pose) {
        if (stepsDone % kStepsPerSample == 0 && samples.size() == stepsDone / kStepsPerSample)
            samples.push_back(pose);
    }
    // The pose `step` physics steps into the run (fractions blend between samples); held at the
    // first and the last sample outside them.
    Pose At(double step) const;
};

// A free-roam session, re-simulated from the scene's build: what the build reads (the save's
// entries and the game hour carried over from an earlier visit) and the named controls each
// frame, as the devices (or a script's computer driver) left them when the frame's fixed steps
// began. Recording controls rather than the car's inputs replays everything they drive: the
// car, the offers' and the runs' keys, the pause.
struct ReplaySession {
    static constexpr size_t kMaxPrefs = 100000;
    static constexpr size_t kMaxControlNames = 256;
    static constexpr size_t kMaxPrefText = 0xffff;  // what the file's length field holds
    std::vector<PrefEntry> prefs;                   // the whole save as the scene was built
    float gameHour = 0;
    int32_t driveMode = 0;  // the garage's mode card (0: plain free roam)
    // The balances in memory, when the game had read them already (else they are read from
    // the save during the build).
    bool moneyLoaded = false;
    int32_t cash = 0, diamond = 0;
    std::vector<std::string> controlNames;
    struct Change {
        uint32_t frame = 0;  // applied before this frame runs
        uint32_t name = 0;   // index into controlNames
        float value = 0;
        bool operator==(const Change&) const = default;
    };
    std::vector<Change> controls;  // by frame, in order
    // The window's size in pixels as recorded: pointer places are kept in its pixels (exactly
    // as the game saw them) and scaled only onto a window of another size.
    float screenWidth = 1280, screenHeight = 720;
    // Pointer presses, moves and releases routed to the UI (buttons, the on-screen wheel).
    struct Pointer {
        uint32_t frame = 0;  // routed as this frame begins
        uint8_t type = 0;    // 0 down, 1 move, 2 up; + 4 when routed before the frame began
                             // (a script's click) rather than in its input step (a device)
        int32_t id = 0;
        float x = 0, y = 0;  // pixels across and up the window
        bool operator==(const Pointer&) const = default;
    };
    std::vector<Pointer> pointers;  // by frame, in order
    // For each run of the session that ended, in order: whether it became the best of its
    // course (the results then offer its ghost). Decided by the files the save held, so kept
    // rather than decided again.
    std::vector<uint8_t> newBests;
};

// Which challenge run of the session the replay is of, and how it ended.
struct ReplayChallenge {
    std::string kind;    // "TimeTrial", "Parkour", ...
    std::string number;  // the challenge's number among its kind
    int32_t level = 0;   // the course level run
    enum class Result : uint8_t { unfinished = 0, won = 1, lost = 2 };
    Result result = Result::unfinished;
    uint64_t runFrame = 0;  // the frame the run began on (the viewer opens there)
    int32_t endCash = 0;    // the cash in hand when the replay ends (bets and prizes paid)
};

struct Replay {
    // 1: without the course, the times and the poses; 2: lap races only; 3: free-roam challenge
    // runs besides (the session, the challenge, the poses' first step).
    static constexpr uint16_t kFormat = 3;
    static constexpr uint32_t kMarkInterval = 50;        // physics steps between hash marks (1 s)
    static constexpr size_t kMaxFrames = 60 * 60 * 240;  // four hours at 240 frames a second
    static constexpr size_t kMaxSteps = 50 * 60 * 240;

    std::string gameVersion;
    uint64_t contentHash = 0;
    uint64_t seed = 0;
    std::string scene;  // "race", "race_auto" or "Freeroam"
    std::string car;    // the player's car
    ReplayStart start;
    std::vector<ReplayFrame> frames;
    // The player's car under a computer driver: it decides the same again from the same state,
    // so its controls are not stored.
    bool computerDriven = false;
    uint64_t stepCount = 0;  // physics steps of the run
    std::vector<DriverInput>
        steps;  // the player's controls, one per step (empty when computer-driven)
    std::vector<uint64_t> marks;  // hash after every kMarkInterval steps (marks[i]: (i+1)*k)
    uint64_t finalHash = 0;
    int finishPlace = 0;  // 1..8, 0 when the run did not finish

    // What the run was: the course and the class of the player's car (the key its best run is
    // kept under), and its times in physics steps of `stepSeconds`.
    static constexpr size_t kMaxCheckpoints = 4096;
    std::string course;
    std::string carClass;
    float stepSeconds = 0.02f;
    uint64_t startStep = 0;   // the step the player's car was released on (0: never released)
    uint64_t finishStep = 0;  // the step it crossed the finish on (0: did not finish)
    // Steps after the release at which the player's car passed each checkpoint, in order.
    std::vector<uint64_t> checkpoints;
    PoseTrack poses;        // the player's car
    uint64_t poseBase = 0;  // the step of poses.samples[0] (a challenge run's start)

    // A free-roam replay (scene "Freeroam"): the session and the challenge run it keeps.
    ReplaySession session;
    ReplayChallenge challenge;
    bool freeRoam() const { return scene == "Freeroam"; }

    bool finished() const { return finishStep > startStep && startStep > 0; }
    // Seconds from the release to the finish (0 when the run did not finish).
    double RaceSeconds() const {
        return finished() ? double(finishStep - startStep) * stepSeconds : 0;
    }
};

// The file: magic, format, header fields, the run-length-coded frame times, the control stream
// (runs of unchanged steps, then a mask of the values that changed and those values), the marks,
// and a checksum over everything before it.
std::vector<uint8_t> EncodeReplay(const Replay& r);
// False (with a message naming what is wrong) for a file that is truncated, corrupted, of another
// format, or holds a value out of its bounds.
bool DecodeReplay(const uint8_t* data, size_t size, Replay& out, std::string& error);

// Whole-file helpers. Writing goes to a temporary file beside the target, then renames it over,
// so a crash never leaves half a replay.
bool WriteReplayFile(const std::string& path, const Replay& r, std::string& error);
bool ReadReplayFile(const std::string& path, Replay& out, std::string& error);

}  // namespace sl
