#pragma once
// The challenge lifecycle's state on the free-roam scene's MenuController: the state machine,
// the offered or running challenge, the lifecycle's flags and handles, the families of this
// scene and the HUD the lifecycle drives. MenuController holds it as `challenge`.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "challenges/challenge_content.h"
#include "challenges/challenge_family.h"
#include "challenges/challenge_state.h"
#include "challenges/event_properties.h"
#include "platform/core/object.h"
#include "platform/core/sequence.h"

namespace sl {

class Text;
class Image;
class AudioClip;
class MenuController;
class BossCtrl;
class FinishedParentCtrl;

struct ChallengeHud {
    Ref<GameObject> root;        // the challenge canvas
    Ref<GameObject> dashboards;  // under the panels: where the families' dashboards go
    // The offer.
    Ref<GameObject> eventTriggerParent;
    Ref<Image> eventImage;
    Ref<Text> eventTitleLabel, eventNameLabel, acceptWinCashLabel, autoAcceptText, acceptBetLabel;
    // Starting and running.
    Ref<GameObject> loadEventCtrl, eventLoadingParent;
    Ref<Text> currentDashboardTitleLabel;
    Ref<GameObject> starterWaitParent;
    Ref<Text> starterWaitLabel;
    // The pause panel's sub-panels.
    Ref<GameObject> pauseFreeroamParent, pauseChallangeParent, pauseDriveModeParent;
    Ref<GameObject> pauseBar;  // the challenge's bar under the pause panel
    // The results.
    Ref<GameObject> retryEventButton, leaveEventbutton, eventFailedButtonsParent,
        eventFinishedContinueButton;
    Ref<FinishedParentCtrl> finishedParent;
    Ref<BossCtrl> boss;
};

struct ChallengeRun {
    ChallengeStateMachine machine;
    EventRecord eventProperties;  // the challenge offered or running (a copy)
    Ref<GameObject> starter;      // the starter object it came from (may be gone)
    bool isCancelEvent = false;
    bool isAutoAccept = false;
    float timeDelayAutoAccept = 0;  // seconds shown on the offer
    SequenceHandle offerGuard;      // the auto-accept sequence; while it runs no offer opens
    bool startGuard = false;        // for 1 s (real) after a start no offer opens
    SequenceHandle eventCo, countdownCo, resultsCo;
    bool eventFinished = false;
    bool fromRetry = false;
    // The next retry after a win races the level just won again (its ghost's course) instead of
    // moving on; a win of it raises the level no further than that one win did.
    bool retrySameLevel = false;
    bool rerunOfWonLevel = false;
    int32_t cashBeforEvent = 0;
    int32_t betTaken = 0;  // what the last start took from the cash
    bool eventMenu = false, zeroLose = false;
    bool usingCinematicCamera = false;
    bool pendingPauseDuringOffer = false;
    int32_t leagueBonus = 0;
    int32_t eventLevel = 0, eventLevelNoZero = 1;
    bool doubleCashTaken = false;  // the doubled prize of the last win was paid
    std::string promotedTo;        // the league the last win reached, empty when none
    int32_t courseLevel = 0;
    // Drive-mode runs.
    std::vector<std::shared_ptr<const StarterSpec>> listEvent;
    int32_t numOfDriveMode = 0;
    bool driveModeRun = false;

    // This scene's families, by canonical type.
    std::map<std::string, std::unique_ptr<ChallengeFamily>> families;
    ChallengeHud hud;
    std::shared_ptr<const ChallengeContent> content;
    Ref<GameObject> eventsParent;    // the placed starters
    Ref<GameObject> garaCheckPoint;  // the garage entrance, shut during a run
    bool showGuide = false;          // this start shows the first-run guide
    // The starter the car stands in after a win or a leave: it offers again only once the car
    // has driven out of it.
    Ref<GameObject> mustLeave;

    ChallengeFamily* Family(std::string_view type) const;
    ChallengeFamily* Current() const { return Family(eventProperties.eventType); }
};

// The context a family is called with, for the running challenge.
ChallengeContext MakeContext(MenuController& mc, ChallengeRun& run);

}  // namespace sl
