/*
 * Builds the store keys, keeps the money balances in step with the preference store, and holds the
 * league tables. GetMoney copies the store into memory and SaveMoney copies memory back, while the
 * two Add methods load first if needed and then write their own balance through. The loaded flag
 * is what ties these together: it decides whether memory may be trusted over the store.
 */
#include "state/the_manager.h"

#include "platform/core/engine.h"
#include "platform/store/preference_store.h"

namespace sl {

namespace {
PreferenceStore& Store() {
    return Engine::Current().prefs();
}
}  // namespace

// A league's index here is also its index in requiredCups and its event level, so the order
// matters and the two tables must change together.
const std::array<std::string, 11> TheManager::leagues = {
    "UNRANKED", "NOVICE",   "ROOKIE", "COMPETITOR", "CHALLENGER", "RACER",
    "PRO",      "SUPERIOR", "MASTER", "CHAMPION",   "LEGEND"};
// Must stay ascending, because currentLeague keeps the last entry that is not above the cup count.
// With 60 cups, 0, 5 and 50 pass and 200 does not, which gives "ROOKIE".
const std::array<int32_t, 11> TheManager::requiredCups = {0,    5,    50,   200,  500, 1200,
                                                          2000, 3100, 4500, 6000, 7900};

std::string TheManager::PlayerKey(std::string_view suffix) {
    std::string key = currentPlayerName;
    key += suffix;
    return key;
}

// No separator is put between the parts, so "abc" and "Level" give "abcLevel"; changing this would
// orphan entries already saved.
std::string TheManager::CarKey(std::string_view carId, std::string_view suffix) {
    std::string key(carId);
    key += suffix;
    return key;
}

// Overwrites both balances, so changes made in memory and not yet saved are lost.
void TheManager::GetMoney() {
    cash = Store().getInt("Cash");
    diamond = Store().getInt("Diamond");
    moneyLoaded_ = true;
}

// Does not load first: the balances must have been read before this, or the starting zeros are
// written.
void TheManager::SaveMoney() {
    Store().setInt("Cash", cash);
    Store().setInt("Diamond", diamond);
}

// A negative amount takes cash away, with no floor at zero. If 500 is stored and nothing is loaded
// yet, adding 200 loads 500 and stores 700.
void TheManager::AddCash(int32_t amount) {
    if (!moneyLoaded_) GetMoney();
    cash += amount;
    Store().setInt("Cash", cash);
}

void TheManager::AddDiamond(int32_t amount) {
    if (!moneyLoaded_) GetMoney();
    diamond += amount;
    Store().setInt("Diamond", diamond);
}

int32_t TheManager::currentGraphicsLevel() {
    return Store().getInt("CurrentGraphicsLevel");
}

// Resets memory only; entries in the preference store stay as they are.
void TheManager::ResetForTests() {
    cash = diamond = 0;
    // Makes the next AddCash or AddDiamond read the store instead of building on the zeros above.
    moneyLoaded_ = false;
    driveMode = DriveMode::free;
    menu = false;
    currentScene.clear();
    currentPlayerName.clear();
    theGameHour = 0;
    mainGarageOpenedCount = 0;
    noAdTime = 0;
    isShowCarRw = isShowCarSuggest = false;
    idCarRw.clear();
    idCarSuggest.clear();
    driftMode = driftExtremeMode = boosting = burnedTires = dontApplyDownforce = false;
    trafficMode = false;
    mileMultiplier = 0;
    currentSpeedUnit.clear();
    currentDistanceUnit.clear();
    // The non-zero values in this function repeat the initialisers in the class, so change both
    // together.
    defaultRigidDrag = 0.1f;
    cameraPosition = nullptr;
    shopManager = nullptr;
    marketParent = nullptr;
    menuController = nullptr;
    mainGamePlayCam = nullptr;
    brakeLightsOnDefaultEmmision = 0.5f;
    softnessMultiplier = 0.92f;
    paintMetallic = 0;
    carInstantiated = false;

    currentCarID.clear();
    currentCarLevel = 0;
    currentRimID.clear();
    currentTireSizeID.clear();
    currentTireType.clear();
    currentVinylID.clear();
    currentVinylType.clear();
    currentEngineLevel = currentTransmissionLevel = currentTurboLevel = 0;
    currentTireLevel = currentSuspensionLevel = currentNitroLevel = 0;

    engineTorqueToSet = maxSpeedToSet = steerHelperToSet = gearDelayToSet = 0;
    turboToSet = extraNosToSet = currentOffroadAbility = transmissionBarMultiplier = 0;
    normalizedHandling = maxNosTank = 0;
    nameCar.clear();
    stockFrontPositionX = stockRearPositionX = 0;

    carObject = nullptr;
    vehicleController = nullptr;
    scp = nullptr;
    carCollision = nullptr;
    carKeeper = nullptr;
    currentPartKeeperSimple = nullptr;
    currentPartsPosition = nullptr;
    currentWheelPositions = {};
    vehicleCamera = nullptr;
    carStartTransform = nullptr;
    brakeLensFlares.clear();
    backLensFlares.clear();
    reverseLensFlares.clear();
    indicatorLensFlares.clear();
    headLensFlares.clear();
    headLightsParent = headLight = nosLightEffectParent = nullptr;
    nosLights.clear();
    cinematicCameraPositionsParent = nullptr;
    offroadAudioSource = nullptr;
    rims = {};
    tires = {};
    calipers.clear();
    carPartsSimple = nullptr;
    // These are shared pointers, so clearing them gives up this class's share in the materials.
    skidMat = carMainMaterial = hoodMat = roofMat = spoilerMat = nullptr;
    caliperMat = windowMat = sideBackWindowMat = rimMat = carLedMat = brakeLightMat = nullptr;
}

}  // namespace sl
