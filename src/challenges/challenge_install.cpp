/*
 * Connects the challenge lifecycle to a free-roam scene. InstallChallenges loads the content,
 * registers templates and clips, binds the HUD, creates the ChallengeRun, installs the families
 * and then places the starters, in an order the later steps rely on. From then on control comes
 * from two sides: ChallengeUpdater runs the current family frame by frame, and Link turns trigger
 * entries, buttons and pauses into MenuController operations or family calls. Both reach the
 * shared run through a Ref to the controller. Drive modes skip the offer and start from a stored
 * list index.
 */
#include "challenges/challenge_install.h"

#include "ads/ads_manager.h"
#include "ads/native_admob_manager.h"
#include "challenges/challenge_family.h"
#include "challenges/challenge_pilot.h"
#include "challenges/finished_parent_ctrl.h"
#include "challenges/lifecycle_internal.h"
#include "freeroam/challenge_link.h"
#include "freeroam/game_play_manager.h"
#include "platform/audio/clip_synth.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/resources.h"
#include "platform/json/json.h"
#include "platform/physics/collider.h"
#include "platform/render/camera.h"
#include "platform/render/texture.h"
#include "platform/store/preference_store.h"
#include "platform/ui/alpha_group.h"
#include "platform/ui/graphic.h"
#include "platform/ui/layout.h"
#include "state/the_manager.h"
#include "ui/boss_ctrl.h"
#include "vehicle/vehicle_controller.h"

namespace sl {

namespace {
using S = ChallengeState;

// The families that free roam places starters for, with their numbers. (Parkour number 5
// exists for the parkour drive mode's list only.)
struct Placed {
    const char* type;
    // Numbers run from 0 to count - 1, so the 7 time trials are "0" to "6".
    int count;
};
constexpr Placed kPlaced[] = {{"TimeTrial", 7},
                              {"Parkour", 5},
                              {"SpeedCamera", 10},
                              {"DriftExtreme", 3},
                              // A street show needs a way in like every other challenge: its
                              // starter is placed too.
                              {"StreetShow", 1}};

// Every frame: the running family's rule, and the starter the car must leave before it offers
// again.
class ChallengeUpdater : public Component {
  public:
    Ref<MenuController> mc;
    void Update() override {
        MenuController* m = mc.get();
        if (!m || !m->challenge) return;
        ChallengeRun& run = *m->challenge;
        // mustLeave names the starter that StarterEntered ignores for now. Clearing it here is
        // what lets that starter offer again.
        if (GameObject* s = run.mustLeave.get()) {
            VehicleController* vc = m->playerVehicle.get();
            const Vec3 car = vc ? vc->gameObject().transform().Position() : Vec3();
            const Vec3 d = car - s->transform().Position();
            // The car has left once it is more than 8 units away on the ground plane or more than
            // 10 in height. The ground distance is compared squared: 6 along x and 6 along z gives
            // 72, above 64, so it has left; 5 and 5 gives 50, so it has not.
            if (d.x * d.x + d.z * d.z > 8 * 8 || std::abs(d.y) > 10) run.mustLeave = {};
        } else {
            run.mustLeave = {};
        }
        // Families get their frame rule during the start sequence and the run itself, not while an
        // offer or the results are open.
        if (run.machine.Is(S::starting) || run.machine.Is(S::running))
            if (ChallengeFamily* f = run.Current()) {
                ChallengeContext ctx = MakeContext(*m, run);
                f->Update(ctx);
            }
    }
};

// Free roam's way into the challenges. It holds the controller by Ref, and its methods do nothing
// or answer false once the controller is gone. The button flags at the end belong to this object,
// so key edges are tracked across frames.
class Link : public ChallengeLink {
  public:
    explicit Link(MenuController& mc) : mc_(mc) {}

    void StarterEntered(GameObject& trigger) override {
        MenuController* m = mc_.get();
        if (!m) return;
        ChallengeRun& run = Run(*m);
        auto* props = trigger.GetComponent<EventProperties>();
        // Entries are dropped while the player could not answer an offer: during a cancel, on
        // pause, on leaving, or when a panel has the screen. A trigger without EventProperties is
        // not a starter.
        if (!props || run.isCancelEvent || m->paused || m->leaving || m->PanelHoldsScreen()) return;
        // The trigger is normally a child of the starter object. The parent is what gets
        // remembered as the starter, and it is also what mustLeave is compared with.
        GameObject* root =
            trigger.transform().Parent() ? &trigger.transform().Parent()->gameObject() : &trigger;
        if (run.mustLeave.get() == root) return;
        ChallengeFamily* family = run.Family(props->eventType);
        if (!family) return;
        // The offered challenge is taken only when its offer opens: a starter touched while
        // another offer or run is under way changes nothing.
        if (!run.machine.Is(S::freeRoam) || run.startGuard || run.offerGuard.IsRunning()) return;
        const EventRecord record = EventRecord::From(*props);
        {
            // The context refers to run.eventProperties rather than copying it, so the new record
            // has to be in place before the family is asked. If the family takes the starter, the
            // record stays for its own flow; if it declines, the previous one is put back.
            EventRecord saved = run.eventProperties;
            run.eventProperties = record;
            ChallengeContext ctx = MakeContext(*m, run);
            if (family->StarterTaken(ctx, trigger)) return;  // the family runs its own flow
            run.eventProperties = saved;
        }
        run.eventProperties = record;
        run.starter = *root;
        run.driveModeRun = false;
        m->ActivateEventTriggerParent();
        // ActivateEventTriggerParent may return without opening an offer. The record and the
        // starter are then cleared, so the run does not point at a challenge that was not offered.
        if (!run.machine.OfferOpen()) {
            run.eventProperties = {};
            run.starter = {};
        }
    }

    void CheckpointReached(GameObject& trigger) override {
        MenuController* m = mc_.get();
        if (!m) return;
        ChallengeRun& run = Run(*m);
        if (!run.machine.Is(S::running) && !run.machine.Is(S::starting)) return;
        // The callback captures Refs instead of pointers and looks the run and its family up
        // again, because it may be called after this method has returned and the trigger or
        // controller may be gone by then.
        Ref<MenuController> self = *m;
        Ref<GameObject> reached = trigger;
        ShowInterstialOrRun(AdsManager::PositionAds::gameplay_checkpoint, [self, reached] {
            MenuController* mm = self.get();
            GameObject* t = reached.get();
            if (!mm || !t || !mm->challenge) return;
            ChallengeRun& r = *mm->challenge;
            if (ChallengeFamily* f = r.Current()) {
                ChallengeContext ctx = MakeContext(*mm, r);
                f->CheckpointReached(ctx, t);
            }
        });
    }

    // Names are passed on just while a challenge is under way and has a family. False tells the
    // caller that nobody took the name.
    bool CallByName(const std::string& name) override {
        MenuController* m = mc_.get();
        if (!m) return false;
        ChallengeRun& run = Run(*m);
        if (!run.machine.InChallenge()) return false;
        ChallengeFamily* f = run.Current();
        if (!f) return false;
        ChallengeContext ctx = MakeContext(*m, run);
        return f->CallByName(ctx, name);
    }

    // Turns key presses into challenge operations according to the state. True means the challenge
    // has claimed this frame's pause and back keys, false leaves them to the caller. The branches
    // go from offer to results, pause panel and live run, and the first three return early.
    bool ReadButtons(bool pause, bool back, bool paused) override {
        MenuController* m = mc_.get();
        if (!m) return false;
        ChallengeRun& run = Run(*m);
        Engine& e = m->engine();
        // These three are read before any branch so that their held state stays current in all
        // states. A submit key still down from accepting an offer therefore does not press
        // Continue when the results appear.
        const bool submit = Edge(e, "submit", submit_), retry = Edge(e, "event_retry", retry_),
                   dbl = Edge(e, "event_double", double_);
        if (run.machine.OfferOpen() && !paused) {
            if (submit) m->ButtonStartEvent();
            if (back) m->CancelEventTrigger();
            // Pausing is allowed: the countdown waits behind the pause panel.
            return !pause;
        }
        const bool results = run.machine.Is(S::won) || run.machine.Is(S::lost);
        if (results && !paused) {
            FinishedParentCtrl* fp = run.hud.finishedParent.get();
            // The state can already be won or lost while the panel is still hidden. Keys do
            // nothing then, yet the method still returns true below.
            const bool up = fp && fp->gameObject().activeSelf();
            if (up) {
                // The else-if chain allows at most one action per frame. Back means Home in a
                // drive-mode run whose Home button is active, and otherwise Leave, if that button
                // is shown.
                if (submit && run.machine.Is(S::won) && Shown(run.hud.eventFinishedContinueButton))
                    m->FinishedContinue();
                else if (retry && Shown(run.hud.retryEventButton))
                    m->RetryButton();
                else if (back && run.driveModeRun && fp->homeObj && fp->homeObj->activeSelf())
                    m->HomeButton();
                else if (back && Shown(run.hud.leaveEventbutton))
                    m->LeaveButton();
                else if (dbl)
                    m->DoubleCashAD();
            }
            return true;  // no pause, no garage while the results are up
        }
        if (run.machine.InChallenge() && paused) {
            // On the pause panel during a run Backspace cancels the run (never the garage).
            if (back) {
                m->PlayGame();
                m->CancelEvent();
                return true;
            }
            if (retry) {
                m->RetryButton();
                return true;
            }
            // Other keys go back to the caller, so the pause panel can still be closed in the
            // usual way.
            return false;
        }
        if (run.machine.Is(S::running) && !paused) {
            const bool boost = Edge(e, "event_boost", boost_),
                       ret = Edge(e, "event_return", return_);
            if (ChallengeFamily* f = run.Current(); f && (boost || ret)) {
                ChallengeContext ctx = MakeContext(*m, run);
                if (boost) f->CallByName(ctx, "Boost");
                if (ret) f->CallByName(ctx, "Return");
            }
        } else {
            // The edges are read and thrown away here to keep the flags current. If boost is held
            // through the countdown, its flag is already true when the run begins, so the family
            // gets no "Boost" until the key is released and pressed again.
            Edge(e, "event_boost", boost_);
            Edge(e, "event_return", return_);
        }
        if (run.machine.InChallenge() && back) return true;  // the garage waits for the run
        return false;
    }

    // The dashboards are hidden on any pause, while the pause bar appears and the top bar goes
    // away just for a pause inside a challenge.
    void Paused() override {
        MenuController* m = mc_.get();
        if (!m) return;
        ChallengeRun& run = Run(*m);
        Show(run.hud.pauseBar, run.machine.InChallenge());
        Show(run.hud.dashboards, false);  // the pause panel has the screen
        if (run.machine.InChallenge()) Show(m->topBarParent, false);
    }

    void Resumed() override {
        MenuController* m = mc_.get();
        if (!m) return;
        ChallengeRun& run = Run(*m);
        Show(run.hud.pauseBar, false);
        Show(run.hud.dashboards, true);
        // An offer still open keeps the world in slow motion.
        if (run.machine.Is(S::offered)) m->engine().time().timeScale = 0.3f;
    }

    bool InChallenge() const override {
        MenuController* m = mc_.get();
        return m && m->challenge && m->challenge->machine.InChallenge();
    }

    // Wider than an active run: an open offer and the results also count, since any state but free
    // roam gives true.
    bool HoldsScreen() const override {
        MenuController* m = mc_.get();
        return m && m->challenge && !m->challenge->machine.Is(S::freeRoam);
    }

    // Publishes the run's state under fixed names, followed by the current family's own fields.
    // Other code reads these by name, so renaming a string here changes what it finds.
    void VisitFields(FieldVisitor& v) const override {
        MenuController* m = mc_.get();
        if (!m || !m->challenge) return;
        const ChallengeRun& r = *m->challenge;
        v("challengeState", std::string(ChallengeStateName(r.machine.state())));
        v("timeScale", m->engine().time().timeScale);
        v("eventType", r.eventProperties.eventType);
        v("eventNo", r.eventProperties.eventNo);
        v("eventWinCash", r.eventProperties.winCash);
        v("eventLoseCash", r.eventProperties.loseCash);
        v("isCancelEvent", r.isCancelEvent);
        v("isAutoAccept", r.isAutoAccept);
        v("timeDelayAutoAccept", r.timeDelayAutoAccept);
        v("eventFinished", r.eventFinished);
        v("fromRetry", r.fromRetry);
        v("cashBeforEvent", r.cashBeforEvent);
        v("betTaken", r.betTaken);
        v("leagueBonus", r.leagueBonus);
        v("eventLevel", r.eventLevel);
        v("eventLevelNoZero", r.eventLevelNoZero);
        v("courseLevel", r.courseLevel);
        v("numOfDriveMode", r.numOfDriveMode);
        v("driveModeRun", r.driveModeRun);
        v("doubleCashTaken", r.doubleCashTaken);
        v("promotedTo", r.promotedTo);
        v("startersPlaced", r.eventsParent ? int(r.eventsParent->transform().ChildCount()) : 0);
        if (ChallengeFamily* f = r.Current()) f->VisitFields(v);
        // The level of every placed starter ("starterLevel_TimeTrial_0").
        if (GameObject* parent = r.eventsParent.get())
            for (Transform* child : parent->transform().Children()) {
                GameObject& s = child->gameObject();
                // A destroyed starter can still be listed among the children, and one without a
                // child has no properties to read.
                if (s.IsDestroyed() || s.transform().ChildCount() == 0) continue;
                if (auto* p =
                        s.transform().GetChild(0).gameObject().GetComponent<EventProperties>())
                    v("starterLevel_" + p->eventType + "_" + p->eventNo, p->level);
            }
    }

  private:
    // True on the call where the control goes from up to down. Held readings of no, yes, yes, no
    // give false, true, false, false. Each control needs its own flag, and a second call in the
    // same frame returns false because the flag is already updated.
    static bool Edge(Engine& e, const char* control, bool& was) {
        const bool held = e.controls().Held(control);
        const bool down = held && !was;
        was = held;
        return down;
    }
    Ref<MenuController> mc_;
    bool submit_ = false, retry_ = false, double_ = false, boost_ = false, return_ = false;
};

// Binds action names to controller methods. Callers use the strings, so a method can be renamed
// freely while its string has to stay.
void DescribeChallengeActions(ActionList& a) {
    a.Add("ActivateEventTriggerParent", &MenuController::ActivateEventTriggerParent);
    a.Add("ButtonStartEvent", &MenuController::ButtonStartEvent);
    a.Add("CancelEventTrigger", &MenuController::CancelEventTrigger);
    a.Add("DisableAcceptBetParent", &MenuController::DisableAcceptBetParent);
    a.Add("StartEvent", &MenuController::StartEvent);
    a.Add("CancelEvent", &MenuController::CancelEvent);
    a.Add("RetryButton", &MenuController::RetryButton);
    a.Add("LeaveButton", &MenuController::LeaveButton);
    a.Add("FinishedContinue", &MenuController::FinishedContinue);
    a.Add("HomeButton", &MenuController::HomeButton);
    a.Add("FinishedEvent", &MenuController::FinishedEvent);
    a.Add("FailedEvent", &MenuController::FailedEvent);
    a.Add("MoveCheckpointCollider", &MenuController::MoveCheckpointCollider);
    a.Add("DoubleCashAD", &MenuController::DoubleCashAD);
    a.Add("CheckForNextLeague", &MenuController::CheckForNextLeague);
    a.Add("NextLeague", &MenuController::NextLeague);
    a.Add("ExtraTime", &MenuController::ExtraTime);
    a.Add("DisableExtraTimeParent", &MenuController::DisableExtraTimeParent);
    a.Add("ReturnParkour", &MenuController::ReturnParkour);
    a.Add("NextParkourCheckpoint", &MenuController::NextParkourCheckpoint);
    a.Add("FalledFromParkour", &MenuController::FalledFromParkour);
    a.Add("ActivateReturnParkourAdvisor", &MenuController::ActivateReturnParkourAdvisor);
    a.Add("DisableReturnParkourAdvisor", &MenuController::DisableReturnParkourAdvisor);
    a.Add("OpenReturn", &MenuController::OpenReturn);
    a.Add("ChallengePilot", &MenuController::ChallengePilot);
    a.Add("OfferStarter", &MenuController::OfferStarter);
}

// The value itself carries no information; its initialiser adds the actions during static
// initialisation, before any scene is installed.
const bool kActionsAdded = [] {
    MenuController::moreActions.push_back(&DescribeChallengeActions);
    return true;
}();

// Fills the HUD fields from the layout by widget path. Paths are relative to the object passed in,
// so "Win/Icon" is looked up under Results and "Text" parts under their own card or guide.
// Renaming a widget in the layout means changing its path here.
void BindHud(GameObject& canvas, ChallengeHud& h) {
    h.root = canvas;
    BindWidget(canvas, "Dashboards", h.dashboards);
    BindWidget(canvas, "Offer", h.eventTriggerParent);
    BindWidget(canvas, "Offer/Picture", h.eventImage);
    BindWidget(canvas, "Offer/Title", h.eventTitleLabel);
    BindWidget(canvas, "Offer/Name", h.eventNameLabel);
    BindWidget(canvas, "Offer/Prize", h.acceptWinCashLabel);
    BindWidget(canvas, "Offer/Bet", h.acceptBetLabel);
    BindWidget(canvas, "Offer/AutoAccept", h.autoAcceptText);
    BindWidget(canvas, "DashboardTitle", h.currentDashboardTitleLabel);
    BindWidget(canvas, "Countdown", h.starterWaitParent);
    BindWidget(canvas, "Countdown/Label", h.starterWaitLabel);
    BindWidget(canvas, "EventLoading", h.eventLoadingParent);
    BindWidget(canvas, "LoadingCover", h.loadEventCtrl);
    BindWidget(canvas, "PauseBar", h.pauseBar);
    BindWidget(canvas, "PauseBar/Challenge", h.pauseChallangeParent);
    BindWidget(canvas, "PauseBar/DriveMode", h.pauseDriveModeParent);
    GameObject& results = FindWidgetObject(canvas, "Results");
    // The component is added before the binds that follow because they write straight into its
    // fields.
    FinishedParentCtrl& fp = results.AddComponent<FinishedParentCtrl>();
    h.finishedParent = fp;
    BindWidget(results, "Win", fp.win);
    BindWidget(results, "Win/Icon", fp.winIcon);
    BindWidget(results, "Win/Completed", fp.completedObj);
    BindWidget(results, "Win/League", fp.leagueObj);
    BindWidget(results, "Win/League/Value", fp.leagueTxt);
    BindWidget(results, "Win/Your", fp.yourObj);
    BindWidget(results, "Win/Your/Value", fp.yourTxt);
    BindWidget(results, "Win/Total", fp.totalObj);
    BindWidget(results, "Win/Total/Value", fp.totalTxt);
    BindWidget(results, "Win/Continue", fp.continueObj);
    BindWidget(results, "Win/Double", fp.doubleObj);
    BindWidget(results, "Win/Promotion", fp.promotionTxt);
    {
        GameObject& card = FindWidgetObject(results, "Native");
        NativeUI& ui = card.AddComponent<NativeUI>();
        ui.view = card;
        BindWidget(card, "AdChoices", ui.adChoice);
        BindWidget(card, "Title", ui.txtTitle);
        BindWidget(card, "Image", ui.img);
        BindWidget(card, "Description", ui.txtDes);
        BindWidget(card, "CallToAction/Text", ui.txtCallToAction);
        fp.native = ui;
    }
    BindWidget(results, "Lose", fp.lose);
    BindWidget(results, "Lose/Icon", fp.loseIcon);
    BindWidget(results, "Lose/Retry", fp.retryObj);
    BindWidget(results, "Lose/Leave", fp.leaveObj);
    BindWidget(results, "Lose/Home", fp.homeObj);
    // The HUD keeps its own references to the same three buttons; ReadButtons tests these to see
    // what is on screen.
    h.eventFinishedContinueButton = fp.continueObj;
    h.retryEventButton = fp.retryObj;
    h.leaveEventbutton = fp.leaveObj;
    // The panel starts hidden. ReadButtons takes this object's active flag as the sign that the
    // results are up.
    results.SetActive(false);
    GameObject& guide = FindWidgetObject(canvas, "Guide");
    BossCtrl& boss = guide.AddComponent<BossCtrl>();
    // Has to come before the portrait lookup, which goes through boss.rect.
    BindWidget(guide, "Portrait", boss.rect);
    // The portrait is drawn in code, so it is given here rather than by the layout.
    if (Image* portrait = boss.rect->GetComponent<Image>())
        portrait->sprite = canvas.engine().resources().load<Sprite>("Challenges/guide");
    BindWidget(guide, "Portrait/Talk", boss.talkObj);
    BindWidget(guide, "Portrait/Talk/Text", boss.textTalk);
    BindWidget(guide, "Cover", boss.bgCanvas);
    BindWidget(guide, "Banner", boss.nameMissionRect);
    BindWidget(guide, "Banner/Text", boss.nameMissionTxt);
    h.boss = boss;
}

// The countdown's clips, "Audios/Three" ... "Audios/Go": the start lamps' tones.
void RegisterCountdownClips(Engine& engine) {
    Resources& r = engine.resources();
    // Three, Two and One all get the same kind of beep; Go alone has a different tone.
    for (const char* path : {"Audios/Three", "Audios/Two", "Audios/One"})
        r.Register<AudioClip>(path, ClipSynth::StartBeep());
    r.Register<AudioClip>("Audios/Go", ClipSynth::StartGo());
}

}  // namespace

// Instantiates the starter's template for that level under EventsParent. Null means that the
// content has no such level or that the parent does not exist yet. It does not look for a starter
// already standing there, so a caller changing a level has to deal with the old object.
GameObject* PlaceStarter(MenuController& mc, const std::string& type, const std::string& no,
                         int32_t level) {
    ChallengeRun& run = Run(mc);
    Engine& e = mc.engine();
    auto tmpl = e.resources().load<Template>(StarterPath(level, type, no));
    if (!tmpl || !run.eventsParent) return nullptr;
    return &e.Instantiate(*tmpl, run.eventsParent.get());
}

// Starts the drive mode's next challenge without an offer. The list is built on the first call and
// kept in the run; the position in it is read from the preferences on each call, so whoever
// advances the stored number decides what comes next.
void OpenDriveModeRun(MenuController& mc) {
    ChallengeRun& run = Run(mc);
    Engine& e = mc.engine();
    const DriveMode mode = TheManager::driveMode;
    if (mode == DriveMode::free) return;
    // The list of the mode: every family that runs in it, level by level and number by number.
    if (run.listEvent.empty()) {
        struct Shape {
            DriveMode mode;
            const char* type;
            int levels, numbers;
        };
        // Slots are ordered by level, then number, so the index is level * numbers + number: time
        // trial level 2, number 3 is 2 * 4 + 3 = 11 of 0 to 15. A starter missing from the content
        // still takes a slot, as null, which keeps the later indices and the saved progress in
        // step.
        static const Shape kShapes[] = {{DriveMode::timer, "TimeTrial", 4, 4},
                                        {DriveMode::drift, "DriftExtreme", 2, 4},
                                        {DriveMode::parkour, "Parkour", 4, 6}};
        for (const Shape& s : kShapes)
            if (s.mode == mode)
                for (int m = 0; m < s.levels; ++m)
                    for (int q = 0; q < s.numbers; ++q)
                        run.listEvent.push_back(
                            run.content ? run.content->Find(s.type, std::to_string(q), m)
                                        : nullptr);
    }
    const std::string key = "NumOfDriveMode" + std::string(DriveModeName(mode));
    PreferenceStore& p = e.prefs();
    // Progress is stored per mode; without a saved value the mode starts at slot 0.
    run.numOfDriveMode = p.hasKey(key) ? p.getInt(key) : 0;
    // The order of the tests matters: the range is checked before the slot is read, and the slot
    // is checked for null before its type is used. With 16 time trials, a stored 16 ends the mode.
    if (run.numOfDriveMode < 0 || size_t(run.numOfDriveMode) >= run.listEvent.size() ||
        !run.listEvent[size_t(run.numOfDriveMode)] ||
        !run.Family(run.listEvent[size_t(run.numOfDriveMode)]->type)) {
        // The list is done (or its slot is empty): the drive goes on as free roam.
        Log::Info("challenge: the " + std::string(DriveModeName(mode)) +
                  " drive mode is over; free roam");
        TheManager::driveMode = DriveMode::free;
        run.driveModeRun = false;
        // No run starts on this path, so the cover is closed here.
        CloseCover(mc);
        return;
    }
    const auto& starterSpec = run.listEvent[size_t(run.numOfDriveMode)];
    run.eventProperties = EventRecord::FromSpec(starterSpec);
    // A drive-mode run has no starter object in the world, so one left from an earlier offer is
    // cleared.
    run.starter = {};
    run.driveModeRun = true;
    mc.StartEvent();
}

void GamePlayManager::OpenDriveMode() {
    // Does nothing until InstallChallenges has given the controller its run.
    if (MenuController* m = menuController.get())
        if (m->challenge) OpenDriveModeRun(*m);
}

void MenuController::ChallengePilot(float cruiseKmh, float cornerKmh) {
    // The sl:: prefix is required: inside this method the plain name means the method, not the
    // component class.
    sl::ChallengePilot* pilot = gameObject().GetComponent<sl::ChallengePilot>();
    if (!pilot) {
        pilot = &gameObject().AddComponent<sl::ChallengePilot>();
        pilot->mc = *this;
    }
    pilot->cruiseKmh = std::max(cruiseKmh, 0.0f);
    // The corner speed is kept between 5 and the cruise speed, so 60 and 80 give 60. The upper
    // bound is itself raised to at least 5, because clamp needs its low limit not to exceed the
    // high one: a cruise speed of 3 gives a corner speed of 5.
    pilot->cornerKmh = std::clamp(cornerKmh, 5.0f, std::max(pilot->cruiseKmh, 5.0f));
    // A cruise speed of 0 or less is the order to stop, and the pedals and steering are set to
    // zero at once.
    if (pilot->cruiseKmh == 0) {
        Controls& c = engine().controls();
        c.Set("gas", 0);
        c.Set("steer", 0);
        c.Set("brake", 0);
    }
}

// Opens an offer by name, as if the car had driven in. It goes through StarterEntered, so the same
// conditions apply and the call can end without an offer. The type may be written in any case; the
// starter has to be placed already.
void MenuController::OfferStarter(std::string type, std::string no) {
    if (!challenges || !challenge) return;
    EventRecord wanted;
    wanted.eventType = FamilyRegistry::Get().Canonical(type);
    wanted.eventNo = no;
    GameObject* s = PlacedStarter(*challenge, wanted);
    if (!s || s->transform().ChildCount() == 0) {
        Log::Info("challenge: no starter " + type + " " + no + " is placed");
        return;
    }
    // The first child carries the trigger and the EventProperties, so that child is passed on, not
    // the starter's root.
    challenges->StarterEntered(s->transform().GetChild(0).gameObject());
}

void InstallChallenges(Engine& engine) {
    MenuController* mc = engine.FindObjectOfType<MenuController>();
    if (!mc) return;  // free roam did not come up (its own error is in the log)
    auto content = LoadChallengeContent(engine);
    // Has to happen before any starter is placed, since PlaceStarter loads its templates from the
    // resources.
    RegisterChallengeTemplates(engine, content);
    RegisterCountdownClips(engine);
    RegisterOfferPictures(engine);

    auto run = std::make_shared<ChallengeRun>();
    run->content = content;
    GameObject& canvas = LoadUiLayout(engine, "challenge_hud");
    BindHud(canvas, run->hud);
    if (GameObject* pauseBack = engine.Find("PauseBack"))
        if (Transform* g = pauseBack->transform().Find("Panel/GarageButton"))
            run->hud.pauseFreeroamParent = g->gameObject();
    run->garaCheckPoint = engine.Find("Gara");
    // The controller and this function share the run from here on. It is set before the updater,
    // the families and the starters are created, as they reach the run through the controller.
    mc->challenge = run;
    mc->challenges = std::make_shared<Link>(*mc);
    // The zone operations a parkour's fall zone and hints call by name.
    for (const char* name :
         {"FalledFromParkour", "ActivateReturnParkourAdvisor", "DisableReturnParkourAdvisor"})
        mc->triggerActions.push_back(name);
    canvas.AddComponent<ChallengeUpdater>().mc = *mc;
    // The guide's tutorial camera: off until the guide opens, on a pivot it turns.
    {
        GameObject& pivot = engine.CreateObject("TutorialCameraPivot");
        GameObject& camObj = engine.CreateObject("TutorialCamera", &pivot);
        // In front of the car looking back at it: as the pivot turns, the view swings round
        // behind the car, towards the course.
        camObj.transform().SetLocalPosition({0, 2.2f, 8});
        camObj.transform().SetLocalEulerAngles({12, 180, 0});
        camObj.AddComponent<Camera>().SetEnabled(false);
        pivot.SetActive(false);
        if (BossCtrl* boss = run->hud.boss.get()) {
            boss->cameraMission = pivot;
            boss->camPivot = pivot;
        }
    }

    // Types come sorted, so families install in the same order however they were registered. Each
    // instance is stored before its Install call, so a family can already be found through the
    // run. The HUD must be bound by now because MakeContext dereferences it.
    for (const std::string& type : FamilyRegistry::Get().Types()) {
        run->families[type] = FamilyRegistry::Get().Make(type);
        ChallengeContext ctx = MakeContext(*mc, *run);
        run->families[type]->Install(ctx);
    }

    GameObject& starters = engine.CreateObject("EventsParent");
    // PlaceStarter returns null without this parent, so it is set before the loop.
    run->eventsParent = starters;
    PreferenceStore& p = engine.prefs();
    for (const Placed& f : kPlaced) {
        if (!run->Family(f.type)) continue;
        for (int no = 0; no < f.count; ++no) {
            const std::string n = std::to_string(no);
            // The saved level is looked up by type and number, for example "TimeTrialLevel3". If
            // the content has no entry for that level, nothing is placed for the number and the
            // loop goes on.
            PlaceStarter(*mc, f.type, n, p.getInt(std::string(f.type) + "Level" + n));
        }
    }
    MenuController& m = *mc;
    m.NextLeague();
    if (TheManager::driveMode != DriveMode::free) {
        // A drive-mode run starts its next challenge as soon as the scene runs.
        Ref<MenuController> ref = m;
        // Delayed by half a second and holding a Ref, so the call is harmless if the controller
        // has gone by then.
        m.Invoke(
            [ref] {
                if (MenuController* x = ref.get())
                    if (GamePlayManager* g = x->gpm.get()) g->OpenDriveMode();
            },
            0.5f);
    }
}

}  // namespace sl
