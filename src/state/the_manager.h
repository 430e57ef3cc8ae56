#pragma once
// TheManager: the game's one deliberate static. It holds the process-wide state every scene
// shares (the in-memory money balances, the drive mode, the current car's identity, record and
// performance values, the live car and its parts, and flags handed from one scene to the next)
// and the small rules built on it. It is never instantiated; its fields start with the values
// below when the process starts and are never reset, each scene overwriting what it owns.
//
// Object references are Ref<T>, so a reference to something of an unloaded scene reads as null.
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/game_object.h"
#include "platform/core/object.h"
#include "state/drive_mode.h"

namespace sl {

class PreferenceStore;
class StockCarProperties;
struct StockCarData;
// Types of the live car and the scenes, defined by the modules that build them.
class VehicleController;
class VehicleCamera;
class CarCollision;
class CarKeeper;
class PartKeeperSimple;
class MenuController;
class ShopManager;
class Camera;
class Material;
class ParticleSystem;
class AudioSource;
class LensFlare;

class TheManager {
  public:
    TheManager() = delete;

    // ---- money (in-memory mirror of "Cash" and "Diamond") ----
    static inline int32_t cash = 0;
    static inline int32_t diamond = 0;

    // ---- game state ----
    static inline DriveMode driveMode = DriveMode::free;
    static inline bool menu = false;         // the garage is showing the car
    static inline std::string currentScene;  // "MainGarage" or "Gameplay"
    // Prefix of player-scoped keys. Nothing ever stores a player name, so it is empty (the
    // garage sets it so when it starts); a player-scoped key is its suffix.
    static inline std::string currentPlayerName;
    static inline float theGameHour = 0;  // hours, 0 <= h < 24
    static const std::array<std::string, 11> leagues;
    static const std::array<int32_t, 11> requiredCups;
    static inline int32_t mainGarageOpenedCount = 0;
    static inline float noAdTime = 0;        // seconds since the last interstitial
    static inline bool isShowCarRw = false;  // a gift car to show back in the garage
    static inline std::string idCarRw;
    static inline bool isShowCarSuggest = false;  // an offered car to show back in the garage
    static inline std::string idCarSuggest;
    static inline bool driftMode = false;
    static inline bool driftExtremeMode = false;
    static inline bool boosting = false;
    static inline bool burnedTires = false;
    static inline bool dontApplyDownforce = false;
    static inline bool trafficMode = false;
    static inline float mileMultiplier = 0;         // 1 for kilometres, 0.621371 for miles
    static inline std::string currentSpeedUnit;     // "KPH" or "MPH"
    static inline std::string currentDistanceUnit;  // "KM" or "MI"
    static inline float defaultRigidDrag = 0.1f;    // the car body's drag on asphalt
    static inline Ref<GameObject> cameraPosition;   // the scene's main camera
    static inline Ref<ShopManager> shopManager;
    static inline Ref<GameObject> marketParent;  // the diamond shop panel of the scene
    static inline Ref<MenuController> menuController;
    static inline Ref<Camera> mainGamePlayCam;
    static inline float brakeLightsOnDefaultEmmision = 0.5f;
    static inline float softnessMultiplier = 0.92f;
    static inline float paintMetallic = 0;
    static inline bool carInstantiated = false;

    // ---- the current car: identity and loaded record ----
    static inline std::string currentCarID;
    static inline int32_t currentCarLevel = 0;
    static inline std::string currentRimID;
    static inline std::string currentTireSizeID;
    static inline std::string currentTireType;
    static inline std::string currentVinylID;
    static inline std::string currentVinylType;
    static inline int32_t currentEngineLevel = 0;
    static inline int32_t currentTransmissionLevel = 0;
    static inline int32_t currentTurboLevel = 0;
    static inline int32_t currentTireLevel = 0;
    static inline int32_t currentSuspensionLevel = 0;
    static inline int32_t currentNitroLevel = 0;

    // ---- the current car: performance values ----
    static inline float engineTorqueToSet = 0;  // N·m
    static inline float maxSpeedToSet = 0;      // km/h
    static inline float steerHelperToSet = 0;
    static inline float gearDelayToSet = 0;  // seconds
    static inline float turboToSet = 0;
    static inline float extraNosToSet = 0;
    static inline float currentOffroadAbility = 0;
    static inline float transmissionBarMultiplier = 0;
    static inline float normalizedHandling = 0;
    static inline float maxNosTank = 0;  // nitrous units
    static inline std::string nameCar;
    static inline float stockFrontPositionX = 0;  // metres, right front wheel
    static inline float stockRearPositionX = 0;   // metres, right rear wheel

    // ---- the live car, its parts and the shared car materials ----
    static inline Ref<GameObject> carObject;
    static inline Ref<VehicleController> vehicleController;
    static inline Ref<StockCarProperties> scp;
    static inline Ref<CarCollision> carCollision;
    static inline Ref<CarKeeper> carKeeper;
    static inline Ref<PartKeeperSimple> currentPartKeeperSimple;
    static inline Ref<GameObject> currentPartsPosition;
    static inline std::array<Ref<GameObject>, 4> currentWheelPositions;  // FL, FR, RL, RR
    static inline Ref<VehicleCamera> vehicleCamera;
    static inline Ref<GameObject> carStartTransform;
    static inline std::vector<Ref<LensFlare>> brakeLensFlares;
    static inline std::vector<Ref<LensFlare>> backLensFlares;
    static inline std::vector<Ref<LensFlare>> reverseLensFlares;
    static inline std::vector<Ref<LensFlare>> indicatorLensFlares;
    static inline std::vector<Ref<LensFlare>> headLensFlares;
    static inline Ref<GameObject> headLightsParent;
    static inline Ref<GameObject> headLight;
    static inline Ref<GameObject> nosLightEffectParent;
    static inline std::vector<Ref<ParticleSystem>> nosLights;
    static inline Ref<GameObject> cinematicCameraPositionsParent;
    static inline Ref<AudioSource> offroadAudioSource;
    static inline std::array<Ref<GameObject>, 4> rims;   // FL, FR, RL, RR
    static inline std::array<Ref<GameObject>, 4> tires;  // FL, FR, RL, RR
    static inline std::vector<Ref<GameObject>> calipers;
    static inline Ref<GameObject> carPartsSimple;
    static inline std::shared_ptr<Material> skidMat;
    static inline std::shared_ptr<Material> carMainMaterial;
    static inline std::shared_ptr<Material> hoodMat;
    static inline std::shared_ptr<Material> roofMat;
    static inline std::shared_ptr<Material> spoilerMat;
    static inline std::shared_ptr<Material> caliperMat;
    static inline std::shared_ptr<Material> windowMat;
    static inline std::shared_ptr<Material> sideBackWindowMat;
    static inline std::shared_ptr<Material> rimMat;
    static inline std::shared_ptr<Material> carLedMat;
    static inline std::shared_ptr<Material> brakeLightMat;

    // ---- keys ----
    // currentPlayerName + suffix.
    static std::string PlayerKey(std::string_view suffix);
    // carId + suffix: one entry of a car's record.
    static std::string CarKey(std::string_view carId, std::string_view suffix);

    // ---- money ----
    // cash and diamond from the store. The garage calls it when it starts.
    static void GetMoney();
    // The in-memory balances over whatever the store holds.
    static void SaveMoney();
    // The one way to change a balance outside a screen that edits cash/diamond itself: memory
    // and store move together, so a later SaveMoney can neither lose nor restore the amount.
    // When the balances have not been loaded in this process yet, they are loaded first, so a
    // zero in memory never replaces a saved balance.
    static void AddCash(int32_t amount);
    static void AddDiamond(int32_t amount);
    static bool MoneyLoaded() { return moneyLoaded_; }
    // The balances read from the store again at their next use (a replay's playback puts the
    // game back as it stood when its recording began).
    static void ForgetMoney() { moneyLoaded_ = false; }

    static int32_t currentGraphicsLevel();

    // ---- progression rules ----
    static float currentCarPointMultiplier();
    static float currentCarAttraction();
    static float currentLevelPointMultiplier();
    static void AddLevelPoints(float levelPoint);
    static int32_t currentCup();
    static std::string currentLeague(int32_t cup);
    // Position of `league` in `leagues`; 0 (with an error in the log) for a name that is not
    // a league, so a caller that indexes the tables with it stays inside them.
    static int32_t currentEventLevel(std::string_view league);
    static int32_t desiredCashBet();
    static int32_t partPrice(int32_t price);
    static int32_t paintPrice(int32_t price);
    // The live car's chase-camera factor; defined with the car's record (car/), which knows
    // the car's stock properties.
    static float stockCarViewDistance();

    // ---- the current car's record and performance (defined in car/car_record.cpp) ----
    // The stock values of a car, from its template; null (and an error naming the id in the
    // log) when there is no such car.
    static std::shared_ptr<const StockCarData> StockCar(std::string_view carId);
    static void GetCurrentCarValues(bool getRealCarValues);
    static void GetCurrentPerformanceValues();
    static void GetStockPerformanceValues();
    static void GetPerformanceValues();
    static void GetNormalizedPerformanceValues(bool getRealStockValues);
    static void SetCarPerformance();
    static void RefillNOSTank();

    // Test support: every field back to its value at process start.
    static void ResetForTests();

  private:
    static inline bool moneyLoaded_ = false;
};

}  // namespace sl
