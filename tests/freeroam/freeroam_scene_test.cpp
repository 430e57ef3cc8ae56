// The free-roam scene built whole from a fresh save: the wiring, and the faults its controller
// guards against (overlapping bonuses, lost drifts, missing areas, overlapping boosters, the
// drift toggle, names called by triggers, repairs, teleports, day and night).
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "car/stock_car_properties.h"
#include "freeroam/car_collision.h"
#include "freeroam/game_play_manager.h"
#include "freeroam/menu_controller.h"
#include "freeroam/smoke_fx_ctrl.h"
#include "freeroam/world_components.h"
#include "platform/audio/audio_clip.h"
#include "platform/audio/audio_source.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/packages/time_of_day_sky.h"
#include "platform/packages/traffic_system.h"
#include "platform/physics/collider.h"
#include "platform/render/light.h"
#include "platform/render/material.h"
#include "platform/render/particle_system.h"
#include "platform/store/preference_store.h"
#include "scenes/registry.h"
#include "state/the_manager.h"
#include "support/freeroam_scene.h"
#include "vehicle/vehicle_camera.h"

namespace sl {
namespace {

class FreeroamSceneTest : public FreeroamScene {
  protected:
    FreeroamSceneTest() {
        LoadFreeroam(0.5f);
        gpm = engine.FindObjectOfType<GamePlayManager>();
    }
    GamePlayManager* gpm = nullptr;
};

TEST_F(FreeroamSceneTest, AFreshSaveGetsItsFirstRunValuesAndACar) {
    ASSERT_NE(mc, nullptr);
    ASSERT_NE(gpm, nullptr);
    EXPECT_EQ(engine.prefs().getInt("GameStatus"), 1);
    EXPECT_EQ(engine.prefs().getString("CurrentCarID"), "130");
    EXPECT_EQ(TheManager::cash, 10000);
    EXPECT_TRUE(TheManager::carObject.get() != nullptr);
    EXPECT_FLOAT_EQ(gpm->hp, 100);
    EXPECT_TRUE(engine.Find("World/City") != nullptr);
    EXPECT_TRUE(engine.Find("CashParent" + std::to_string(gpm->cashLayout)) != nullptr);
}

TEST_F(FreeroamSceneTest, EachBonusPaysTheValueItEndedWith) {
    const int32_t before = TheManager::cash;
    mc->scoreType = "drift";
    mc->CashBonusAreaEnter();  // started at 0
    mc->scoreToShow = 50;
    mc->FinishedScore();  // pays 100 a second later
    mc->scoreType = "drift";
    mc->CashBonusAreaEnter();  // a second bonus starts during the wait
    mc->scoreToShow = 30;
    Run(1.1f);
    EXPECT_EQ(TheManager::cash, before + 100);
    mc->CashBonusAreaExit();
    Run(1.1f);
    EXPECT_EQ(TheManager::cash, before + 160);
    EXPECT_EQ(engine.prefs().getInt("Cash"), before + 160);
}

TEST_F(FreeroamSceneTest, ALostDriftUnderABonusNeverTakesCash) {
    const int32_t before = TheManager::cash;
    mc->scoreType = "drift";
    mc->scoreToShow = 30;
    mc->CashBonusAreaEnter();
    mc->CollidedCar();  // the score drops to 0, below where the bonus started
    mc->FinishedScore();
    Run(1.2f);
    EXPECT_EQ(TheManager::cash, before);
}

TEST_F(FreeroamSceneTest, AreaSwitchesTreatTheUnloadedHillsAsInactive) {
    mc->DisableAirport();  // the hills were never loaded
    mc->DisableOffroad();
    mc->DisableCity();
    EXPECT_FALSE(mc->city->activeSelf());
    mc->EnableCity();
    mc->EnableOffroad();
    ASSERT_TRUE(mc->offroad.get() != nullptr);
    EXPECT_TRUE(mc->offroad->activeSelf());
    mc->DisableOffroad();
    EXPECT_FALSE(mc->offroad->activeSelf());
}

TEST_F(FreeroamSceneTest, OverlappingBoostersRaiseTheFieldOfViewOnce) {
    VehicleCamera* cam = TheManager::vehicleCamera.get();
    ASSERT_NE(cam, nullptr);
    const float base = cam->TPSMinimumFOV;
    mc->BoosterEntered();
    mc->BoosterEntered();
    EXPECT_FLOAT_EQ(cam->TPSMinimumFOV, base + 7);
    mc->BoosterLeft();
    EXPECT_FLOAT_EQ(cam->TPSMinimumFOV, base + 7);
    mc->BoosterLeft();
    mc->BoosterLeft();  // one exit too many changes nothing
    EXPECT_FLOAT_EQ(cam->TPSMinimumFOV, base);
    EXPECT_EQ(mc->boosterCount, 0);
}

TEST_F(FreeroamSceneTest, TheDriftToggleKeepsBothFlagsTogether) {
    TheManager::driftMode = true;  // held by the handbrake
    mc->DriftGripButton();
    EXPECT_TRUE(TheManager::driftExtremeMode);
    EXPECT_TRUE(TheManager::driftMode);
    mc->DriftGripButton();
    EXPECT_FALSE(TheManager::driftExtremeMode);
    EXPECT_FALSE(TheManager::driftMode);
}

TEST_F(FreeroamSceneTest, TriggersCallOnlyOperationsOfTheTable) {
    LogCapture log;
    mc->CallByName("Cheat");
    EXPECT_TRUE(log.Contains("\"Cheat\""));
    mc->DisablePort();
    mc->CallByName("EnablePort");
    EXPECT_TRUE(mc->port->activeSelf());
    // An operation of the controller that is no zone's: a payout or a repair never runs.
    const int32_t cash = TheManager::cash;
    gpm->hp = 40;
    for (const char* name : {"HandleShowResultMoney", "RepairMesh", "GoBackGaraWithCheckPoint"}) {
        mc->CallByName(name);
        EXPECT_TRUE(log.Contains(std::string("\"") + name + "\"")) << name;
    }
    Run(0.1f);
    EXPECT_EQ(TheManager::cash, cash);
    EXPECT_FLOAT_EQ(gpm->hp, 40);
    EXPECT_FALSE(mc->leaving);
    // The switches with nothing to switch leave the message alone.
    mc->messageParent->SetActive(true);
    mc->CallByName("DisableTerrain");
    EXPECT_TRUE(mc->messageParent->activeSelf());
}

TEST_F(FreeroamSceneTest, RepairByCashMendsBothCopiesOfTheHitPoints) {
    StockCarProperties* scp = TheManager::scp.get();
    ASSERT_NE(scp, nullptr);
    gpm->AddDmage(90);  // 60 points each: two hard crashes wreck the car
    EXPECT_FLOAT_EQ(gpm->hp, 40);
    gpm->AddDmage(90);
    EXPECT_FLOAT_EQ(gpm->hp, -20);
    EXPECT_FLOAT_EQ(scp->hp, -20);
    EXPECT_TRUE(mc->rePairCarParent->activeSelf());  // the repair popup opens below 0
    ASSERT_TRUE(gpm->smokeFX.get() != nullptr);
    EXPECT_TRUE(gpm->smokeFX->gameObject().activeSelf());  // and the engine smokes
    EXPECT_EQ(engine.prefs().getInt("count_crash_car"), 1);
    gpm->AddDmage(30);  // ignored once wrecked
    const int32_t before = TheManager::cash;
    mc->RepairCarByCash();
    EXPECT_EQ(TheManager::cash, before - 2500);
    EXPECT_FLOAT_EQ(gpm->hp, 100);
    EXPECT_FLOAT_EQ(scp->hp, 100);
    EXPECT_EQ(engine.prefs().getInt("count_repair_car"), 1);
    EXPECT_FALSE(gpm->smokeFX->gameObject().activeSelf());
    // Without the money nothing is charged or mended.
    TheManager::cash = 100;
    gpm->hp = scp->hp = 40;
    mc->RepairCarByCash();
    EXPECT_EQ(TheManager::cash, 100);
    EXPECT_FLOAT_EQ(gpm->hp, 40);
}

TEST_F(FreeroamSceneTest, ARespawnIsNotCountedAsDistance) {
    GameObject& point = engine.CreateObject("FarPoint");
    point.transform().SetPosition({900, 0.6f, -900});
    const float before = mc->driveKM();
    mc->RestartZone(point);
    Run(3.0f);
    EXPECT_LT(mc->driveKM() - before, 0.1f);
    EXPECT_NEAR(TheManager::carObject->transform().Position().x, 900, 5);
}

TEST_F(FreeroamSceneTest, NightIsUndoneByDay) {
    CityEnviCtrl* envi = engine.FindObjectOfType<CityEnviCtrl>();
    ASSERT_NE(envi, nullptr);
    const auto& mat = envi->materials.front();
    gpm->ApplyDayNight(true);
    EXPECT_EQ(mat->mainTexture(), envi->listMaterialNight.front());
    EXPECT_NE(mat->shader, "Standard");
    gpm->ApplyDayNight(false);
    EXPECT_EQ(mat->mainTexture(), envi->listMaterialDay.front());
    EXPECT_EQ(mat->shader, "Standard");
}

// At night only the lamps nearest the camera light the street; the rest glow.
TEST_F(FreeroamSceneTest, OnlyTheNearestStreetLampsShineAtNight) {
    ASSERT_TRUE(gpm->sky);
    gpm->sky->SetHour(22);
    for (int i = 0; i < 3; ++i) engine.Frame(1.0f / 60);
    ASSERT_TRUE(gpm->night);
    StreetLightPool* pool = engine.FindObjectOfType<StreetLightPool>();
    ASSERT_NE(pool, nullptr);
    ASSERT_GT(pool->lights.size(), 100u);
    const Vec3 cam = TheManager::cameraPosition->transform().Position();
    int on = 0;
    float farthestOn = 0, nearestOff = 1e9f;
    for (const Ref<Light>& l : pool->lights) {
        const float d = glm::length(l->transform().Position() - cam);
        if (l->enabled()) {
            ++on;
            farthestOn = std::max(farthestOn, d);
        } else {
            nearestOff = std::min(nearestOff, d);
        }
    }
    EXPECT_EQ(on, pool->realLights);
    EXPECT_LE(farthestOn, nearestOff);
}

TEST(StreetLightPool, TheNearestWithinReachNearestFirst) {
    const std::vector<Vec3> lamps = {{50, 0, 0}, {10, 0, 0}, {0, 0, 30}, {200, 0, 0}, {0, 5, 0}};
    struct Case {
        Vec3 camera;
        int count;
        float reach;
        std::vector<size_t> shining;
    };
    const Case cases[] = {
        {{0, 0, 0}, 3, 140, {4, 1, 2}},
        {{0, 0, 0}, 10, 140, {4, 1, 2, 0}},  // the one 200 m off is out of reach
        {{0, 0, 0}, 0, 140, {}},
        {{190, 0, 0}, 2, 100, {3}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(StreetLightPool::Choose(lamps, c.camera, c.count, c.reach), c.shining);
}

TEST(RestartPoints, TheNearestWinsAndTiesKeepTheEarlier) {
    Engine engine(EngineOptions{SL_TEST_ASSETS, 1});
    GameObject& a = engine.CreateObject("A");
    GameObject& b = engine.CreateObject("B");
    GameObject& c = engine.CreateObject("C");
    a.transform().SetPosition({10, 0, 0});
    b.transform().SetPosition({-10, 0, 0});
    c.transform().SetPosition({0, 0, 30});
    std::vector<Ref<GameObject>> pts{a, b, c};
    EXPECT_EQ(NearestRestartPoint(pts, {0, 0, 0}), &a);
    EXPECT_EQ(NearestRestartPoint(pts, {-1, 0, 0}), &b);
    EXPECT_EQ(NearestRestartPoint(pts, {0, 0, 29}), &c);
}

}  // namespace
}  // namespace sl

namespace sl {
namespace {

// The big ramp at the end of the runway, with the booster before it, throws a car driven flat
// out past 50 m.
TEST_F(FreeroamSceneTest, TheRunwayRampGivesAJumpOverFiftyMetres) {
    GameObject* car = TheManager::carObject.get();
    ASSERT_NE(car, nullptr);
    if (TrafficSystem* t = engine.FindObjectOfType<TrafficSystem>()) t->Clear();
    car->transform().SetPosition({-1000, 0.6f, -925});
    car->transform().SetEulerAngles({0, 90, 0});
    mc->Teleported({-1000, 0.6f, -925});
    engine.controls().Set("gas", 1);
    float best = 0;
    for (int i = 0; i < 60 * 40 && best <= 50; ++i) {
        engine.Frame(kFrame);
        best = std::max(best, mc->bestJumpScore);
    }
    EXPECT_GT(best, 50);
}

}  // namespace
}  // namespace sl

namespace sl {
namespace {

// The garage entrance asks first: N keeps driving at full speed, Y really loads the garage and
// leaves nothing standing still under the loading cover.
TEST_F(FreeroamSceneTest, TheGaragePromptStaysOrLeaves) {
    auto tap = [&](const char* control) {
        engine.controls().Set(control, 1);
        engine.Frame(kFrame);
        engine.controls().Set(control, 0);
        engine.Frame(kFrame);
    };
    mc->BackGara();
    EXPECT_FLOAT_EQ(engine.time().timeScale, 0.2f);
    EXPECT_TRUE(mc->phoneBackGara->activeSelf());
    tap("garage_no");
    Run(0.5f);
    EXPECT_FLOAT_EQ(engine.time().timeScale, 1);
    EXPECT_FALSE(mc->phoneBackGara->activeSelf());
    mc->BackGara();
    tap("garage_yes");
    EXPECT_FLOAT_EQ(engine.time().timeScale, 1);
    for (int i = 0; i < 60 * 8 && engine.scenes().ActiveSceneName() != "MainGarage"; ++i)
        engine.Frame(kFrame);
    EXPECT_EQ(engine.scenes().ActiveSceneName(), "MainGarage");
    EXPECT_FLOAT_EQ(engine.time().timeScale, 1);
}

}  // namespace
}  // namespace sl

namespace sl {
namespace {

// A watched rewarded offer pays 1,000 cash and the store has it at once; an offer whose video
// was not watched pays nothing.
TEST_F(FreeroamSceneTest, TheRewardedCashIsSaved) {
    std::function<void()> earned;
    mc->requestRewarded = [&](std::function<void()> pay) { earned = std::move(pay); };
    const int32_t before = TheManager::cash;
    mc->ShowRewarded(5000);
    EXPECT_TRUE(mc->askRewardedParent->activeSelf());
    mc->HandleShowResultMoney();
    EXPECT_EQ(TheManager::cash, before);  // nothing until the video is watched
    ASSERT_TRUE(earned);
    earned();
    EXPECT_EQ(TheManager::cash, before + 1000);
    EXPECT_EQ(engine.prefs().getInt("Cash"), before + 1000);
    EXPECT_FALSE(mc->askRewardedParent->activeSelf());
    mc->ShowRewarded(1);
    mc->HandleShowResultDiamond();
    earned();
    EXPECT_EQ(engine.prefs().getInt("Diamond"), 1);
}

}  // namespace
}  // namespace sl

namespace sl {
namespace {

// The camera control goes from the chase view to the hood and back; the hood view rides on the
// car's hood anchor.
TEST_F(FreeroamSceneTest, TheCameraControlAlternatesChaseAndHood) {
    VehicleCamera* cam = TheManager::vehicleCamera.get();
    ASSERT_NE(cam, nullptr);
    EXPECT_EQ(mc->currentCameraMode, "TPS");
    mc->ChangeCamera();
    EXPECT_EQ(mc->currentCameraMode, "Hood");
    EXPECT_EQ(cam->cameraMode, CameraMode::FPS);
    ASSERT_NE(cam->gameObject().transform().Parent(), nullptr);
    Run(0.5f);
    const Vec3 car = TheManager::carObject->transform().Position();
    EXPECT_LT(glm::length(cam->gameObject().transform().Position() - car), 4);
    mc->ChangeCamera();
    EXPECT_EQ(mc->currentCameraMode, "TPS");
    EXPECT_EQ(cam->cameraMode, CameraMode::TPS);
    EXPECT_EQ(cam->gameObject().transform().Parent(), nullptr);
}

}  // namespace
}  // namespace sl

namespace sl {
namespace {

// The clips played once at the listener since the last frame, by name.
std::vector<std::string> CuesHeard(Engine& engine) {
    std::vector<std::string> names;
    AudioListener* l = AudioListener::Active(engine);
    if (!l) return names;
    for (Transform* child : l->gameObject().transform().Children())
        if (const AudioSource* s = child->gameObject().GetComponent<AudioSource>())
            for (const auto& shot : s->oneShots()) names.push_back(shot.clip->name());
    return names;
}

TEST_F(FreeroamSceneTest, PickupsAndPayoutsAreHeard) {
    ASSERT_NE(AudioListener::Active(engine), nullptr);
    mc->AddCash(100, 1);
    mc->AddDiamond("CueTest", 1);
    EXPECT_EQ(CuesHeard(engine), (std::vector<std::string>{"Pickup", "Pickup"}));
    Run(0.2f);
    mc->scoreType = "drift";
    mc->CashBonusAreaEnter();
    mc->scoreToShow = 50;
    mc->FinishedScore();  // the bonus pays a second later
    Run(0.5f);
    EXPECT_EQ(CuesHeard(engine), std::vector<std::string>{});
    for (int i = 0; i < 40 && CuesHeard(engine).empty(); ++i) engine.Frame(kFrame);
    EXPECT_EQ(CuesHeard(engine), std::vector<std::string>{"Payout"});
}

}  // namespace
}  // namespace sl

namespace sl {
namespace {

TEST_F(FreeroamSceneTest, ADoubleScorePickupDoublesTheRunningStuntOnce) {
    std::vector<GameObject*> pickups;
    for (SphereCollider* s : engine.FindObjectsOfType<SphereCollider>())
        if (s->gameObject().CompareTag("doubleScore")) pickups.push_back(&s->gameObject());
    ASSERT_EQ(pickups.size(), 3u);  // in the drift plaza by the big ramp
    CarCollision* cc = TheManager::carCollision.get();
    ASSERT_NE(cc, nullptr);
    mc->scoreType = "drift";
    mc->scoreToShow = 21;
    cc->OnTriggerEnter(*pickups[0]->GetComponent<SphereCollider>());
    EXPECT_FLOAT_EQ(mc->scoreToShow, 42);
    EXPECT_FALSE(pickups[0]->activeSelf());  // taken
    EXPECT_EQ(mc->messageLabel->text, "SCORE x2");
}

}  // namespace
}  // namespace sl

namespace sl {
namespace {

TEST_F(FreeroamSceneTest, ABarrelBlowsUpWhereItStoodAndTheBlastBurnsOut) {
    SphereCollider* barrel = nullptr;
    for (SphereCollider* s : engine.FindObjectsOfType<SphereCollider>())
        if (s->gameObject().CompareTag("tnt")) barrel = s;
    ASSERT_NE(barrel, nullptr);
    const Vec3 at = barrel->transform().Position();
    TheManager::carCollision->OnTriggerEnter(*barrel);
    Run(0.1f);
    GameObject* fx = engine.Find("TntEffect");
    ASSERT_NE(fx, nullptr);
    EXPECT_LT(glm::length(fx->transform().Position() - at), 1e-3f);
    int particles = 0;
    for (ParticleSystem* p : fx->GetComponentsInChildren<ParticleSystem>())
        particles += p->particleCount();
    EXPECT_GT(particles, 50);
    EXPECT_LT(gpm->hp, 100);  // the blast takes hit points
    Run(3.2f);
    EXPECT_EQ(engine.Find("TntEffect"), nullptr);
}

}  // namespace
}  // namespace sl
