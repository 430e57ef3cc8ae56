/*
 * Runs a timed box-smashing event. Box trigger handlers feed a StreetShow component, which totals
 * the points, refreshes the dashboard and finishes the event once the required total is reached. A
 * family class checks the level data, builds the course and takes the component through its
 * stages. Both share `running`: Prepare sets it, OnStart and Stop clear it, and scoring and buying
 * time do nothing while it is false. Prepare has to come before Go, which returns early otherwise.
 */
#include "challenges/street_show.h"

#include <algorithm>

#include "challenges/challenge_family.h"
#include "challenges/challenge_run.h"
#include "challenges/family_hud.h"
#include "challenges/timer_object.h"
#include "freeroam/menu_controller.h"
#include "freeroam/world_pieces.h"
#include "platform/core/engine.h"
#include "platform/core/fields.h"
#include "platform/core/format.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/json/json.h"
#include "platform/physics/collider.h"
#include "platform/render/material.h"
#include "platform/render/mesh.h"
#include "platform/render/mesh_renderer.h"
#include "platform/ui/graphic.h"
#include "state/the_manager.h"

namespace sl {

void StreetShow::StreetShowPointUp(int32_t points) {
    Changed(points);
}

void StreetShow::StreetShowPointDown(int32_t points) {
    Changed(-points);
}

void StreetShow::Changed(int32_t points) {
    // Boxes smashed outside a show (the plaza's own, or after the results) score nothing.
    if (!running) return;
    Show(smashPointParent, true);
    const SmashCounter::Label l = smash.Add(points);
    if (Text* t = smashPointLabel.get()) {
        t->text = l.text;
        t->color = l.color;
    }
    SetText(streetShowPointsLabel, FormatNumber(smash.smashPoints, "n0"));
    // The slider works from the total clamped at 0, while the label above shows the total as it
    // stands.
    if (Image* s = streetShowSlider.get())
        s->SetFillAmount(
            DriftDashboardFor(float(std::max(0, smash.smashPoints)), requiredPointsToComplete)
                .fill);
    SetStreetShowSliderValue();
    // Each smash restarts the hide delay. Without the stop, the sequence of an earlier smash would
    // hide the label while a newer one is being shown.
    smashCo.Stop();
    smashCo = StartSequence(HideSmashLater());
}

Sequence StreetShow::HideSmashLater() {
    co_await WaitScaled{kLabelSeconds};
    Show(smashPointParent, false);
    smash.LabelHidden();
}

// Moves no slider: this is the win check, run after each scored box and also open to the action
// list. Setting eventFinished before FinishedEvent keeps a further call from finishing the same
// show twice. The clock stops first, so TimerRunning is already false and no time can be bought
// while the event finishes.
void StreetShow::SetStreetShowSliderValue() {
    MenuController* m = mc.get();
    if (!m || !running || eventFinished || !smash.Reached(requiredPointsToComplete)) return;
    eventFinished = true;
    StopTimer();
    m->FinishedEvent();
}

// Five seconds per level, with anything below level 1 counted as 1: level 3 gives 15, level 0 or
// no current run gives 5.
int32_t StreetShow::ExtraSeconds() const {
    const MenuController* m = mc.get();
    const int32_t level = m && m->challenge ? m->challenge->eventLevelNoZero : 1;
    return std::max(1, level) * 5;
}

void StreetShow::ExtraTimeSmash() {
    MenuController* m = mc.get();
    // Time is bought only for a clock that runs: before the go step, after the results or
    // once the time is out, nothing is charged.
    if (!m || !running || !TimerRunning() || TheManager::diamond <= 0) return;
    TheManager::AddDiamond(-m->eventBoostDiamond());
    // timerClass cannot be null here, since TimerRunning returns true only when the timer exists.
    timerClass->time += float(ExtraSeconds());
    m->OpenMessage("EXTRA TIME:  +" + std::to_string(ExtraSeconds()) + " SECONDS!");
}

// A missing timer counts as not running, and so does one that has failed, run out or been switched
// off.
bool StreetShow::TimerRunning() const {
    const TimerObject* t = timerClass.get();
    return t && !t->failed && t->time > 0 && t->gameObject().activeSelf();
}

// Does nothing before the first Go has made a timer, so OnStart and Prepare can call it at any
// time. The object is switched off, not destroyed, and Go calls Begin on it again for the next
// show.
void StreetShow::StopTimer() {
    if (TimerObject* t = timerClass.get()) {
        t->failed = true;
        t->gameObject().SetActive(false);
    }
}

void StreetShow::DescribeActions(ActionList& a) const {
    a.Add("ExtraTimeSmash", &StreetShow::ExtraTimeSmash);
    a.Add("SetStreetShowSliderValue", &StreetShow::SetStreetShowSliderValue);
    a.Add("StreetShowPointUp", &StreetShow::StreetShowPointUp);
    a.Add("StreetShowPointDown", &StreetShow::StreetShowPointDown);
}

void StreetShow::VisitFields(FieldVisitor& v) const {
    v("running", running);
    v("timeLeft", timerClass ? timerClass->time : 0.0f);
    v("timerRunning", TimerRunning());
    v("smashPoints", smash.smashPoints);
    v("tempSmashPoints", smash.tempSmashPoints);
    v("requiredPointsToComplete", requiredPointsToComplete);
    v("eventFinished", eventFinished);
}

// ---- the family ----

namespace {

// A missing key means no boxes. An entry that is not an array of at least three numbers makes the
// JSON library throw.
std::vector<Vec3> Boxes(const nlohmann::json& extra, const char* key) {
    std::vector<Vec3> out;
    if (!extra.contains(key)) return out;
    for (const auto& p : extra.at(key))
        out.push_back({p.at(0).get<float>(), p.at(1).get<float>(), p.at(2).get<float>()});
    return out;
}

class StreetShowFamily : public ChallengeFamily {
  public:
    // The same names are read in CheckStarter and looked up in course.extra by BuildCourse, so a
    // renamed key must change in all three places.
    std::vector<std::string> ExtraCourseKeys() const override {
        return {"pointBoxes", "antiBoxes"};
    }

    void CheckStarter(const JsonReader& level, const StarterSpec& starterSpec) const override {
        if (!(starterSpec.time > 0))
            level.Member("time").Fail("a street show needs a time above 0");
        if (starterSpec.requiredPointsToComplete <= 0)
            level.Member("requiredPointsToComplete").Fail("a street show asks for points above 0");
        JsonReader course = level.Child("course");
        // Sums what smashing every point box would give. Anti boxes are read but not subtracted,
        // because a show can be won without touching them. A sum equal to the requirement passes.
        int32_t reachable = 0;
        for (const char* key : {"pointBoxes", "antiBoxes"}) {
            if (!course.Has(key)) continue;
            for (const JsonReader& e : course.Array(key).Elements()) {
                (void)e.As<Vec3>();
                if (std::string_view(key) == "pointBoxes") reachable += SmashCounter::kBoxPoints;
            }
        }
        if (reachable < starterSpec.requiredPointsToComplete)
            course.Fail("its point boxes give " + std::to_string(reachable) +
                        " points, fewer than the " +
                        std::to_string(starterSpec.requiredPointsToComplete) + " required");
    }

    // Level 2 with event number "7" gives "Events/2/StreetShows/7_StreetShow", the path from which
    // Prepare loads the course.
    std::string CoursePath(int32_t level, const std::string& eventNo) const override {
        return "Events/" + std::to_string(level) + "/StreetShows/" + eventNo + "_StreetShow";
    }

    void BuildCourse(Engine& e, GameObject& root, const StarterSpec& starterSpec) const override {
        ChallengeFamily::BuildCourse(e, root, starterSpec);
        // Both materials are made on the first call and shared by the boxes of every course, so a
        // change to one shows on all boxes using it.
        static const auto pointLook = [] {
            auto m = std::make_shared<Material>("Standard", "StreetShowPointBox");
            m->SetColor(Color(0.15f, 0.85f, 0.3f, 1));
            return m;
        }();
        static const auto antiLook = [] {
            auto m = std::make_shared<Material>("Standard", "StreetShowAntiBox");
            m->SetColor(Color(0.9f, 0.15f, 0.12f, 1));
            return m;
        }();
        GameObject& boxes = Group(e, "Boxes", &root);
        const Vec3 size(1.5f, 1.5f, 1.5f);
        for (bool point : {true, false})
            for (const Vec3& at :
                 Boxes(starterSpec.course.extra, point ? "pointBoxes" : "antiBoxes")) {
                GameObject& box = Piece(e, point ? "PointBox" : "AntiBox", &boxes, Mesh::Box(size),
                                        point ? pointLook : antiLook, at, 0);
                // These tags must stay equal to the handler keys in Install.
                box.SetTag(point ? "pointbox" : "antibox");
                MarkMoving(box);
                BoxCollider& c = box.AddComponent<BoxCollider>();
                c.SetSize(size);
                c.SetIsTrigger(true);
            }
    }

    std::string OfferTitle() const override { return "STREET-X"; }
    std::string DashboardTitle() const override { return "STREET-X"; }

    void Install(ChallengeContext& ctx) override {
        FamilyHud& hud = FamilyHud::Ensure(ctx.engine, ctx.hud, ctx.mc);
        StreetShow& s = hud.host->AddComponent<StreetShow>();
        hud.BindStreetShow(s);
        s.mc = ctx.mc;
        show_ = s;
        // The handlers hold a Ref and check it on each call, so they do nothing once the component
        // is gone. They stay registered between shows, when Changed drops their points.
        Ref<StreetShow> ref = s;
        ctx.mc.triggerHandlers["pointbox"] = [ref](GameObject&) {
            if (StreetShow* x = ref.get()) x->StreetShowPointUp(SmashCounter::kBoxPoints);
        };
        ctx.mc.triggerHandlers["antibox"] = [ref](GameObject&) {
            if (StreetShow* x = ref.get()) x->StreetShowPointDown(SmashCounter::kBoxPoints);
        };
    }

    // Has to run before Prepare: clearing `running` after it would make Go return without starting
    // the clock.
    void OnStart(ChallengeContext& ctx) override {
        (void)ctx;
        if (StreetShow* s = show_.get()) {
            s->running = false;
            s->StopTimer();
        }
    }

    std::optional<Pose> Prepare(ChallengeContext& ctx) override {
        StreetShow* s = show_.get();
        if (!s) return std::nullopt;
        // The course of an earlier show goes first, or its boxes would remain beside the new ones.
        if (GameObject* old = s->course.get()) ctx.engine.Destroy(*old);
        s->course = {};
        const std::string path = CoursePath(ctx.courseLevel, ctx.event.eventNo);
        auto tmpl = ctx.engine.resources().load<Template>(path);
        if (!tmpl) {
            Log::Error("street show: no course \"" + path + "\"");
            return std::nullopt;
        }
        s->course = ctx.engine.Instantiate(*tmpl);
        // This record supplies only the start pose, preferring the content's entry for the course
        // level. The required points and the time come from ctx.event.
        const StarterSpec* starterSpec = ctx.event.starterSpec.get();
        if (ctx.run.content)
            if (auto level =
                    ctx.run.content->Find(ctx.event.eventType, ctx.event.eventNo, ctx.courseLevel))
                starterSpec = level.get();
        if (!starterSpec) return std::nullopt;
        s->smash.Reset();
        // A hide still pending from the last show would otherwise take away this show's first
        // label.
        s->smashCo.Stop();
        Show(s->smashPointParent, false);
        // Scoring opens here, before Go starts the clock, so a box hit in between already counts.
        s->running = true;
        s->eventFinished = false;
        s->requiredPointsToComplete = ctx.event.requiredPointsToComplete;
        s->StopTimer();
        SetText(s->streetShowTimerLabel, TimerText(ctx.event.time));
        SetText(s->streetShowPointsLabel, "0");
        SetText(s->streetShowRequiredLabel, "/ " + FormatNumber(s->requiredPointsToComplete, "n0"));
        if (Image* sl = s->streetShowSlider.get()) sl->SetFillAmount(0);
        Show(s->streetShowDashboardParent, true);
        return starterSpec->course.start;
    }

    void Go(ChallengeContext& ctx) override {
        StreetShow* s = show_.get();
        if (!s || !s->running) return;
        if (!s->timerClass) {
            GameObject& obj = ctx.engine.CreateObject("StreetShowTimerObject");
            s->timerClass = obj.AddComponent<TimerObject>();
        }
        s->timerClass->mc = ctx.mc;
        s->timerClass->label = s->streetShowTimerLabel;
        s->timerClass->Begin(ctx.event.time);
        // Uses the same ExtraSeconds as the purchase, so label and gain agree: at level 2 both are
        // 10.
        SetText(s->extraTimeSmashLabel, "+" + std::to_string(s->ExtraSeconds()) + "S");
        SetText(s->extraTimeSmashDiamondLabel, std::to_string(ctx.mc.eventBoostDiamond()));
        Show(s->extraTimeSmashButton, true);
    }

    // True means the name was recognised, even when ExtraTimeSmash turns the purchase down.
    bool CallByName(ChallengeContext& ctx, std::string_view name) override {
        (void)ctx;
        if (name != "Boost" && name != "ExtraTimeSmash") return false;
        if (StreetShow* s = show_.get()) s->ExtraTimeSmash();
        return true;
    }

    void OnWin(ChallengeContext& ctx) override { Stop(ctx); }
    void OnLost(ChallengeContext& ctx) override { Stop(ctx); }

    void Cleanup(ChallengeContext& ctx, CleanupReason why) override {
        (void)why;
        Stop(ctx);
        StreetShow* s = show_.get();
        if (!s) return;
        if (GameObject* c = s->course.get()) ctx.engine.Destroy(*c);
        s->course = {};
        Show(s->streetShowDashboardParent, false);
        Show(s->smashPointParent, false);
    }

  private:
    // May run twice for one show, on a win or loss and again in Cleanup, so each step must bear
    // repeating. The course and dashboard are left in place for Cleanup to remove.
    void Stop(ChallengeContext& ctx) {
        (void)ctx;
        StreetShow* s = show_.get();
        if (!s) return;
        s->running = false;
        s->StopTimer();
        Show(s->extraTimeSmashButton, false);
    }

    Ref<StreetShow> show_;
};

const FamilyRegistration kRegistration{"StreetShow",
                                       [] { return std::make_unique<StreetShowFamily>(); }};

}  // namespace

}  // namespace sl
