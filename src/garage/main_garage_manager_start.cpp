// MainGarageManager: the scene's creation and start, the very first run, the frame and quit.
#include "ads/ads_manager.h"
#include "car/car_catalogue.h"
#include "car/car_paint.h"
#include "car/car_record.h"
#include "car/stock_car_properties.h"
#include "garage/garage_internal.h"
#include "garage/garage_widgets.h"
#include "garage/main_garage_manager.h"
#include "offers/shop_manager.h"
#include "platform/audio/audio_clip.h"
#include "platform/audio/audio_source.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/render/camera.h"
#include "platform/render/material.h"
#include "platform/render/texture.h"
#include "platform/store/preference_store.h"
#include "platform/ui/controls.h"
#include "state/scene_loader_manager.h"
#include "state/the_manager.h"
#include "ui/garage_popups.h"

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
    if (GameObject* cam = myCamera.get()) cameraStartZ = cam->transform().LocalPosition().z;
    currentMenu = "Garage";
    if (GameObject* c = cameraCenter.get()) startedCameraCenterPos = c->transform().Position();
    TheManager::currentPlayerName = "";
    engine().time().targetFrameRate = 60;
    TheManager::currentScene = "MainGarage";

    currentGameStatus = store.getInt("GameStatus");
    store.setInt("MainGarageOpenedNew", store.getInt("MainGarageOpenedNew") + 1);

    if (currentGameStatus == 0) FirstRunSetup();
    // After the first-run set-up: the brake-light material is the current car's.
    GetMaterials();

    firstInProcess_ = TheManager::mainGarageOpenedCount == 0;
    TheManager::mainGarageOpenedCount += 1;
    Show(fadeLoading, false);

    InstantiateCars();

    const std::string unit = store.getString(TheManager::PlayerKey("DistanceUnit"));
    if (unit == "KM")
        UseKM();
    else if (unit == "Mile")
        UseMile();
    UpdateMainLabels();

    auto tint = [&](std::array<Ref<Button>, 3>& buttons, int32_t chosen) {
        if (chosen < 0 || chosen > 2) return;
        for (int i = 0; i < 3; ++i)
            if (Button* b = buttons[size_t(i)].get())
                b->normalColor = i == chosen ? activeButtonColor : deactiveButtonColor;
    };
    tint(controllerButtons, store.getInt(TheManager::PlayerKey("CurrentControllerType")));
    tint(graphicsButtons, store.getInt("CurrentGraphicsLevel"));

    SetBrakeMaterial(0.5f);
    SetActiveArrows();
    ChangeTitle("GARAGE");
    TheManager::cameraPosition = myCamera;
    SetGraphicsQuality();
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

// The garage's music: after a moment the loop starts and keeps playing.
Sequence MainGarageManager::MusicLoop() {
    co_await WaitScaled{0.1f};
    if (AudioSource* s = backgroundMusicSource.get()) {
        s->clip = engine().resources().load<AudioClip>("Sounds/MusicLoop");
        s->loop = true;
        s->volume = 0.5f * engine().prefs().getFloat(TheManager::PlayerKey("AudioVolume"));
        s->Play();
    }
    // A bank left open from before the garage came up is closed.
    if (MarketShown()) CloseMarket();
}

void MainGarageManager::PlayEffect(const char* clip, float volume) {
    if (AudioSource* s = effectAudioSource.get())
        s->PlayOneShot(engine().resources().load<AudioClip>(clip),
                       volume * engine().prefs().getFloat(TheManager::PlayerKey("SoundFxVolume")));
}

void MainGarageManager::Start() {
    StartSequence(MusicLoop());
    ShowStartPopups(firstInProcess_);
    // The bank is there only when the scene has its panel.
    Show(bankButton, TheManager::marketParent.get() != nullptr);
    PreferenceStore& store = engine().prefs();
    if (!store.hasKey("Story")) {
        // The very first start: straight out into free roam, no menu to choose from.
        Show(upBarParent, false);
        Show(carsMenuParent, false);
        if (PerformanceBarsCtrl* p = performanceDashboardParent.get()) p->Disable();
        Show(leftArrow, false);
        Show(rightArrow, false);
        Show(cameraRotateButton, false);
        if (CameraRotateAroundObject* o = cameraRotateAround.get()) o->reset = true;
        DriveCameraMove();
        leaving_ = true;
        StartSequence(FreeModeButton(DriveMode::free));
        currentMenu = "Drive";
        store.setInt("Story", 1);
    }
    // The repair indicator of the shown car.
    StockCarProperties* live = TheManager::scp.get();
    if (live && IsOwned(live->carID) && live->hp < 100) {
        Show(repairCarObj, true);
        SetText(hpText, std::to_string(int(live->hp)));
        if (Image* s = sliderHp.get()) s->SetFillAmount(live->hp / 100);
    } else {
        Show(repairCarObj, false);
    }
    if (TheManager::isShowCarRw) UpdateShowingCarReward();
    if (TheManager::isShowCarSuggest) UpdateShowingCarSuggest();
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
    const InputState& in = engine().input();
    // Keys stand in for the on-screen controls: Escape (and the back control, Backspace or the
    // gamepad's Back) is the back button; it closes an open popup first, and on the garage's
    // own screen asks whether to quit, which Enter confirms.
    const bool back = engine().controls().Held("back");
    const bool backTapped = in.GetKeyDown("escape") || (back && !backWasDown_);
    backWasDown_ = back;
    const bool submit = engine().controls().Held("submit");
    const bool submitTapped = submit && !submitWasDown_;
    submitWasDown_ = submit;
    // Keys act on the garage's screens only while they are on show (a permission panel may
    // hold the garage behind it); the diamond shop takes the keys while it is open.
    const GameObject* bar = upBarParent.get();
    const bool onShow = !bar || bar->activeInHierarchy();
    const bool shop = ShopHoldsKeys();
    // However the bank closed (its own close control or key), the garage comes back under it
    // with the balances it changed.
    const bool marketShown = MarketShown();
    if (marketWasShown_ && !marketShown) CloseMarket();
    marketWasShown_ = marketShown;
    if (submitTapped && onShow && Shown(exitGameConfirmation)) ExitGame();
    if (backTapped && !leaving_ && onShow && !shop) {
        if (confirmPending_)
            BuyNo();
        else if (Shown(exitGameConfirmation))
            CloseExitGame();
        else if (Shown(messageParent))
            CloseMessage();
        else if (Shown(newCareerCreatedParent))
            CloseCareerCreatedParent();
        else if (Shown(mainWarningParent))
            CloseMainWarning();
        else if (Shown(questionParent))
            CloseQuestion();
        else if (Shown(bankAdvisorParent))
            CloseBankAdvisor();
        else if (MarketShown())
            CloseMarket();
        else if (currentMenu == "Garage" && currentAltMenu.empty())
            ExitGameButton();
        else
            BackButton();
    }
    auto press = [](const Ref<GameObject>& arrow) {
        GameObject* a = arrow.get();
        if (!a || !a->activeInHierarchy()) return;
        Button* b = a->GetComponent<Button>();
        if (b && b->IsInteractable()) b->Click();
    };
    if (onShow && !shop && in.GetKeyDown("left")) press(leftArrow);
    if (onShow && !shop && in.GetKeyDown("right")) press(rightArrow);
    // The welcome and the advisor belong to the garage's own screen: they go when a menu opens.
    if (currentMenu != "Garage" || !currentAltMenu.empty()) {
        if (Shown(newCareerCreatedParent)) DisableCareerCreatedParent();
        if (Shown(bankAdvisorParent)) CloseBankAdvisor();
    }
    // The back button shows wherever there is a step back to take.
    const bool canGoBack = currentMenu == "Upgrade" || currentMenu == "Visual" ||
                           currentMenu == "Parts" || currentMenu == "LookCar" ||
                           currentMenu == "Maps" || !currentAltMenu.empty();
    if (Shown(backButtonObj) != canGoBack && currentMenu != "Drive") Show(backButtonObj, canGoBack);
}

void MainGarageManager::OnDestroy() {
    // The paint materials outlive the garage: the showroom's reflection stays behind with it.
    for (const auto& m : {TheManager::carMainMaterial, TheManager::hoodMat, TheManager::roofMat})
        if (m && m->GetCubeTexture("_Cube") ==
                     engine().resources().load<CubeTexture>("Garage/Reflection")) {
            m->SetCubeTexture("_Cube", nullptr);
            m->SetFloat("_ReflectStrength1", 0);
        }
}

void MainGarageManager::OnApplicationQuit() {
    TheManager::SaveMoney();
}

}  // namespace sl
