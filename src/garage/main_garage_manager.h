#pragma once
// The garage scene's controller. It builds the showroom of every car, loads the money and the
// current car, runs the first-run set-up, and moves the player between the garage's menus (car
// shop, upgrades, customisation, parts, free look, settings) and out into free roam. Its
// operations are split over several files by topic: start, navigation, shop, upgrades,
// customisation checkout and paint, wheels and stance, vinyls and parts.
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/math_types.h"
#include "platform/core/object.h"
#include "state/drive_mode.h"

namespace sl {

struct StockCarData;
class StockCarProperties;
class CarKeeper;
class PartKeeperSimple;
class Text;
class Image;
class Button;
class Texture2D;
class ConfirmationParentCtrl;
class PurchasedParentCtrl;
class RewardedAdSuccesCtrl;
class SelectParentCtrl;
class SettingParentGara;
class SliderPercentage;
class PerformanceBarsCtrl;
class AnimUpgradeCtrl;
class CameraRotateAroundObject;
class TuningColorSetter;
class TuningStanceSetter;
class RimSizeParentCtrl;
class ScrollRimsCtrl;
class VinylListCtrl;
class ScrollModeCtrl;

// One performance upgrade's widgets and tuning.
struct UpgradeSlot {
    const char* name = "";       // "Engine"
    const char* keySuffix = "";  // "CurrentEngineLevel"
    int32_t* level = nullptr;    // the level in TheManager
    int32_t priceUnit = 0;
    int32_t maxLevel = 20;
    Ref<Text> levelLabel, priceLabel;
    Ref<Image> fillCircle;
    Ref<GameObject> button, maxObject;
};

class MainGarageManager : public Component {
  public:
    static constexpr const char* kFirstCarID = "130";

    // ---- navigation ----
    std::string currentMenu = "Garage";
    std::string currentAltMenu;
    std::string currentCustomizationMenu;
    std::string currentTuningType;
    int32_t currentGameStatus = 0;  // copy of "GameStatus"; 0 = never set up
    bool garageLoaded = false;
    float cameraStartZ = -6;
    Vec3 startedCameraCenterPos{0, 1, 0};
    float mileMultiplier = 0;
    static inline bool hourSet = false;  // the game hour has been set in this process

    // ---- the shown car ----
    std::vector<Ref<GameObject>> cars;  // every car, in the resource loader's order
    int currentCarNumber = 0;
    int currentDirection = 1;
    std::string currentCarID;
    std::shared_ptr<const StockCarData> scp;  // stock values of the shown car
    int32_t currentPrice = 0;
    Ref<CarKeeper> carKeeper;
    Ref<PartKeeperSimple> currentPartKeeper;
    Ref<GameObject> currentPartsPosition, partsPivot;

    // ---- the pending customisation ----
    std::string currentCustomizationName;
    int32_t currentCustomizationPrice = 0;
    int32_t currentMetalPrice = 0;
    int32_t currentMetalMultiplier = 1;

    // ---- upgrades ----
    int32_t enginePriceUnit = 400, turboPriceUnit = 300, tiresPriceUnit = 250,
            transmissionPriceUnit = 300, nitroPriceUnit = 500, suspensionPriceUnit = 200;
    int32_t engineMaxLevel = 20, turboMaxLevel = 20, tiresMaxLevel = 20, transmissionMaxLevel = 20,
            nitroMaxLevel = 20, suspensionMaxLevel = 20;
    std::array<UpgradeSlot, 6> upgrades;

    // ---- rims, tires, stance ----
    std::vector<std::string> showingRims;                      // rim ids under "Wheels/Rims/"
    std::array<std::vector<Ref<GameObject>>, 4> showingRimsW;  // previews per wheel FL..RR
    std::vector<std::string> tireIDs;
    std::array<std::vector<Ref<GameObject>>, 4> tiresW;
    int currentTireSizeArrayNumber = 0;
    std::string selectedTireSizeID;
    int currentRimSizeLevel = 3;
    int currentArrayNumber = 0;
    int currentArrayNumberToRemember = -1000;
    bool previewsBuilt = false;

    // ---- vinyls ----
    std::vector<std::shared_ptr<Texture2D>> plainVinyls, colorfulVinyls, camouflageVinyls;
    std::vector<std::shared_ptr<Texture2D>>* currentShowingTextures = nullptr;
    std::string currentVinylFamily;  // "Plain", "Colorful", "Camouflage" while a list is open

    // ---- body parts ----
    std::vector<Ref<GameObject>> spoilers, hoods;
    std::vector<std::string> spoilerIDs, hoodIDs;
    std::vector<int32_t> spoilerPrices, hoodPrices;
    std::string currentPartKind;  // "Spoilers" or "Hoods" while the parts list is open
    int dotDistance = 115;

    // ---- the map list ----
    std::vector<Ref<GameObject>> mapParents;  // the map cards, in the list's order
    Ref<class ScrollList> mapScroll;
    Ref<GameObject> mapsMenuParent, leftMapArrow, rightMapArrow, nextFade;
    std::vector<Ref<class Toggle>> mapDots;  // one a map, in a toggle group
    int currentMapArrayNo = 0;

    // ---- popups, faders and the bank ----
    // The bank is the diamond shop panel that the offers build into the scene: it is
    // TheManager::marketParent, set while the scene is built (before Start, which shows the
    // BANK button and the advisor only when it is there). OpenMarket shows it over the car
    // menu; its own close button calls "MainGarageManager.CloseMarket", as Escape does.
    Ref<GameObject> fadeStart, bankAdvisorParent, newCareerCreatedParent, mainWarningParent,
        questionParent, mainMenuParent, bankButton;
    Ref<Text> mainWarningLabel, questionLabel;
    Ref<class QuestionMarkButton> helpButton;  // the top bar's "?": help on the shown screen

    // ---- the selector's dots ----
    Ref<GameObject> selectorDotsParent;         // the window the column shows through
    std::vector<Ref<GameObject>> selectorDots;  // one a list position, under partSelectorDots

    // ---- scene references (set by the scene builder) ----
    Ref<GameObject> myCamera, cameraCenter, cameraRotatePivot, cameraAnimPivot, doorTrs;
    Ref<CameraRotateAroundObject> cameraRotateAround;
    Ref<GameObject> carPosition;
    Ref<GameObject> upBarParent, carsMenuParent, driveParent, settingsParent, visualParent,
        partsParent, lookMenuParent, mainButtonsParent, customizationButtonsParent, driveButton,
        modeCards, carLockedParent, cashPriceParent, diamondPriceParent, adsPriceParent,
        repairCarObj, notCash, messageParent, exitGameConfirmation, fadeLoading, fadeClose,
        settingsButton, cameraRotateButton, backButtonObj, openMapsButton, extraButtons,
        testDriveButton, lapRaceButton, selectCarButton;
    Ref<Text> mainTitleLabel, cashLabel, diamondLabel, priceLabel, diamondPriceLabel, adsPriceLabel,
        adsPrice, txtNameCar, txtHandling, txtSpeed, txtAcc, hpText, messageLabel, buyPriceLabel,
        buyBankLabel, buyQuestionLabel, speedUnitLabel, buyButtonLabel;
    Ref<Image> sliderHp, speedBar, handlingBar, offroadBar;
    Ref<GameObject> leftArrow, rightArrow;
    Ref<class AudioSource> backgroundMusicSource, effectAudioSource;
    Ref<ConfirmationParentCtrl> buyConfirmationParent;
    Ref<PurchasedParentCtrl> purchasedCarParent;
    Ref<RewardedAdSuccesCtrl> rewardAdSuccesParent;
    Ref<SettingParentGara> settingParentGara;
    Ref<SliderPercentage> cameraViewDistanceSlider;
    Ref<PerformanceBarsCtrl> performanceDashboardParent;
    Ref<AnimUpgradeCtrl> upgradeParent, visualMainButton, paintButtons, metalButtons, vinylButtons;
    Ref<GameObject> upgradeEffectParent;
    std::array<Ref<Button>, 3> controllerButtons, graphicsButtons;
    std::array<Ref<Button>, 2> unitButtons;
    Color activeButtonColor{0.95f, 0.6f, 0.1f, 1}, deactiveButtonColor{0.25f, 0.27f, 0.33f, 1};
    // customisation
    Ref<TuningColorSetter> tuningColorSetter;
    Ref<GameObject> colorSetterParent, softnessSliderObj, tintSliderObj, metalSelectorParent,
        customizationPanel, installButton, customizationCostParent, installedSprite, paintedSprite,
        selectRimObj, tuningStanceParent, selectorArrowsParent, partSelectorDots, partsListParent;
    Ref<SliderPercentage> softnessSlider, tintSlider;
    Ref<Text> installTextLabel, costLabel, partNameLabel, selectorPosLabel;
    Ref<Button> selectorUpArrow, selectorDownArrow;
    Ref<TuningStanceSetter> tuningStanceSetter;
    Ref<RimSizeParentCtrl> rimSizeParentCtrl;
    Ref<ScrollRimsCtrl> scrollRimsCtrl;
    Ref<VinylListCtrl> scrollPlainCtrl, scrollColorfulCtrl, scrollCamouflage;
    Ref<ScrollModeCtrl> scrollModeCtrl;
    Ref<class CustomScollView> partsKindsView;

    MainGarageManager();

    // ---- lifecycle ----
    void Awake() override;
    void Start() override;
    void Update() override;
    void OnApplicationQuit() override;
    void OnDestroy() override;

    // ---- start ----
    void SetFirstTimeSettings();
    void SetCarPrefs();

    // ---- navigation ----
    void OpenFirstMenu();
    void OpenCars();
    void SelectCarButton();
    void OpenUpgrade();
    void OpenVisual();
    void OpenParts();
    void OpenSettings();
    void BackButton();
    void LookButton();
    void DriveButton(DriveMode driveMode);
    void Drive();
    void TestDrive();
    void LapRace();
    void UseKM();
    void UseMile();
    void ActivateArrowsController();
    void ActivateSteeringController();
    void ActivateTiltController();
    void LowGraphics();
    void MediumGraphics();
    void HighGraphics();
    void SetCameraViewDistance();
    void RepairCar();
    void ShowRewardedVideo();
    void CloseRewardedAdSucces();
    void OpenMessage(const std::string& message);
    void CloseMessage();
    void ExitGameButton();
    void CloseExitGame();
    void ExitGame();
    void UpdateMainLabels();
    void UpdateKMLabels();
    void ChangeTitle(const std::string& text);
    void TweenCamera(float cameraCenterRotationY, float cameraObjectPositionZ,
                     float cameraObjectPositionY, float cameraObjectPositionX,
                     float cameraCenterRotationX);
    void SetActiveAllButtons(bool active);
    void SetActiveArrows();
    void KeepCarSamePlace();
    void SetGraphicsQuality();

    // ---- the map list ----
    void OpenMapsMenu();
    void OpenMapsButton();
    void BackToCarsButton();
    void ClickedMapArrowRight();
    void ClickedMapArrowLeft();
    void SetActiveMapArrows();
    // Centres the list on a map chosen by its dot or a drag (no ad gate: no screen changes).
    void ChooseMap(int index);

    // ---- popups and the bank ----
    void DisableMessage();
    void MainWarning(const std::string& warningMessage);
    void CloseMainWarning();
    void CloseCareerCreatedParent();
    void DisableCareerCreatedParent();
    void CloseBankAdvisor();
    void OpenMarket();
    void CloseMarket();
    void CloseQuestion();
    bool MarketShown() const;

    // ---- car shop ----
    void InstantiateCars();
    void UpdateShowingCar();
    // The arrows' steps without the ad gate (keys, scenarios, development screens).
    void NextCar();
    void PreviousCar();
    void UpdateCarValues();
    void UpdatePerformanceBars();
    void BuyCar();
    void CarBuy();
    void BuyCarYes();
    void BuyNo();
    void NotEnoughCash();
    void OpenNotEnoughCash();
    void ClosePurchased();
    void UpdateShowingCarReward();
    void UpdateShowingCarSuggest();
    bool IsOwned(const std::string& carId) const;

    // ---- upgrades ----
    void UpgradeEngine();
    void UpgradeTurbo();
    void UpgradeTires();
    void UpgradeTransmission();
    void UpgradeNitro();
    void UpgradeSuspension();
    void RefreshUpgradeSlots();

    // ---- customisation checkout ----
    void ConfirmationAskCustomization();
    void ConfirmYes();
    void BuyCustomizationYes();
    void ApplyChanges();
    bool ConfirmationPending() const { return confirmPending_; }

    // ---- paint, metal, LEDs, tint ----
    void OpenPaint();
    void OpenMetal();
    void OpenVinyls();
    void OpenFullPaint();
    void OpenRimPaint();
    void OpenCaliperPaint();
    void OpenHoodPaint();
    void OpenRoofPaint();
    void OpenSpoilerPaint();
    void OpenFullMetal();
    void OpenRimMetal();
    void OpenHoodMetal();
    void OpenRoofMetal();
    void OpenSpoilerMetal();
    void OpenCaliperMetal();
    void OpenLeds();
    void OpenWindowTint();
    void ChooseMetalPreset(const Color& metallicColor, float metallic, int32_t priceMultiplier);
    void UpdateMaterials();
    void UpdateCarLeds();
    void ShowInstallButton();

    // ---- rims, tires, stance ----
    void OpenRims();
    void OpenTuningStance();
    void SelectRims(int index);
    void SelectedRim();
    void UpdateShowingRim();
    void SetRimSize(const std::string& tireSizeID);
    void SetRimSizeShow(int level);
    void SetRimSizeSlider();
    void InstantiateRims();
    void InstantiateTires();
    void InstantiateCurrentRims(int carNumber);
    void DestroyRimPreviews();
    bool RimOwned(const std::string& rimId) const;
    int32_t RimPrice(const std::string& rimId) const;

    // ---- vinyls ----
    void OpenPlainVinyls();
    void OpenColorfulVinyls();
    void OpenCamouflageVinyls();
    void SelectVinyl(int index);
    void UpdateShowingTexture();

    // ---- parts and the selector arrows ----
    void OpenSpoilers();
    void OpenHoods();
    void SelectorArrow();
    void DisableSelectorArrow();
    void SelectorUp();
    void SelectorDown();
    void UpdateShowingPart(int previous);
    void RestoreStoredParts();
    void ClearSelectorDots();

    void DescribeActions(ActionList& a) const override;
    void VisitFields(FieldVisitor& v) const override;

  private:
    void FirstRunSetup();
    void MakeCurrent(int index);
    void ShowCarAt(int index);
    void ShowCarLook(bool slide);
    void OpenConfirmation(const std::string& question);
    void ShowOwnedLayout(bool slide);
    void ShowLockedLayout();
    void ApplyCustomizationDone();
    void OpenPaintSub(const char* item, int base, const char* softKey, bool full,
                      const std::shared_ptr<class Material>& mat, std::array<float, 4> cam);
    void OpenMetalSub(const char* item, int base, const char* softKey, bool full,
                      const std::shared_ptr<class Material>& mat, std::array<float, 4> cam);
    void OpenButtonGroup(const Ref<AnimUpgradeCtrl>& group, const char* subState);
    // The common start of a paint or metal zone: the picker aimed at the zone's material (the
    // whole body's for a full zone), the camera on it, the button row closed. Null when the
    // picker is missing or the customise menu is not open.
    TuningColorSetter* BeginZone(bool full, const std::shared_ptr<class Material>& mat,
                                 std::array<float, 4> cam, const Ref<AnimUpgradeCtrl>& group);
    void OpenVinylFamily(const char* family, const char* item, int basePrice);
    void BuyUpgrade(int slot);
    void CameraHome();
    void HideCustomizationWidgets();
    void PrepareShowroomCar(GameObject& car, int index);
    bool CarIsShown(int index) const;
    void OpenPartsList(const char* kind);
    void PreviewPart(int index);
    void HideDrivingUi();
    Sequence FreeModeButton(DriveMode driveMode);
    Sequence DriveCo(DriveMode driveMode);
    Sequence KeepCarSamePlaceCo();
    Sequence ChangeTitleCo(std::string text);
    Sequence NotCashCo();
    void DriveCameraMove();
    void ShowStartPopups(bool firstInProcess);
    void PlaceSelectorDots(int count);
    Sequence UiCenterMap();
    Sequence BackToCarsCo();
    Sequence MusicLoop();
    void PlayEffect(const char* clip, float volume);

    bool confirmPending_ = false;  // a confirmation popup is open and has not been answered
    bool leaving_ = false;         // a drive out has started: buttons no longer leave twice
    bool adCarRequestOpen_ = false;
    bool backWasDown_ = false, submitWasDown_ = false;
    bool marketWasShown_ = false;  // the bank was up last frame
    bool firstInProcess_ = false;  // the first garage opening of this process
    SequenceHandle notCash_;
};

// The car arrows: +1 or −1 car, through the ad gate's arrow placement.
class CarShopArrowsButton : public Component {
  public:
    Ref<MainGarageManager> mg;
    bool right = false, left = false;
    void OnClick();
    void DescribeActions(ActionList& a) const override;
};

}  // namespace sl
