// MainGarageManager: the scene's creation and start, and the very first run.
#include "ads/ads_manager.h"
#include "car/car_catalogue.h"
#include "car/car_record.h"
#include "garage/main_garage_manager.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/store/preference_store.h"
#include "state/scene_loader_manager.h"
#include "state/the_manager.h"

namespace sl {

void MainGarageManager::Awake() {
    PreferenceStore& store = engine().prefs();
    if (!store.hasKey("Story")) {
        // A new player starts with the garage's welcome money.
        store.setInt("Cash", 10000);
        store.setInt("Ads", 0);
    }
    if (!hourSet) {
        TheManager::theGameHour = 12;
        hourSet = true;
    }
    TheManager::GetMoney();
    TheManager::menu = true;

    garageLoaded = false;
    currentMenu = "Garage";
    TheManager::currentPlayerName = "";
    engine().time().targetFrameRate = 60;
    TheManager::currentScene = "MainGarage";

    currentGameStatus = store.getInt("GameStatus");
    store.setInt("MainGarageOpenedNew", store.getInt("MainGarageOpenedNew") + 1);

    if (currentGameStatus == 0) FirstRunSetup();

    TheManager::mainGarageOpenedCount += 1;
}

void MainGarageManager::FirstRunSetup() {
    PreferenceStore& store = engine().prefs();
    SetFirstTimeSettings();
    scp = TheManager::StockCar(kFirstCarID);
    if (!scp) {
        // Without the first car there is no record to write; leave "GameStatus" at 0 so the
        // set-up runs again once the catalogue is whole.
        Log::Error("first-run set-up: the first car \"" + std::string(kFirstCarID) +
                   "\" is missing from the car catalogue");
        return;
    }
    store.setString("CurrentCarID", kFirstCarID);
    store.setInt(kFirstCarID, 1);
    store.setInt("RimID" + scp->stockRimID, 1);
    TheManager::currentCarID = kFirstCarID;
    SetCarPrefs();
    store.setInt("GameStatus", 1);
    currentGameStatus = 1;
}

void MainGarageManager::SetFirstTimeSettings() {
    PreferenceStore& store = engine().prefs();
    store.setInt("CurrentGraphicsLevel", 1);
    store.setString("DistanceUnit", "KM");
    store.setFloat("AudioVolume", 1.0f);
    store.setFloat("SoundFxVolume", 1.0f);
    store.setFloat("CarViewDistanceMultiplier", 1.0f);
}

void MainGarageManager::SetCarPrefs() {
    if (!scp || scp->carID != TheManager::currentCarID)
        scp = TheManager::StockCar(TheManager::currentCarID);
    if (!scp) return;
    WriteFirstCarRecord(engine().prefs(), *scp);
}

void MainGarageManager::Start() {
    PreferenceStore& store = engine().prefs();
    if (!store.hasKey("Story")) {
        // The very first start: straight out into free roam, no menu to choose from.
        StartSequence(FreeModeButton(DriveMode::free));
        currentMenu = "Drive";
        store.setInt("Story", 1);
    }
}

Sequence MainGarageManager::FreeModeButton(DriveMode driveMode) {
    co_await WaitScaled{3.0f};
    ShowInterstialOrRun(AdsManager::PositionAds::menu_Play, [this, driveMode] {
        TheManager::trafficMode = false;
        StartSequence(DriveCo(driveMode));
    });
}

Sequence MainGarageManager::DriveCo(DriveMode driveMode) {
    TheManager::driveMode = driveMode;
    co_await WaitScaled{0.3f};
    SceneLoaderManager::LoadThroughLoader(engine(), "Freeroam");
}

void MainGarageManager::Update() {
    TheManager::noAdTime += engine().time().deltaTime;
}

void MainGarageManager::OnApplicationQuit() {
    TheManager::SaveMoney();
}

void MainGarageManager::DescribeActions(ActionList& a) const {
    a.Add("SetFirstTimeSettings", &MainGarageManager::SetFirstTimeSettings);
    a.Add("SetCarPrefs", &MainGarageManager::SetCarPrefs);
}

void MainGarageManager::VisitFields(FieldVisitor& v) const {
    v("currentMenu", currentMenu);
    v("currentGameStatus", currentGameStatus);
    v("garageLoaded", garageLoaded);
    v("hourSet", hourSet);
    v("scpCarID", scp ? scp->carID : std::string());
}

}  // namespace sl
