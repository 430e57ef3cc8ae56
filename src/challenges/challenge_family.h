#pragma once
// The challenge families and how they plug into the lifecycle.
//
// The lifecycle (MenuController's challenge operations, menu_controller_challenges*.cpp) owns
// everything the kinds share: the offer and its auto-accept, the bet and the counters, the
// shared start sequence (cover, teleport, countdown "3/2/1/GO!", the first-run guide), the pause
// panel's cancel, leave, retry, continue, the results and the payouts, drive-mode runs. A
// family (TimeTrial, Parkour, DriftExtreme, SpeedCamera, StreetShow) owns its content keys, its
// course, its go step, its per-frame rule and its cleanup, and ends a run by calling back into
// the lifecycle: `ctx.mc.FinishedEvent()` for a win, `ctx.mc.FailedEvent()` for a loss.
//
// HOW A FAMILY REGISTERS: in its own .cpp under src/challenges/, at namespace scope,
//
//     const FamilyRegistration kRegistration{
//         "TimeTrial", [] { return std::make_unique<TimeTrialFamily>(); }};
//
// and its content goes into its own assets/challenges/<family>.json. Nothing else is edited:
// the library is linked whole (CMakeLists.txt), so the registration runs even though nothing
// names the file, and each free-roam scene makes one instance of every registered family when
// it is built (so a family may keep per-scene state, such as its HUD and course, in members).
//
// Order of the calls for one run:
//   Install (once per scene) -> OnStart (StartEvent) -> Prepare (shared start sequence) ->
//   Go (3.5 s later) -> Update (every frame) / CheckpointReached / CallByName ->
//   FinishedEvent -> OnWin, or FailedEvent -> OnLost -> Cleanup(continueAfterWin | retry | cancel)
// A cancel or a leave can come at any point after OnStart: Cleanup(cancel) must undo whatever
// OnStart, Prepare and Go did.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "challenges/challenge_content.h"
#include "challenges/event_properties.h"
#include "state/drive_mode.h"
#include "ui/boss_ctrl.h"

namespace sl {

class Engine;
class GameObject;
class JsonReader;
class MenuController;
struct ChallengeRun;

// What a family is handed at every call.
struct ChallengeContext {
    Engine& engine;
    MenuController& mc;
    ChallengeRun& run;         // the lifecycle's state (state machine, flags, counters)
    const EventRecord& event;  // the offered or running challenge (a copy; see EventRecord)
    GameObject& hud;           // where families put their dashboards: a full-screen widget on the
                               // challenge canvas, under its panels, hidden while paused
    int32_t courseLevel = 0;   // the level whose course runs (drive-mode runs pick their own)
};

enum class CleanupReason {
    cancel,            // the pause panel's cancel, and a leave (which cancels)
    retry,             // before the same challenge starts again
    continueAfterWin,  // the results' continue after a win
};

class ChallengeFamily {
  public:
    virtual ~ChallengeFamily() = default;

    // ---- content ----
    // Keys of a level entry and of its course that this family reads beyond the common ones.
    virtual std::vector<std::string> ExtraLevelKeys() const { return {}; }
    virtual std::vector<std::string> ExtraCourseKeys() const { return {}; }
    // Checks the family's own keys and the common values it depends on (a time trial needs
    // checkpoints and a time); fail through the reader so the message names file and field.
    virtual void CheckStarter(const JsonReader& level, const StarterSpec& starterSpec) const {
        (void)level, (void)starterSpec;
    }
    // The course resource for a level and number ("Events/0/TimeTrials/3_TimeTrial"); empty
    // when the family has no course resource.
    virtual std::string CoursePath(int32_t level, const std::string& eventNo) const {
        (void)level, (void)eventNo;
        return {};
    }
    // Builds the course's objects under `root` when its template is instantiated. The default
    // builds the common pieces and a CheckPointKeeper (start point and checkpoints).
    virtual void BuildCourse(Engine& engine, GameObject& root,
                             const StarterSpec& starterSpec) const;
    // Adds the family's own parts to a starter object (a speed camera's label and trigger).
    virtual void DecorateStarter(Engine& engine, GameObject& starter,
                                 const StarterSpec& starterSpec) const {
        (void)engine, (void)starter, (void)starterSpec;
    }

    // ---- scene ----
    // Once per free-roam scene, after the HUD exists: load and bind the family's dashboards.
    virtual void Install(ChallengeContext& ctx) { (void)ctx; }

    // ---- offer and start ----
    // The car entered one of this family's starters in free roam. Return true to run a flow of
    // the family's own instead of the offer (a speed camera's capture); ctx.event is the
    // starter's record then.
    virtual bool StarterTaken(ChallengeContext& ctx, GameObject& trigger) {
        (void)ctx, (void)trigger;
        return false;
    }
    virtual std::string OfferTitle() const = 0;  // "TIME TRIAL"
    // Name of the offer picture ("eventTimer", "eventParkua", "eventDriff"); empty keeps it.
    virtual std::string OfferPicture() const { return {}; }
    virtual std::string DashboardTitle() const = 0;  // "TIME TRIAL"
    // False for kinds with no start sequence of their own (the speed camera's short flow): the
    // lifecycle then neither takes a bet nor counts a start for them.
    virtual bool UsesStartSequence() const { return true; }
    // The first-run guide: the key set after the first run, the guide's text and how long the
    // countdown waits for it (seconds, scaled). None: no guide.
    struct FirstRunGuide {
        std::string key;
        BossStart text = BossStart::firtsTime;
        float countdownDelay = 5;
    };
    virtual std::optional<FirstRunGuide> Guide() const { return {}; }
    // The drive mode whose runs are made of this family's starters, if any.
    virtual std::optional<DriveMode> DriveModeOf() const { return {}; }
    // Course level of a drive-mode run at list index `index`.
    virtual int32_t DriveModeCourseLevel(int32_t index) const { return index / 4; }

    // StartEvent, after the bet: whatever must happen before the start sequence (hide a
    // loading panel, drop a timer of an earlier run).
    virtual void OnStart(ChallengeContext& ctx) { (void)ctx; }
    // The shared start sequence's prepare step: load and place the course, show the dashboard.
    // Returns where the car starts; nothing when the course is missing (the lifecycle then
    // cancels the run and gives the bet back).
    virtual std::optional<Pose> Prepare(ChallengeContext& ctx) = 0;
    // The go step, 3.5 s (scaled) after the prepare step: start timers, show boost controls.
    virtual void Go(ChallengeContext& ctx) { (void)ctx; }
    // Every frame from the prepare step to the results (scaled time runs in ctx.engine.time()).
    virtual void Update(ChallengeContext& ctx) { (void)ctx; }
    // The live checkpoint was reached: the car entered a trigger tagged "checkpoint" (given),
    // or a control skipped it (null).
    virtual void CheckpointReached(ChallengeContext& ctx, GameObject* trigger) {
        (void)ctx, (void)trigger;
    }
    // A world trigger or control called an operation by name while this family runs; true when
    // the family took it. The lifecycle also forwards the run's two keys as names: "Boost"
    // (the diamond boost: extra time, a skipped checkpoint, ...) and "Return".
    virtual bool CallByName(ChallengeContext& ctx, std::string_view name) {
        (void)ctx, (void)name;
        return false;
    }
    // The win is recorded (prize and level saved): hide the run's objects.
    virtual void OnWin(ChallengeContext& ctx) { (void)ctx; }
    // The run failed and the lost screen opens.
    virtual void OnLost(ChallengeContext& ctx) { (void)ctx; }
    // Undo the run: see CleanupReason.
    virtual void Cleanup(ChallengeContext& ctx, CleanupReason why) = 0;
    // The checkpoint the car must reach next, if the family has one (the HUD's arrow and the
    // computer driver follow it).
    virtual GameObject* LiveCheckpoint() const { return nullptr; }
    // The family's readable state while it runs (scenarios and the state dump read it as
    // fields of MenuController).
    virtual void VisitFields(FieldVisitor& v) const { (void)v; }
};

using FamilyFactory = std::function<std::unique_ptr<ChallengeFamily>()>;

// The families known to this build, by type name (matched case-insensitively).
class FamilyRegistry {
  public:
    static FamilyRegistry& Get();
    void Add(std::string type, FamilyFactory make);
    bool Has(std::string_view type) const;
    // The registered spelling of `type` ("timetrial" -> "TimeTrial"); empty when unknown.
    std::string Canonical(std::string_view type) const;
    std::unique_ptr<ChallengeFamily> Make(std::string_view type) const;
    std::vector<std::string> Types() const;  // in registration-independent (sorted) order
    // A family instance that is not tied to a scene, for reading content and building
    // templates (made once per type).
    const ChallengeFamily* Definition(std::string_view type) const;

  private:
    struct Entry {
        std::string type;
        FamilyFactory make;
        mutable std::unique_ptr<ChallengeFamily> definition;
    };
    std::vector<Entry> entries_;
    const Entry* FindEntry(std::string_view type) const;
};

struct FamilyRegistration {
    FamilyRegistration(std::string type, FamilyFactory make) {
        FamilyRegistry::Get().Add(std::move(type), std::move(make));
    }
};

}  // namespace sl
