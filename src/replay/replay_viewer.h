#pragma once
// The replay viewer: drives the engine's frames from a replay instead of the clock, so the race
// is shown exactly as recorded at any speed. Pause, play, ×0.25 to ×4, one physics step forward,
// seeking both ways (backwards by building the race again from its start and running to the
// point: the race re-simulates far faster than real time), the race's cameras and a free camera.
// Device input reaches only the viewer: the frames it runs see none, so nothing the viewer's
// user presses changes the race.
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/core/object.h"
#include "replay/race_replay.h"

namespace sl {

class Engine;
class GameObject;
class Text;

class ReplayViewer {
  public:
    static constexpr float kSpeeds[] = {0.25f, 0.5f, 1, 2, 4};

    explicit ReplayViewer(Replay replay);
    // Builds the race from the replay's start and takes over the engine's frames.
    bool Start(Engine& engine, std::string& error);
    // What leaving the viewer (its EXIT button, or the key) does; without one the program
    // quits (a replay opened from the command line). The handler runs after the viewer's frame,
    // so it may hand the frames back and delete the viewer.
    void SetExitHandler(std::function<void()> onExit) { onExit_ = std::move(onExit); }
    bool exitRequested() const { return exitRequested_; }

    // The viewer's commands, from its keys and its on-screen buttons alike.
    enum class Command { Pause, Slower, Faster, Step, Back, Forward, Restart, Camera, Ghost, Exit };
    void Do(Engine& engine, Command command);
    // The on-screen buttons' read-out: "PAUSED  x0.5  0:12.34 / 4:26.88  Chase Camera".
    std::string InfoText(Engine& engine) const;
    // The frame driver: reads the viewer's controls, then runs the recorded frames owed.
    void Drive(Engine& engine, float realSeconds);

    // What the controls do, also for tests.
    bool SeekTo(Engine& engine, size_t frame);
    void StepPhysics(Engine& engine);  // runs frames until one more physics step has been taken
    void SetPaused(bool paused) { paused_ = paused; }
    bool paused() const { return paused_; }
    float speed() const { return kSpeeds[speedIndex_]; }
    size_t frame() const { return frame_; }
    size_t frameCount() const { return replay_.frames.size(); }
    size_t FrameAtSeconds(double seconds) const;
    const ReplayPlayback& playback() const { return *playback_; }
    bool freeCamera() const { return freeCamera_; }
    // Empty while the replay matches; the message once it stopped matching.
    const std::string& error() const { return error_; }
    // Where a challenge run begins in its session's frames (0 for a race): the viewer opens there.
    size_t runFrame() const { return replay_.freeRoam() ? replay_.challenge.runFrame : 0; }
    double RunStartSeconds() const { return Seconds(runFrame()); }
    // The ghost of the kept best run on the watched course (another run than the watched one),
    // shown step for step with the watched car, and the gap to it at each checkpoint.
    bool hasGhost() const { return bool(ghostTrack_); }
    bool ghostShown() const { return ghostShown_; }
    const std::string& ghostGapText() const { return ghostGapText_; }
    // Leaving: the player's save and state back in place of the playback's.
    void Finish(Engine& engine);

  private:
    bool Rebuild(Engine& engine);
    bool RunFrame(Engine& engine);
    void NextCamera(Engine& engine);
    void MoveFreeCamera(Engine& engine, float realSeconds, float forward, float turn, float rise);
    void BuildControls(Engine& engine);
    void RoutePointers(Engine& engine);
    double Seconds(size_t frame) const;
    void FindGhost();
    void BuildGhost(Engine& engine);
    void UpdateGhost();

    Replay replay_;
    std::shared_ptr<ReplayPlayback> playback_;
    size_t frame_ = 0;
    double owed_ = 0;  // recorded seconds due to be shown
    bool paused_ = false;
    int speedIndex_ = 2;
    bool freeCamera_ = false;
    Ref<GameObject> freeCam_;
    std::string error_;
    std::map<std::string, float, std::less<>> was_;  // the viewer's controls last frame
    std::function<void()> onExit_;
    bool exitRequested_ = false;
    // The on-screen controls: built with each rebuild of the race (a scene of their own
    // would not survive it); clicks queue commands that run once routing is done.
    Ref<GameObject> controls_;
    Ref<Text> info_, pauseLabel_;
    std::vector<Command> clicked_;
    std::set<int> capturedPointers_;  // pointers pressed on the viewer's controls
    // The ghost: its run (found once), its car and gap read-out (built with each rebuild).
    std::shared_ptr<const PoseTrack> ghostTrack_;
    uint64_t ghostRelease_ = 0;  // steps from the ghost's first pose to its release
    std::vector<uint64_t> ghostCheckpoints_;
    float ghostStepSeconds_ = 0.02f;
    bool ghostShown_ = true;
    Ref<GameObject> ghostCar_;
    Ref<Text> ghostGap_;
    std::string ghostGapText_;
};

}  // namespace sl
