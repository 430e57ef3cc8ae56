/*
 * Assembles the driving scene in one pass and wires its parts together. BuildFreeroam completes
 * the save, loads the world, sets the sky's hour, lets GamePlayManager create the car, and last
 * builds the canvas whose MenuController the panels are linked to. The order matters: the
 * collision handler, the traffic and the HUD cameras need the car, which they reach through
 * TheManager's static refs after SetUp, and BindHud needs the controller. Two failures stop the
 * build early: a world that cannot be parsed leads back to the garage, and a car that cannot be
 * made ends it before the HUD.
 */
#include "freeroam/freeroam_setup.h"

#include "ads/native_admob_manager.h"
#include "car/car_catalogue.h"
#include "car/car_record.h"
#include "car/stock_car_properties.h"
#include "freeroam/camera_rigs.h"
#include "freeroam/car_collision.h"
#include "freeroam/freeroam_offers.h"
#include "freeroam/game_play_manager.h"
#include "freeroam/graphics_quality.h"
#include "freeroam/hud_cameras.h"
#include "freeroam/lens_flares.h"
#include "freeroam/menu_controller.h"
#include "freeroam/mini_map.h"
#include "freeroam/repair_native.h"
#include "freeroam/steering_layouts.h"
#include "freeroam/world_builder.h"
#include "freeroam/world_components.h"
#include "freeroam/world_traffic.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/random.h"
#include "platform/json/json.h"
#include "platform/packages/time_of_day_sky.h"
#include "platform/physics/physics_system.h"
#include "platform/render/camera.h"
#include "platform/render/texture.h"
#include "platform/store/preference_store.h"
#include "platform/ui/controls.h"
#include "platform/ui/layout.h"
#include "platform/ui/raw_image.h"
#include "state/scene_loader_manager.h"
#include "state/the_manager.h"
#include "ui/game_play_parent_ctrl.h"
#include "ui/pause_parent_ctrl.h"
#include "ui/scene_opener_button.h"
#include "ui/slider_percentage.h"
#include "vehicle/vehicle_camera.h"

namespace sl {

namespace {
constexpr const char* kFirstCarID = "130";
}

// Separate repairs, each behind its own test, so a save that is only partly filled gets what it
// lacks and a complete one is left as it is. Free roam calls this before the world is built, so
// that the values are in place when GamePlayManager creates the car.
void EnsureFirstRunValues(Engine& engine) {
    PreferenceStore& p = engine.prefs();
    // Either key alone is enough to keep the starting sum away: a player who has spent down to a
    // Cash of 0 still has the key and gets nothing.
    if (!p.hasKey("Story") && !p.hasKey("Cash")) {
        p.setInt("Cash", 10000);
        p.setInt("Ads", 0);
    }
    // The status turns 1 only after the first car is found in the catalogue. Without that car the
    // settings are written but the status stays 0, so the next start tries again.
    if (p.getInt("GameStatus") == 0) {
        p.setInt("CurrentGraphicsLevel", 1);
        p.setString("DistanceUnit", "KM");
        p.setFloat("AudioVolume", 1.0f);
        p.setFloat("SoundFxVolume", 1.0f);
        p.setFloat("CarViewDistanceMultiplier", 1.0f);
        if (auto car = TheManager::StockCar(kFirstCarID)) {
            p.setString("CurrentCarID", kFirstCarID);
            p.setInt(kFirstCarID, 1);
            p.setInt("RimID" + car->stockRimID, 1);
            WriteFirstCarRecord(p, *car);
            p.setInt("GameStatus", 1);
            // Started here, the save has skipped the story: mark it told, so the garage
            // neither replays it nor hands out its welcome money over what was earned here.
            if (!p.hasKey("Story")) p.setInt("Story", 1);
        }
    }
    // Comes after the values above, so that a fresh save's starting sum is in the store before the
    // money is first loaded.
    if (!TheManager::MoneyLoaded()) TheManager::GetMoney();
    const std::string id = p.getString("CurrentCarID");
    // Covers a save whose current car has no rim entry; an ID the catalogue doesn't know is left
    // as it is.
    if (!id.empty() && !p.hasKey(TheManager::CarKey(id, "CurrentRimID")))
        if (auto car = TheManager::StockCar(id)) WriteFirstCarRecord(p, *car);
}

namespace {

// Finds widgets by their path in the layout, so a node renamed or moved in "freeroam_hud" has to
// be changed here too. Some nodes are bound twice, once as a typed control and once as an object:
// Nos2 is both nosTankTwo and nosGaugeTwo.
void BindHud(GameObject& canvas, MenuController& mc) {
    GameObject& hud = FindWidgetObject(canvas, "FreeroamHud");
    mc.gamePlayParent = hud;
    BindWidget(hud, "TopLeft/Cash", mc.cashText);
    BindWidget(hud, "TopLeft/Diamond", mc.diamondText);
    BindWidget(hud, "Speedo/Speed", mc.speedLabel);
    BindWidget(hud, "Speedo/Gear", mc.gearLabel);
    Ref<Text> unit;
    BindWidget(hud, "Speedo/SpeedUnit", unit);
    mc.KMHLabels.push_back(unit);
    BindWidget(hud, "Speedo/NosParent/Nos1", mc.nosTankOne);
    BindWidget(hud, "Speedo/NosParent/Nos2", mc.nosTankTwo);
    BindWidget(hud, "Speedo/NosParent/Nos3", mc.nosTankThree);
    mc.nosGaugeTwo = FindWidgetObject(hud, "Speedo/NosParent/Nos2");
    mc.nosGaugeThree = FindWidgetObject(hud, "Speedo/NosParent/Nos3");
    mc.nosParent = FindWidgetObject(hud, "Speedo/NosParent");
    mc.rpmNeedle = FindWidgetObject(hud, "Speedo/RpmDial/Needle");
    BindWidget(hud, "Health/HpValue", mc.rePairHp);
    BindWidget(hud, "Health/HpBar", mc.sliderHp);
    mc.rePairCarGreen = FindWidgetObject(hud, "Health/RepairGreen");
    mc.rePairCarBlack = FindWidgetObject(hud, "Health/RepairBlack");
    mc.messageParent = FindWidgetObject(hud, "Message");
    BindWidget(hud, "Message/Label", mc.messageLabel);
    // The popups sit beside the HUD so they stay over the pause panel's freeze frame too.
    mc.scorePopupParent = FindWidgetObject(hud, "ScorePopup");
    BindWidget(hud, "ScorePopup/Type", mc.scoreTypeLabel);
    BindWidget(hud, "ScorePopup/Score", mc.scoreLabel);
    mc.driftMultiplierLabel = FindWidgetObject(hud, "ScorePopup/Multiplier");
    mc.cashBonusParent = FindWidgetObject(hud, "CashBonus");
    BindWidget(hud, "CashBonus/Value", mc.bonusCashLabel);
    mc.bestScoreParent = FindWidgetObject(hud, "BestScore");
    BindWidget(hud, "BestScore/Text", mc.bestScoreTextLabel);
    BindWidget(hud, "BestScore/Value", mc.bestScoreLabel);
    mc.generalCashParent = FindWidgetObject(hud, "GeneralCash");
    BindWidget(hud, "GeneralCash/Label", mc.generalCashLabel);
    mc.diamondCollectParent = FindWidgetObject(hud, "DiamondCollect");
    BindWidget(hud, "DiamondCollect/Label", mc.diamondBonussText);
    mc.faderpanel = FindWidgetObject(hud, "Fader");
    // Prompts live outside the HUD group so that hiding the HUD never hides them.
    for (const char* name : {"RepairPopup", "NotEnoughCash", "GaraPrompt", "AskRewarded"}) {
        // The lookup goes through the HUD while the prompt still hangs there; once moved, it has
        // to be found through the canvas, as the lines after the loop do.
        GameObject& o = FindWidgetObject(hud, name);
        o.transform().SetParent(&canvas.transform(), false);
    }
    mc.rePairCarParent = FindWidgetObject(canvas, "RepairPopup");
    mc.repairNative = BuildRepairNativeView(Engine::Current(), *mc.rePairCarParent);
    mc.notEnoughtCashObj = FindWidgetObject(canvas, "NotEnoughCash");
    mc.phoneBackGara = FindWidgetObject(canvas, "GaraPrompt");
    mc.askRewardedParent = FindWidgetObject(canvas, "AskRewarded");
    mc.askRewardedCashIcon = FindWidgetObject(canvas, "AskRewarded/WatchCash");
    mc.askRewardedDiamondIcon = FindWidgetObject(canvas, "AskRewarded/WatchDiamond");
}

}  // namespace

void BuildFreeroam(Engine& engine) {
    if (!PhysicsSystem::Of(engine)) engine.AddSystem<PhysicsSystem>();
    Engine::BuildScope scope(engine);
    EnsureFirstRunValues(engine);
    TheManager::currentScene = "Gameplay";
    TheManager::menu = false;

    auto kit = std::make_shared<WorldKit>();
    try {
        kit->content = LoadWorld(engine);
    } catch (const JsonError& e) {
        // Nothing to drive in: say what was wrong and go back to the garage.
        Log::Error(std::string("free roam: the world could not be loaded: ") + e.what());
        // Only a JsonError leads here; other exceptions pass on to the caller. The return leaves
        // the manager, the car and the HUD unbuilt while the loader takes over.
        SceneLoaderManager::LoadThroughLoader(engine, "MainGarage");
        return;
    }
    // The material set depends on the city's lane count, so it can be made only after the content
    // has loaded.
    kit->materials = MakeWorldMaterials(kit->content->city.lanesPerSide);
    RegisterWorldTemplates(engine, kit);
    WorldObjects world = BuildWorld(engine, kit);
    // The templates hold the kit weakly; the world root keeps it alive for the scene.
    struct KitKeeper : Component {
        std::shared_ptr<WorldKit> kit;
    };
    world.root->AddComponent<KitKeeper>().kit = kit;

    GameObject& skyObj = engine.CreateObject("Sky");
    TimeOfDaySky& sky = skyObj.AddComponent<TimeOfDaySky>();
    // The clock carries on from the game's hour; a save may pin the hour for development
    // ("DevGameHour", e.g. 22 for a night drive).
    PreferenceStore& prefs = engine.prefs();
    // Three sources in order. An hour of exactly 0 in theGameHour counts as not set and gives 12,
    // while a pinned 0 is used because only the key's presence is tested; a carried 18.5 starts
    // the sky at 18.5.
    sky.SetHour(prefs.hasKey("DevGameHour")   ? prefs.getFloat("DevGameHour")
                : TheManager::theGameHour > 0 ? TheManager::theGameHour
                                              : 12);

    GameObject& managers = engine.CreateObject("GamePlay");
    GamePlayManager& gpm = managers.AddComponent<GamePlayManager>();
    gpm.sky = sky;
    gpm.cityEnvi = world.cityEnvi;
    gpm.nightObjects = world.nightObjects;
    gpm.carStartPositionMain = world.carStartPositionMain;
    world.nightObjects->SetActive(false);
    // The drawn number picks the cash layout. SetUp reads carStartPositionMain, so the world's
    // objects are handed over before this call. It answers false when the start point is missing
    // or the car cannot be created, not when the cash layout is missing.
    if (!gpm.SetUp(GlobalRandom().Range(0, 5))) {
        Log::Error("free roam: there is no car \"" + TheManager::currentCarID + "\" to drive");
        return;
    }
    if (GameObject* car = TheManager::carObject.get()) {
        CarCollision& cc = car->AddComponent<CarCollision>();
        cc.playerVehicle = TheManager::vehicleController;
        TheManager::carCollision = cc;
    }
    // GamePlayManager::Update acts only when the sky's answer differs from the stored one, so the
    // first state is applied by hand; otherwise a start that matches the stored value would never
    // reach the city.
    gpm.ApplyDayNight(sky.IsNight());
    // Distance rules measure from the main camera.
    if (VehicleCamera* vcam = TheManager::vehicleCamera.get())
        if (Camera* cam = vcam->cam.get()) {
            TheManager::cameraPosition = cam->gameObject();
            TheManager::mainGamePlayCam = *cam;
        }
    // Comes after the main camera is stored, because that camera is one of the arguments; a save
    // without a level uses 1.
    ApplyGraphicsQuality(engine, prefs.getInt("CurrentGraphicsLevel", 1),
                         TheManager::mainGamePlayCam.get(), sky.sun.get());
    if (GameObject* car = TheManager::carObject.get())
        StartTraffic(engine, *kit, *world.trafficHolder.get(), *car, &sky);

    GameObject& canvas = LoadUiLayout(engine, "freeroam_hud");
    MenuController& mc = canvas.AddComponent<MenuController>();
    // The sudden-stop and damage callbacks installed by SetUp look this up at each call, so it may
    // be filled in after them.
    gpm.menuController = mc;
    mc.gpm = gpm;
    mc.sky = sky;
    mc.city = world.city;
    mc.port = world.port;
    mc.airport = world.airport;
    mc.cityDetails = world.cityDetails;
    mc.trafficHolder = world.trafficHolder;
    mc.portCity = world.portCity;
    mc.cityAirport = world.cityAirport;
    mc.cityOffroad = world.cityOffroad;
    mc.airportOffroad = world.airportOffroad;
    mc.audioReverbZone = world.audioReverbZone;
    mc.areaRegions = kit->content->areas;
    mc.haveAreaRegions = true;
    for (const RoadSpec& r : kit->content->roads) {
        // The position in this list is the index into connectionSeenFrom, so the order must not
        // change: a road named "CityOffroad" fills slot 2. Roads with other names are skipped, and
        // so are seenFrom entries that match no area.
        const char* order[4] = {"PortCity", "CityAirport", "CityOffroad", "AirportOffroad"};
        for (size_t i = 0; i < 4; ++i)
            if (r.name == order[i])
                for (const std::string& name : r.seenFrom)
                    for (WorldArea a : kWorldAreas)
                        if (name == AreaName(a)) mc.connectionSeenFrom[i].push_back(a);
    }
    BindHud(canvas, mc);
    InstallFreeroamOffers(engine, canvas, mc, gpm);
    {
        GameObject& mapObj = FindWidgetObject(canvas, "FreeroamHud/MiniMap");
        if (Image* img = mapObj.GetComponent<Image>())
            img->sprite = Sprite::FromTexture(PaintMiniMap(*kit->content, 256), "MiniMap");
        MiniMap& map = mapObj.AddComponent<MiniMap>();
        map.marker = FindWidgetObject(mapObj, "Marker");
        map.worldSizeX = kit->content->size.x;
        // The content's size is a flat plan: its y is the world's Z.
        map.worldSizeZ = kit->content->size.y;
        // The live map and the mirror; the painted map stays beneath until the first picture.
        if (GameObject* car = TheManager::carObject.get()) {
            AttachHudCameras(engine, FindWidgetObject(canvas, "FreeroamHud"), *car);
            if (RawImage* live = FindWidgetObject(mapObj, "Picture").GetComponent<RawImage>())
                map.picture = *live;
            AttachCarLensFades(*car);
        }
    }
    managers.AddComponent<TakeScreenshot>();

    GameObject& playObj = LoadUiLayout(engine, "play_panel", &canvas);
    GamePlayParentCtrl& play = playObj.AddComponent<GamePlayParentCtrl>();
    play.BindLayout(playObj);
    play.menuCtrl = mc;
    mc.gamePlayParentCtrl = play;

    GameObject& pauseObj = LoadUiLayout(engine, "pause_panel", &canvas);
    PauseParentCtrl& pause = pauseObj.AddComponent<PauseParentCtrl>();
    pause.BindLayout(pauseObj);
    mc.pauseParent = pause;
    GameObject& page = FindWidgetObject(pauseObj, "Bg/ImageBg/SettingPage");
    mc.soundFxSlider =
        AttachSliderPercentage(FindWidgetObject(page, "SoundFx"), typeOfSlider::soundFx, &mc);
    mc.audioVolumeSlider =
        AttachSliderPercentage(FindWidgetObject(page, "Music"), typeOfSlider::music, &mc);
    mc.cameraViewDistanceSlider = AttachSliderPercentage(FindWidgetObject(page, "ViewDistance"),
                                                         typeOfSlider::viewDistance, &mc);
    mc.steering = InstallSteeringControls(engine, FindWidgetObject(canvas, "FreeroamHud"), page);
    Ref<Button> resume;
    // The listener captures the controller by plain reference. The button sits below the canvas
    // that carries the controller, so both belong to the same object tree.
    BindWidget(pauseObj, "Bg/ImageBg/ResumeButton", resume).AddListener([&mc] { mc.PlayGame(); });
    // The way out, as in every driving scene: a pause button, and under the pause panel a bar
    // with the garage, restart, units and resume.
    GameObject& pauseBack = LoadUiLayout(engine, "freeroam_pause");
    // This layout is loaded without naming the canvas as its parent, unlike the play and pause
    // panels, so its panel is looked up from its own root.
    mc.topBarParent = FindWidgetObject(pauseBack, "Panel");
    GameObject& leave = engine.CreateObject("BackToGarageButton");
    SceneOpenerButton& opener = leave.AddComponent<SceneOpenerButton>();
    opener.sceneName = "MainGarage";
    mc.backToGarage = opener;
}

}  // namespace sl
