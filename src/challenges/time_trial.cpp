// The time trial: an ordered route of checkpoints on the city's streets, optionally for several
// laps, against a countdown; a diamond buys extra time.
#include "ads/ads_manager.h"
#include "challenges/checkpoint_keeper.h"
#include "challenges/checkpoint_route.h"
#include "challenges/lifecycle_internal.h"
#include "challenges/timer_object.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/resources.h"
#include "platform/json/json.h"
#include "platform/tween/tween_engine.h"
#include "platform/ui/alpha_group.h"
#include "platform/ui/graphic.h"
#include "platform/ui/layout.h"
#include "state/the_manager.h"

namespace sl {

namespace {
using P = AdsManager::PositionAds;
using S = ChallengeState;

// Cyan marks an ordinary checkpoint; CheckpointReached swaps to the red finish colour when the
// next checkpoint is the last, and back again at the start of a further lap.
const Color kMarker{0, 1, 1, 0.2f};
const Color kFinishMarker{1, 0, 0, 0.1f};

// Runs a time trial from course to result. Prepare builds the course and its route and hands back
// the starting pose, Go starts the clock, and CheckpointReached moves the route on until it
// reports the win to MenuController. A loss on time comes from the TimerObject instead. HUD
// widgets are held as weak references and tested before use, so a missing label only loses its
// text.
class TimeTrialFamily : public ChallengeFamily {
  public:
    // ---- content ----
    std::string CoursePath(int32_t level, const std::string& no) const override {
        return "Events/" + std::to_string(level) + "/TimeTrials/" + no + "_TimeTrial";
    }
    void CheckStarter(const JsonReader& level, const StarterSpec& s) const override {
        if (!level.Has("course")) level.Fail("a time trial needs a course");
        if (s.course.checkpoints.size() < 2)
            level.Child("course")
                .Member("checkpoints")
                .Fail("a time trial needs at least 2 checkpoints");
        // Written as a negated comparison so that a NaN time is refused too, not just zero and
        // negative values.
        if (!(s.time > 0)) level.Fail("a time trial needs a time above 0 (seconds)");
    }

    // ---- scene ----
    void Install(ChallengeContext& ctx) override {
        GameObject& d = LoadUiLayout(ctx.engine, "timetrial_hud", &ctx.hud);
        dashboard = d;
        BindWidget(d, "Checkpoints/Total", totalCheckpointLabel);
        BindWidget(d, "Checkpoints/Completed", completedCheckpointLabel);
        BindWidget(d, "Timer", timeTrialTimerLabel);
        BindWidget(d, "Laps", timeTrialLapParent);
        BindWidget(d, "Laps/Total", totalLapLabel);
        BindWidget(d, "Laps/Current", currentLapLabel);
        BindWidget(d, "ExtraTimeButton", extraTimeTrialButton);
        BindWidget(d, "ExtraTimeButton/Price", extraTimeTrialDiamondLabel);
        BindWidget(d, "ExtraTimeButton/Time", extraTimeTimeLabel);
        BindWidget(d, "ExtraTimePopup", extraTimeParent);
        BindWidget(d, "ExtraTimePopup/Pivot", extraTimePivot);
        BindWidget(d, "ExtraTimePopup/Pivot/Label", extraTimeLabel);
        // The dashboard stays hidden until Prepare shows it for a run.
        d.SetActive(false);
        RegisterCheckpointTemplates(ctx.engine);
    }

    // ---- offer and start ----
    std::string OfferTitle() const override { return "TIME TRIAL"; }
    std::string OfferPicture() const override { return "eventTimer"; }
    std::string DashboardTitle() const override { return "TIME TRIAL"; }
    std::optional<FirstRunGuide> Guide() const override {
        return FirstRunGuide{"FirstTimer", BossStart::firtsTime, 5};
    }
    std::optional<DriveMode> DriveModeOf() const override { return DriveMode::timer; }
    // Integer division puts four consecutive events on one course level: indices 0 to 3 give 0,
    // and 4 to 7 give 1.
    int32_t DriveModeCourseLevel(int32_t index) const override { return index / 4; }

    void OnStart(ChallengeContext& ctx) override {
        // A clock left from an earlier run must not expire and fail the new one while it loads.
        StopTimer();
        Show(ctx.run.hud.eventLoadingParent, false);
    }

    // Returns nullopt when the course template, its keeper, the route or the start point is
    // missing. The clock is not started here: only the label shows the limit until Go.
    std::optional<Pose> Prepare(ChallengeContext& ctx) override {
        // The same formula as in ExtraTime, so the button promises what a diamond really adds:
        // level 3 gives "+15S:". Change both together.
        const int32_t extra = ctx.run.eventLevelNoZero * 5;
        if (Text* t = extraTimeTimeLabel.get()) t->text = "+" + std::to_string(extra) + "S:";
        // A lap count of 0 means one pass over the route with no lap panel. currentLap is then
        // left as it was, because CheckpointReached reads it only for events with laps.
        if (ctx.event.lap > 0) {
            Show(timeTrialLapParent, true);
            if (Text* t = totalLapLabel.get()) t->text = std::to_string(ctx.event.lap);
            currentLap = 0;
            if (Text* t = currentLapLabel.get()) t->text = "0";
        } else {
            Show(timeTrialLapParent, false);
        }
        Show(dashboard, true);
        Show(extraTimeTrialButton, false);
        Show(extraTimeParent, false);
        // A retry skips the course removal in Cleanup, so the old course is still there and must
        // go before the new one is made.
        DestroyCourse(ctx.engine);
        auto tmpl =
            ctx.engine.resources().load<Template>(CoursePath(ctx.courseLevel, ctx.event.eventNo));
        if (!tmpl) return std::nullopt;
        GameObject& course = ctx.engine.Instantiate(*tmpl);
        timeTrialParent = course;
        CheckPointKeeper* keeper = course.GetComponent<CheckPointKeeper>();
        if (!keeper || !route.Begin(ctx.engine, *keeper, "Events/CheckpointCollider", kMarker))
            return std::nullopt;
        route.ShowArrow(ctx.engine, true);
        if (Text* t = totalCheckpointLabel.get()) t->text = std::to_string(route.count());
        if (Text* t = completedCheckpointLabel.get()) t->text = "0";
        // Kept for Go, so the clock starts from the figure the label already shows.
        timeLimit = ctx.event.time;
        if (Text* t = timeTrialTimerLabel.get()) t->text = TimerText(timeLimit);
        GameObject* start = keeper->startPoint.get();
        if (!start) return std::nullopt;
        // Only the yaw of the start point is passed on; its pitch and roll are dropped.
        return Pose{start->transform().Position(), start->transform().EulerAngles().y};
    }

    void Go(ChallengeContext& ctx) override {
        // Offered from this step on, because ExtraTime refuses a purchase until the clock runs.
        Show(extraTimeTrialButton, true);
        if (Text* t = extraTimeTrialDiamondLabel.get())
            t->text = std::to_string(ctx.mc.eventBoostDiamond());
        // The timer object is made once and reused: StopTimer only switches it off, and Begin
        // switches it on again.
        if (!timerClass) {
            GameObject& obj = ctx.engine.CreateObject("TimerObject");
            timerClass = obj.AddComponent<TimerObject>();
        }
        timerClass->mc = ctx.mc;
        timerClass->label = timeTrialTimerLabel;
        timerClass->Begin(timeLimit);
    }

    // A null trigger skips the live-trigger test and counts as reaching the current checkpoint.
    // Any other object has to be the route's live trigger, so touching a different one changes
    // nothing.
    void CheckpointReached(ChallengeContext& ctx, GameObject* trigger) override {
        if (trigger && !route.IsLiveTrigger(trigger)) return;
        if (!ctx.run.machine.Is(S::running)) return;
        const int n = route.current();
        route.Pop();
        // True when the checkpoint after this one is the last. With 5 checkpoints, passing index 3
        // gives 3 + 2 = 5, and the marker for index 4 turns red.
        if (route.count() == n + 2) route.SetColor(kFinishMarker);
        int next = n + 1;
        if (route.IsLast(n)) {
            TimerObject* timer = timerClass.get();
            // Reaching the finish with no time left wins nothing.
            if (!timer || timer->failed || !(timer->time > 0)) return;
            bool finished = true;
            // Each pass over the finish completes a lap. With 2 laps, the first pass makes
            // currentLap 1 and the route starts over; the second makes it 2 and the run is won.
            // Without laps the first pass wins.
            if (ctx.event.lap > 0) {
                route.SetColor(kMarker);
                ++currentLap;
                if (Text* t = currentLapLabel.get()) t->text = std::to_string(currentLap);
                finished = currentLap >= ctx.event.lap;
            }
            if (finished) {
                route.Hide();
                // The clock is stopped before the win is reported, so it cannot expire afterwards
                // and fail a run already won.
                StopTimer();
                ctx.mc.FinishedEvent();
                return;
            }
            next = 0;
        }
        route.MoveTo(next);
        // The next index equals the number of checkpoints passed in this lap: after index 0 it
        // shows 1, and a new lap shows 0.
        if (Text* t = completedCheckpointLabel.get()) t->text = std::to_string(next);
    }

    // Returns whether the name belongs to this family, not whether anything happened: a refused
    // purchase still returns true.
    bool CallByName(ChallengeContext& ctx, std::string_view name) override {
        if (name == "ExtraTime" || name == "Boost") {
            ExtraTime(ctx);
            return true;
        }
        if (name == "DisableExtraTimeParent") {
            Show(extraTimeParent, false);
            return true;
        }
        return false;
    }

    void OnWin(ChallengeContext& ctx) override {
        route.Hide();
        StopTimer();
        // The course is only hidden here; destroying it is left to Cleanup or the next Prepare.
        if (GameObject* c = timeTrialParent.get()) c->SetActive(false);
        Show(dashboard, false);
        Show(extraTimeTrialButton, false);
        (void)ctx;
    }

    // Unlike after a win, the dashboard and the course stay visible until Cleanup removes them or
    // a retry builds the course anew.
    void OnLost(ChallengeContext& ctx) override {
        route.Hide();
        Show(extraTimeTrialButton, false);
        (void)ctx;
    }

    void Cleanup(ChallengeContext& ctx, CleanupReason why) override {
        StopTimer();
        if (why == CleanupReason::retry) return;  // the next Prepare makes a new course
        DestroyCourse(ctx.engine);
        route.Destroy(ctx.engine);
        Show(dashboard, false);
        Show(extraTimeTrialButton, false);
        Show(extraTimeParent, false);
    }

    GameObject* LiveCheckpoint() const override { return route.trigger(); }

    // ---- extra time ----
    void ExtraTime(ChallengeContext& ctx) {
        // MenuController can call this at any moment, so the purchase is refused unless this
        // family owns the current run.
        if (ctx.run.Current() != this) return;
        TimerObject* timer = timerClass.get();
        // Only a running clock can be bought time for: nothing is charged before the go step,
        // after the finish or once the time ran out.
        if (!ctx.run.machine.Is(S::running) || !timer || timer->failed || !(timer->time > 0) ||
            !timer->gameObject().activeSelf())
            return;
        if (TheManager::diamond <= 0) return;
        // Five seconds per event level, so a diamond at level 4 adds 20 seconds to what is left.
        const int32_t extra = ctx.run.eventLevelNoZero * 5;
        TheManager::AddDiamond(-1);
        timer->time += float(extra);
        if (GameObject* popup = extraTimeParent.get()) {
            popup->SetActive(true);
            if (AlphaGroup* g = extraTimePivot.get()) {
                TweenEngine& tw = TweenEngine::Of(ctx.engine);
                GameObject& pivot = g->gameObject();
                // A second purchase can come while the popup is still showing. The tweens on the
                // pivot are dropped first, so the earlier fade-out does not hide the new message.
                tw.Cancel(pivot);
                pivot.transform().SetLocalScale({2, 2, 2});
                g->alpha = 0;
                tw.Scale(pivot, {1, 1, 1}, 0.2f);
                tw.Alpha(*g, 1, 0.2f);
                // The callback runs later, when the popup may already be destroyed, so it holds a
                // reference it can test instead of a raw pointer.
                Ref<GameObject> ref = *popup;
                tw.Alpha(*g, 0, 0.2f).SetDelay(1.2f).OnComplete([ref] {
                    if (GameObject* p = ref.get()) p->SetActive(false);
                });
            }
        }
        if (Text* t = extraTimeLabel.get())
            t->text = "EXTRA TIME:  +" + std::to_string(extra) + " SECONDS!";
        TheManager::SaveMoney();
    }

    // Does nothing before the first Go has made a timer. Setting failed also makes
    // CheckpointReached refuse a finish and ExtraTime refuse a purchase, until Begin clears it.
    void StopTimer() {
        if (TimerObject* t = timerClass.get()) {
            t->failed = true;  // a timer switched off never fails a later run
            t->gameObject().SetActive(false);
        }
    }
    void DestroyCourse(Engine& e) {
        if (GameObject* c = timeTrialParent.get()) e.Destroy(*c);
        // Clearing the reference makes a repeated call harmless, as when Prepare follows a full
        // Cleanup.
        timeTrialParent = {};
    }

    // The HUD.
    Ref<GameObject> dashboard, timeTrialLapParent, extraTimeTrialButton, extraTimeParent;
    Ref<Text> totalCheckpointLabel, completedCheckpointLabel, timeTrialTimerLabel, totalLapLabel,
        currentLapLabel, extraTimeTrialDiamondLabel, extraTimeTimeLabel, extraTimeLabel;
    Ref<AlphaGroup> extraTimePivot;
    // The run.
    CheckpointRoute route;
    Ref<GameObject> timeTrialParent;
    Ref<TimerObject> timerClass;
    float timeLimit = 0;
    // Laps completed so far, not the number of the lap being driven.
    int currentLap = 0;

    void VisitFields(FieldVisitor& v) const override {
        v("currentCheckpointNumber", route.current());
        v("checkpointCount", route.count());
        v("currentLap", currentLap);
        v("timeLeft", timerClass ? timerClass->time : 0.0f);
        v("timerRunning", timerClass && timerClass->gameObject().activeSelf());
    }
};

// The name must match the string that Family looks up below; otherwise the MenuController calls
// find nothing.
const FamilyRegistration kRegistration{"TimeTrial",
                                       [] { return std::make_unique<TimeTrialFamily>(); }};

// Null when there is no challenge system or when the family found under that name has another
// type; both callers then do nothing.
TimeTrialFamily* Family(MenuController& mc) {
    return mc.challenge ? dynamic_cast<TimeTrialFamily*>(mc.challenge->Family("TimeTrial"))
                        : nullptr;
}

}  // namespace

void MenuController::ExtraTime() {
    if (TimeTrialFamily* f = Family(*this)) {
        ChallengeContext ctx = MakeContext(*this, *challenge);
        f->ExtraTime(ctx);
    }
}

void MenuController::DisableExtraTimeParent() {
    if (TimeTrialFamily* f = Family(*this)) Show(f->extraTimeParent, false);
}

}  // namespace sl
