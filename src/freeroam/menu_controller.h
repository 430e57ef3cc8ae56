#pragma once
// The free-roam controller. It wires the player's car into the scene when it starts, refreshes
// the HUD every frame, measures jumps and drifts and pays their cash bonus, counts the distance
// driven, pauses and resumes, switches units, answers the world's triggers (pickups, restart
// zones, area switches, zones called by name), handles damage and repair, turns the player's
// keys into the car's inputs and cameras, and leaves for the garage.
//
// Its operations are spread over files by topic: menu_controller_hud.cpp (start and HUD),
// _stunts.cpp (jumps, drifts, cash bonus), _pause.cpp (pause, units, settings, leaving),
// _world.cpp (pickups, zones, areas, damage and repair) and _controls.cpp (keys, cameras).
#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "freeroam/stunt_rules.h"
#include "freeroam/world_content.h"
#include "platform/core/component.h"
#include "platform/ui/graphic.h"
#include "ui/game_play_parent_ctrl.h"

namespace sl {

class GamePlayManager;
class PauseParentCtrl;
class SceneOpenerButton;
class SliderPercentage;
class SteeringControls;
class NativeUI;
class VehicleController;
class TimeOfDaySky;
class Camera;
class SuggestCarCtrl;
class GiftCtrl;
struct WorldObjects;
class ChallengeLink;
struct ChallengeRun;

class MenuController : public Component, public ClaimRewardPayer {
  public:
    static constexpr int32_t kRepairPrice = 2500;
    static constexpr float kBoosterFovDegrees = 7;

    // ---- HUD ----
    Ref<GameObject> gamePlayParent;  // the whole driving HUD
    Ref<Text> cashText, diamondText, speedLabel, gearLabel, rePairHp, messageLabel;
    Ref<Image> nosTankOne, nosTankTwo, nosTankThree, sliderHp;
    Ref<GameObject> nosGaugeTwo, nosGaugeThree, nosParent, rpmNeedle, rePairCarGreen,
        rePairCarBlack, messageParent;
    std::vector<Ref<Text>> KMLabels, KMHLabels;
    // ---- stunt popups ----
    Ref<GameObject> scorePopupParent, cashBonusParent, bestScoreParent, driftMultiplierLabel;
    Ref<Text> scoreLabel, scoreTypeLabel, bonusCashLabel, bestScoreLabel, bestScoreTextLabel;
    // ---- pickups, repair, garage prompt ----
    Ref<GameObject> generalCashParent, diamondCollectParent, rePairCarParent, notEnoughtCashObj;
    Ref<Text> generalCashLabel, diamondBonussText;
    Ref<GameObject> phoneBackGara, loadEventCtrl, faderpanel, topBarParent;
    Ref<PauseParentCtrl> pauseParent;
    Ref<GamePlayParentCtrl> gamePlayParentCtrl;
    Ref<SliderPercentage> soundFxSlider, audioVolumeSlider, cameraViewDistanceSlider;
    // ---- scene ----
    Ref<GamePlayManager> gpm;
    Ref<VehicleController> playerVehicle;
    Ref<TimeOfDaySky> sky;
    Ref<GameObject> city, port, airport, offroad, cityDetails, trafficHolder;
    Ref<GameObject> portCity, cityAirport, cityOffroad, airportOffroad, audioReverbZone;
    // Where each area is shown (the area volumes' rectangles) and, for port–city, city–airport,
    // city–off-road and airport–off-road in that order, the areas each can be seen from.
    AreaRegions areaRegions;
    bool haveAreaRegions = false;
    std::array<std::vector<WorldArea>, 4> connectionSeenFrom;
    std::array<bool, 4> carInArea{};  // where the car was at the last look
    // Shows the areas a car at `position` is in and hides the others (the scene's start).
    void ShowAreasAt(const Vec3& position);
    // Every frame: an area the car has come into is shown, one it has left is hidden, as a
    // trigger volume per area would do (teleports included), for the price of four
    // rectangle tests instead of four huge volumes the physics would test against everything.
    void FollowAreas();
    bool AreaShown(WorldArea a) const;
    Ref<GameObject> headLight;
    Ref<SceneOpenerButton> backToGarage;  // leaves through the loading scene
    Ref<SteeringControls> steering;       // the arrows, wheel or tilt layout
    Ref<NativeUI> repairNative;           // the native ad under the repair popup

    float mileMultiplier = 1;
    float defaultCameraFar = 1000, defaultRange = 60, stockTpsHeight = 1.5f;
    static inline float defMinFOV = 50, defMaxFOV = 60;
    bool paused = false, headLightsOn = false, leaving = false;
    std::string currentCameraMode = "TPS";
    int currentCameraModeNumber = 0;
    bool usingCinematicCamera = false;
    int previousCinematicRandom = 0;
    int cinematicIndex = -1;  // the cinematic position the camera stands at

    // ---- stunts ----
    float scoreToShow = 0;
    std::string scoreType;
    Vec3 jumpedPoint{0, 0, 0}, prevDriftPoint{0, 0, 0};
    bool jumpActivated = false, driftActivated = false;
    float driftMultiplier = 1;
    bool collidedDrifting = false, stopScore = false, cashBonusActive = false;
    float bonusStartedScore = 0;
    int32_t bonusCashTemp = 0;
    float bestDriftScore = 0, bestJumpScore = 0;
    float driftKM = 0, jumpKM = 0;
    float nosDif = 0, extraNos = 0;
    bool resetingCar = false, restartingCar = false;
    int32_t jumpsPaid = 0, driftsPaid = 0;  // finished stunts that paid a bonus this visit

    // ---- drift extreme ----
    // While a drift-extreme run is on, every banked drift becomes its points, and along its
    // route a car driving the wrong way scores nothing. The challenge sets the hook it wants
    // to hear banked drifts by.
    bool driftEventMode = false, wrongWay = false;
    float currentDriftPoints = 0;
    std::function<void()> driftBanked;
    // Triggers a challenge family answers ("pointbox", "antibox"), by tag; a tag no family
    // took is free roam's alone.
    std::map<std::string, std::function<void(GameObject&)>, std::less<>> triggerHandlers;

    // ---- distance ----
    DistanceCounter drive;
    float startedDriveKM = 0, startedCarDriveKM = 0, startedDriftKM = 0, startedJumpKM = 0;
    float driveKM() const { return drive.km; }

    int boosterCount = 0;  // boost volumes the car is inside

    // Set up by the scene builder; runs the wiring.
    void Awake() override;
    void Start() override;
    void Update() override;
    void OnApplicationQuit() override;
    void DescribeActions(ActionList& a) const override;
    void VisitFields(FieldVisitor& v) const override;

    // HUD and start (menu_controller_hud.cpp)
    void UpdateHud();
    void UpdateDriveKM();
    void SaveCurrentValues();
    void OpenMessage(const std::string& text);
    void DisableMessage();

    // Stunts (menu_controller_stunts.cpp)
    void TrackStunts();
    void JumpedScore();
    void DriftingScore();
    void StartedScore();
    void FinishedJumpScore();
    void FinishedScore();
    void CashBonusArea();
    void CashBonusAreaEnter();
    void CashBonusAreaExit();
    void ExtraNos();
    void CollidedCar();
    void DoubleScoreTrigger(GameObject& trigger);

    // Pause, units, settings, leaving (menu_controller_pause.cpp)
    void PauseGame();
    void PlayGame();
    void UseKM();
    void UseMile();
    void SetSoundFxVolume();
    void SetAudioVolume();
    void SetCameraViewDistance();
    void BackGara();
    void NoBackGara();
    void YesBackGara();
    void GoBackGaraWithCheckPoint();
    void RestartGameButton();

    // World (menu_controller_world.cpp)
    void GeneralCash(int32_t cash);
    void AddCash(int32_t cash, int32_t multiplier) override;
    void DiamondCollect(const std::string& diamondID);
    void AddDiamond(const std::string& diamondID, int32_t multiplier) override;
    void RestartZone(GameObject& point);
    void ResetCar();
    void Teleported(const Vec3& to);
    void EnterNoGravityZone();
    void ExitNoGravityZone();
    void AudioReverbZoneEnter();
    void AudioReverbZoneExit();
    void EnableCity();
    void DisableCity();
    void EnablePort();
    void DisablePort();
    void EnableAirport();
    void DisableAirport();
    void EnableOffroad();
    void DisableOffroad();
    // Each road between two areas is shown while an area it can be seen from is.
    void RefreshConnections();
    // The far plane and the headlight range for the areas shown: the city's own, or longer
    // over the open airport and hills once the city is out of sight.
    void ApplyAreaViewDistance();
    void BoosterEntered();
    void BoosterLeft();
    void CrashedCar(float intensity);
    void OpenRePairCar();
    void RepairCarByCash();
    void RepairCar();
    void RepairMesh();
    void CloseNotEnoughtCash();
    // The rewarded offers: `ShowRewarded` opens the panel (cash when value > 1000, else a
    // diamond); watching pays 1,000 cash or one diamond, saved at once.
    static constexpr int32_t kRewardedCash = 1000;
    Ref<GameObject> askRewardedParent, askRewardedCashIcon, askRewardedDiamondIcon;
    int32_t tempValueReward = 0;
    bool rewardedGameplayWatched = false;
    // How a rewarded ad is asked for; the ad facade by default. The action runs only once the
    // reward was earned.
    std::function<void(std::function<void()>)> requestRewarded;
    void ShowRewarded(int32_t value);
    void HandleShowResultMoney();
    void HandleShowResultDiamond();
    void CloseRewarded();
    // The blast of a barrel: a hard hit on the car (big barrels hit twice as hard).
    void TntHit(bool big);
    // Runs an operation named by a world trigger, when it is in `triggerActions`; any other
    // name is logged and ignored. Other features add the zone operations they bring.
    void CallByName(const std::string& name);
    std::vector<std::string> triggerActions = {
        "EnterNoGravityZone", "ExitNoGravityZone", "AudioReverbZoneEnter", "AudioReverbZoneExit",
        "CashBonusAreaEnter", "CashBonusAreaExit", "EnableCity",           "DisableCity",
        "EnablePort",         "DisablePort",       "EnableAirport",        "DisableAirport",
        "EnableOffroad",      "DisableOffroad",    "DisableTerrain",       "ActivateTerrain",
        "DisableCityProps",   "ActivateCityProps", "DisableMessage"};
    // Zones with nothing to switch in this world (callable, no effect).
    void NoEffect() {}

    // The car offer (menu_controller_offers.cpp): after a challenge is left or continued, offer
    // a car when GamePlayManager::CheckSuggestCar says so; otherwise withdraw a shown offer.
    Ref<SuggestCarCtrl> suggestCarCtrl;
    Ref<GiftCtrl> giftCtrl;  // the distance gift of the HUD
    void CallSuggestCar();
    // Whether an offer must not appear now (paused, leaving, a drive-mode run).
    bool OfferBlocked() const;
    // The gift's reward panel, the car offer or the diamond shop is up: a challenge starter
    // touched under one of them offers nothing (the player drives out and back in later).
    bool PanelHoldsScreen() const;
    // The keys of an open offer or reward panel (yes, no, back); true when one took them.
    bool ReadOfferKeys(bool yes, bool no, bool back);

    // Controls and cameras (menu_controller_controls.cpp)
    void DriveFromControls();
    void ReadButtons();
    void ResetCarInputs();
    void UseTPSCamera();
    void UseHoodCamera();
    void ChangeCamera();
    // The inside and cinematic views (menu_controller_cameras.cpp).
    void UseInsideCamera();
    void UseCinematicCamera();
    void ChangeCinematicCameraPosition();  // a second of real time later
    void DisableMainCamera(float seconds);
    // The key for the other views: from the chase or hood view to the inside one, from there to
    // the cinematic one, and there on to its next position. The camera key comes back.
    void NextOtherView();
    void HeadLightsButton();
    void EnableHeadLights();
    void DisableHeadLights();
    void AbsButton();
    void EspButton();
    void DriftGripButton();
    void GearUp();
    void GearDown();

    // ---- challenges ----
    // The challenge lifecycle plugs in here when the scene is built (src/challenges/); free
    // roam reaches it only through `challenges`. The operations below are the lifecycle's and
    // are defined there (menu_controller_challenges*.cpp); `challenge` holds their state.
    std::shared_ptr<ChallengeLink> challenges;
    std::shared_ptr<ChallengeRun> challenge;
    // Action tables a library above free roam adds to this component's (set before any scene
    // is built; the challenges add theirs).
    static inline std::vector<void (*)(ActionList&)> moreActions;

    void ActivateEventTriggerParent();
    void ButtonStartEvent();
    void CancelEventTrigger();
    void DisableAcceptBetParent();
    void StartEvent();
    Sequence CountDownChallenge(int delay);
    void CancelEvent();
    void RetryButton();
    void LeaveButton();
    void FinishedContinue();
    void HomeButton();
    void FinishedEvent();
    void FailedEvent();
    void SaveEvent();
    void MoveCheckpointCollider();
    void DoubleCashAD();
    void CheckForNextLeague();
    void NextLeague();
    int32_t eventBoostDiamond() const { return 1; }
    // Time trial and parkour controls (challenges/time_trial.cpp, parkour.cpp).
    void ExtraTime();
    void DisableExtraTimeParent();
    void ReturnParkour();
    void NextParkourCheckpoint();
    void FalledFromParkour();
    void ActivateReturnParkourAdvisor();
    void DisableReturnParkourAdvisor();
    void OpenReturn(int seconds);
    // A computer driver through the live checkpoints at `cruiseKmh` (0: off), slowing to
    // `cornerKmh` near each checkpoint, for scenarios.
    void ChallengePilot(float cruiseKmh, float cornerKmh);
    // The car enters the placed starter of challenge `type` number `no`, wherever it is (for
    // scenarios and screenshots).
    void OfferStarter(std::string type, std::string no);
    // The lifecycle's own steps.
    Sequence AutoAcceptOffer();
    void BeginStart();
    Sequence StartSequenceFrame();
    Sequence ZeroCarNextFrame();
    void CountdownStep(const char* label, const char* clip);
    void CancelNow();
    Sequence ClearCancelGuard();
    Sequence LeaveSequence();
    Sequence RetrySequence();
    Sequence ContinueSequence();
    Sequence ResultsSequence(bool won);

  private:
    // A pickup or a payout heard at the listener, at the player's effects volume.
    void PlayMoneyCue(const char* clip);
    Sequence ExitCashBonus(int32_t value);
    Sequence DriftEndCheck();
    Sequence RespawnAt(Vec3 position, Quat rotation);
    Sequence ZeroVelocityNextFrame();
    Sequence CloseLater(Ref<GameObject> obj, float seconds);
    Sequence SlideGara(bool in);
    Sequence RestartLater();
    void ApplyCameraDistance();
    void LeaveCinematic();
    Sequence NextCinematicPosition();
    Sequence DisableMainCameraLater(float seconds);
    bool Edge(const char* control);
    std::vector<std::pair<std::string, bool>> held_;
    bool scoreCloseScheduled_ = false;
    bool braking_ = false;
    InvokeHandle driveKmTimer_;
    float listenerVolume_ = 1;
};

}  // namespace sl
