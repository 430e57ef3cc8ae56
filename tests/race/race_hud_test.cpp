/*
 * Tests the race's on-screen side: the text formatters, the UiManager that runs start lights,
 * cameras, lap count and finish, and the dolly camera that sweeps over the grid. The formatters
 * are called directly with tables of inputs. The UiManager tests use the RaceHud fixture, which
 * wires up a scene of bare objects, and then step game time with Run. Many checks depend on the
 * countdown: the cars are released at 11 s, so tests about the race itself first run 11.2 s.
 * Distances are written straight into the trackers instead of being driven.
 */
#include <gtest/gtest.h>

#include "platform/audio/audio_source.h"
#include "platform/audio/clip_synth.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/transform.h"
#include "platform/render/material.h"
#include "platform/render/mesh_renderer.h"
#include "platform/ui/graphic.h"
#include "race/car_engine.h"
#include "race/race_cameras.h"
#include "race/race_hud_text.h"
#include "race/track_manager.h"
#include "race/ui_manager.h"

namespace sl {
namespace {

TEST(RaceHudText, SpeedTextIsPaddedToThreeDigits) {
    struct Case {
        float kph;
        const char* speed;
        const char* painel;
    };
    // Fractions are cut off, not rounded: 7.9 shows 007. At 0.4 the digits are zero but the car
    // still counts as moving, so the unit texts are set, unlike the standing case below.
    for (const Case& c : {Case{7.9f, "007", "007 Km/h"}, Case{57, "057", "057 Km/h"},
                          Case{123, "123", "123 Km/h"}, Case{0.4f, "000", "000 Km/h"}}) {
        // The first argument is the mph reading and the second the km/h one. For 57 they are about
        // 40.1 and 57, so seeing 057 proves that the unit flag picks the second.
        SpeedTexts t = FormatSpeedTexts(c.kph / 4.6f * 3.2369363f, c.kph, false);
        EXPECT_EQ(t.txtSpeed, c.speed);
        // The fallback "unset" makes a missing value fail as a mismatch instead of throwing.
        EXPECT_EQ(t.txtSpeedPainel.value_or("unset"), c.painel);
        EXPECT_EQ(t.txtKm.value_or("unset"), "Km/h");
    }
    // The mph texts aren't padded: 45.7 shows 45, where km/h would show 045.
    SpeedTexts mph = FormatSpeedTexts(45.7f, 65, true);
    EXPECT_EQ(mph.txtSpeed, "45");
    EXPECT_EQ(mph.txtSpeedPainel.value_or(""), "45 mph");
    EXPECT_EQ(mph.txtKm.value_or(""), "mph");
    // Standing or reversing: zeros, and the unit texts stay as they were.
    for (float reading : {0.0f, -12.0f}) {
        SpeedTexts still = FormatSpeedTexts(reading, reading, false);
        EXPECT_EQ(still.txtSpeed, "000");
        EXPECT_FALSE(still.txtKm);
        EXPECT_FALSE(still.txtSpeedPainel);
    }
}

TEST(RaceHudText, PositionCountsCarsAheadAndATieIsFourth) {
    struct Case {
        float player;
        std::array<float, 3> others;
        int position;
    };
    // Place is one more than the number of cars strictly ahead: 250 against 100, 200 and 300 has
    // one ahead, so 2nd. A tie overrides the count: 200 has only 300 ahead but still gets 4th, and
    // so does a field level at 0.
    const Case cases[] = {
        {500, {100, 200, 300}, 1},
        {250, {100, 200, 300}, 2},
        {150, {100, 200, 300}, 3},
        {50, {100, 200, 300}, 4},
        {200, {100, 200, 300}, 4},  // level with one: 4th whatever the
                                    // rest
        {0, {0, 0, 0}, 4},
    };
    for (const Case& c : cases) EXPECT_EQ(RacePosition(c.player, c.others), c.position) << c.player;
    EXPECT_EQ(FinishText(1), "You finished 1st.");
    EXPECT_EQ(FinishText(2), "You finished 2nd.");
    EXPECT_EQ(FinishText(3), "You finished 3rd.");
    EXPECT_EQ(FinishText(4), "You finished 4th.");
}

TEST(RaceHudText, PositionLapAndGearReadOuts) {
    EXPECT_EQ(PositionText(1, 4), "1/4");
    EXPECT_EQ(PositionText(4, 4), "4/4");
    struct Lap {
        int lap, total;
        const char* text;
    };
    // The lap shown is held between 1 and the total: lap 4 of 3 reads 3/3, and lap 0, before the
    // line is first crossed, reads 1/3.
    for (const Lap& c : {Lap{1, 3, "1/3"}, Lap{3, 3, "3/3"}, Lap{4, 3, "3/3"}, Lap{0, 3, "1/3"}})
        EXPECT_EQ(LapText(c.lap, c.total), c.text) << c.lap;
    // Gears are counted from 0 in the car and from 1 on screen.
    EXPECT_EQ(GearText(0), "1");
    EXPECT_EQ(GearText(5), "6");
}

// A race scene without physics: four cars with trackers, the lamps, the board, texts, cameras.
struct RaceHud {
    // Owns the scene; the raw pointers below point into it and let the tests look at objects
    // without going through the UiManager.
    Engine engine;
    UiManager* ui = nullptr;
    std::vector<CarEngine*> cars;
    std::vector<TrackManager*> trackers;
    std::vector<GameObject*> cameras;
    std::array<GameObject*, 3> lamps{};
    MeshRenderer* board = nullptr;
    std::shared_ptr<Material> red = std::make_shared<Material>(),
                              green = std::make_shared<Material>();
    GameObject *speedometer = nullptr, *interiorHi = nullptr, *interiorLow = nullptr,
               *finalMenu = nullptr;

    Text* AddText(const std::string& name) {
        return &engine.CreateObject(name).AddComponent<Text>();
    }

    // Camera names are a parameter because their order sets the index that NextCamera steps
    // through, and the name decides whether the interior is shown.
    explicit RaceHud(std::vector<std::string> cameraNames = {"Chase Camera", "Driver Camera"}) {
        Engine::BuildScope scope(engine);
        ui = &engine.CreateObject("UiManager").AddComponent<UiManager>();
        // Car 0 is the player's in the tests below, and a car and its tracker share an index, so
        // trackers[0] measures the player's progress.
        for (int i = 0; i < 4; ++i) {
            GameObject& car = engine.CreateObject("Car" + std::to_string(i));
            cars.push_back(&car.AddComponent<CarEngine>());
            trackers.push_back(&car.AddComponent<TrackManager>());
            ui->car.emplace_back(cars.back());
        }
        for (int i = 0; i < 3; ++i)
            ui->startLights[i] = lamps[i] = &engine.CreateObject("Lamp" + std::to_string(i));
        board = &engine.CreateObject("Board").AddComponent<MeshRenderer>();
        ui->rendStartLight = board;
        ui->lightTextureR = red;
        ui->lightTextureG = green;
        for (const std::string& n : cameraNames) {
            cameras.push_back(&engine.CreateObject(n));
            ui->cameras.emplace_back(cameras.back());
        }
        ui->speedometer = speedometer = &engine.CreateObject("Speedometer");
        ui->interiorHi = interiorHi = &engine.CreateObject("InteriorHi");
        ui->interiorLow = interiorLow = &engine.CreateObject("InteriorLow");
        ui->finalMenu = finalMenu = &engine.CreateObject("FinalMenu");
        // Starts hidden, so finding it active later can only mean that the race ended.
        finalMenu->SetActive(false);
        // The gear text is left out of this set; the test that reads it adds its own, and the
        // others run with none.
        ui->txtSpeed = AddText("txtSpeed");
        ui->txtCamName = AddText("txtCamName");
        ui->pos1 = AddText("pos1");
        ui->txtLap = AddText("txtLap");
        ui->txtFinal = AddText("txtFinal");
        ui->totalLaps = 3;
    }
    void Run(float seconds, float dt) {
        // Adding 0.5 rounds to the nearest frame count. Plain truncation could lose a frame when a
        // quotient such as 5.9 / 0.1 comes out just under 59.
        for (int i = 0; i < static_cast<int>(seconds / dt + 0.5f); ++i) engine.Frame(dt);
    }
    bool AnyCarReleased() const {
        for (CarEngine* c : cars)
            if (c->_start) return true;
        return false;
    }
};

TEST(UiManager, LightsReleaseTheCarsAfterElevenSecondsOfGameTime) {
    // At half speed each 0.1 s frame is worth 0.05 s of game time, so a countdown that followed
    // the real clock would release the cars too early.
    for (float timeScale : {1.0f, 0.5f}) {
        SCOPED_TRACE(timeScale);
        RaceHud race;
        // Registers the clips by name before the lights run, so that lastCue has a clip name to
        // read.
        ClipSynth::RegisterAll(race.engine.resources());
        race.engine.time().timeScale = timeScale;
        const float real = 1.0f / timeScale;  // real seconds per game second
        // Each lamp beeps as it lights, and green has a tone of its own.
        auto lastCue = [&] {
            // The AudioSource may not exist yet and its list may be empty; both give an empty
            // name.
            const AudioSource* s = race.ui->GetComponent<AudioSource>();
            return s && !s->oneShots().empty() ? s->oneShots().back().clip->name() : "";
        };
        // Not stretched by real, so the half-speed run is 0.05 s behind the times noted below. The
        // checks keep clear of the switching moments by more than that.
        race.Run(0.1f, 0.1f);
        EXPECT_FALSE(race.AnyCarReleased());
        EXPECT_EQ(race.board->sharedMaterial(), race.red);
        EXPECT_FALSE(race.lamps[0]->activeSelf());
        EXPECT_EQ(race.ui->cuesPlayed, 0);
        race.Run(5.9f * real, 0.1f);  // game time 6
        EXPECT_TRUE(race.lamps[0]->activeSelf());
        EXPECT_EQ(race.ui->cuesPlayed, 1);
        race.Run(2 * real, 0.1f);  // 8
        EXPECT_FALSE(race.lamps[0]->activeSelf());
        EXPECT_TRUE(race.lamps[1]->activeSelf());
        race.Run(2 * real, 0.1f);  // 10
        EXPECT_TRUE(race.lamps[2]->activeSelf());
        EXPECT_EQ(race.ui->cuesPlayed, 3);
        // The checks at 10.8 and 11.2 bracket the release at 11 s.
        race.Run(0.8f * real, 0.1f);  // 10.8
        EXPECT_FALSE(race.AnyCarReleased());
        EXPECT_FALSE(race.ui->running);
        race.Run(0.4f * real, 0.1f);  // 11.2
        for (CarEngine* c : race.cars) EXPECT_TRUE(c->_start);
        EXPECT_TRUE(race.ui->running);
        EXPECT_EQ(race.board->sharedMaterial(), race.green);
        // Three lamps and the green make four cues.
        EXPECT_EQ(race.ui->cuesPlayed, 4);
        EXPECT_EQ(lastCue(), "StartGo");
        // The tones sound the same wherever the camera is.
        EXPECT_EQ(race.ui->GetComponent<AudioSource>()->spatialBlend, 0);
    }
    // Paused, the lights wait.
    RaceHud paused;
    paused.engine.time().timeScale = 0;
    // The 200 frames still run, but each adds no game time.
    paused.Run(20, 0.1f);
    EXPECT_FALSE(paused.AnyCarReleased());
}

// The grid camera's arrival starts the countdown only when none has run: arriving during it
// keeps its timing, and arriving after the release never lights a lamp again.
TEST(UiManager, GridArrivalNeverRelightsTheLampsOnceTheCarsAreReleased) {
    {
        RaceHud during;
        during.Run(6.0f, 0.1f);
        // Five seconds before the release. A countdown restarted here would let the cars go at
        // about 17 s, so running being true at 11.2 s shows that the first one carried on.
        during.ui->IniciaStartGird();
        during.Run(5.2f, 0.1f);  // 11.2 s: released on the first countdown's time
        EXPECT_TRUE(during.ui->running);
    }

    RaceHud after;
    after.Run(11.2f, 0.1f);
    ASSERT_TRUE(after.ui->running);
    // Recorded, not assumed: whether the third lamp stays lit after the release isn't the point
    // here, only that the late arrival doesn't change it.
    const bool third = after.lamps[2]->activeSelf();
    after.ui->IniciaStartGird();
    for (int i = 0; i < 150; ++i) {  // 15 s, longer than a whole countdown
        after.Run(0.1f, 0.1f);
        // Checked on each frame and fatal, so even a brief flash is caught and the message gives
        // the first frame that shows it.
        ASSERT_FALSE(after.lamps[0]->activeSelf()) << i;
        ASSERT_FALSE(after.lamps[1]->activeSelf()) << i;
        ASSERT_EQ(after.lamps[2]->activeSelf(), third) << i;
        ASSERT_EQ(after.board->sharedMaterial(), after.green) << i;
    }
}

TEST(UiManager, OnlyTheDriverCameraTurnsTheInteriorOn) {
    // The last two names differ from "Driver Camera" only in case and by a suffix, so a loose
    // comparison would wrongly turn the interior on for them.
    RaceHud race({"Chase Camera", "Driver Camera", "driver camera", "Driver Camera 2"});
    race.Run(0.1f, 0.1f);
    CarEngine& player = *race.cars[0];
    struct Step {
        int index;
        bool interior;
    };
    // The steps follow the order of NextCamera, from 0 through 1, 2 and 3 and back round to 0, and
    // must be kept in that order. The final step shows that the interior comes back on a second
    // visit.
    for (const Step& s :
         {Step{1, true}, Step{2, false}, Step{3, false}, Step{0, false}, Step{1, true}}) {
        race.ui->NextCamera();
        SCOPED_TRACE(race.cameras[s.index]->name());
        EXPECT_EQ(race.ui->currentActiveCam, s.index);
        for (size_t i = 0; i < race.cameras.size(); ++i)
            EXPECT_EQ(race.cameras[i]->activeSelf(), static_cast<int>(i) == s.index);
        EXPECT_EQ(race.ui->txtCamName->text, race.cameras[s.index]->name());
        EXPECT_EQ(player.interiorActive, s.interior ? 1 : 0);
        EXPECT_EQ(race.interiorHi->activeSelf(), s.interior);
        // The two interior models swap, and the speedometer overlay hides while the car's own
        // dashboard is in view.
        EXPECT_EQ(race.interiorLow->activeSelf(), !s.interior);
        EXPECT_EQ(race.speedometer->activeSelf(), !s.interior);
    }
    // The interior belongs to the player's car alone; the other cars must not react to the camera.
    for (size_t i = 1; i < race.cars.size(); ++i) EXPECT_EQ(race.cars[i]->interiorActive, 0);
}

TEST(UiManager, RaceEndsWhenTheLapPassesTheTotalAndThePlaceHolds) {
    RaceHud race;
    race.Run(11.2f, 0.1f);
    ASSERT_TRUE(race.ui->running);
    // These trackers have no circuit, so they count laps with the fallback length.
    const float lap = TrackManager::kFallbackLapLength;
    // Two full laps done puts the player on lap 3, and only car 1, at 800, is ahead, hence 2/4.
    race.trackers[0]->_progressDistance = 2 * lap + 500;  // on lap 3 of 3, second place
    race.trackers[1]->_progressDistance = 2 * lap + 800;
    race.trackers[2]->_progressDistance = 2 * lap + 100;
    race.trackers[3]->_progressDistance = 2 * lap + 50;
    race.Run(0.1f, 0.1f);
    EXPECT_EQ(race.ui->lap, 3);
    EXPECT_FALSE(race.ui->raceEnded);
    EXPECT_EQ(race.ui->pos1->text, "2/4");
    EXPECT_EQ(race.ui->txtLap->text, "3/3");
    EXPECT_FALSE(race.finalMenu->activeSelf());

    // One unit past three laps makes lap 4, which exceeds the total of 3 and ends the race. Car 1
    // is still ahead, so the place is 2nd.
    race.trackers[0]->_progressDistance = 3 * lap + 1;
    race.trackers[1]->_progressDistance = 3 * lap + 300;
    race.Run(0.1f, 0.1f);
    EXPECT_EQ(race.ui->lap, 4);
    EXPECT_EQ(race.ui->txtLap->text, "3/3");  // the flag fell on the last lap
    EXPECT_TRUE(race.ui->raceEnded);
    EXPECT_TRUE(race.finalMenu->activeSelf());
    // All race cameras go off at the finish, not just the current one.
    for (GameObject* cam : race.cameras) EXPECT_FALSE(cam->activeSelf());
    EXPECT_EQ(race.ui->finishPosition, 2);
    EXPECT_EQ(race.ui->txtFinal->text, "You finished 2nd.");

    // The others drive past after the flag: the result stands.
    race.trackers[2]->_progressDistance = 4 * lap;
    // Cars 1, 2 and 3 are now all ahead, so a place worked out afresh would be 4th; the 2 below
    // can only be the one kept from the finish.
    race.trackers[3]->_progressDistance = 4 * lap;
    race.Run(1, 0.1f);
    EXPECT_EQ(race.ui->finishPosition, 2);
    EXPECT_EQ(race.ui->pos1->text, "2/4");
    EXPECT_EQ(race.ui->txtFinal->text, "You finished 2nd.");
    EXPECT_EQ(race.trackers[0]->_startPosition, 2);
}

TEST(UiManager, SpeedAndGearTextsFollowThePlayersCar) {
    RaceHud race;
    race.ui->txtGear = race.AddText("txtGear");
    // Gives a reading of 57.5. The half keeps float error from pushing the cut-off value down to
    // 56.
    race.cars[0]->io.localVelocity = {0, 0, 57.5f / 4.6f};  // as the body reports it
    race.cars[0]->_currentGear = 2;
    race.Run(0.1f, 0.1f);
    EXPECT_EQ(race.ui->txtSpeed->text, "057");
    EXPECT_EQ(race.ui->txtGear->text, "3");
}

TEST(UiManager, LeavingGoesToTheGarageOrQuitsWithoutOne) {
    for (bool garageInBuild : {true, false}) {
        SCOPED_TRACE(garageInBuild);
        // A bare engine, not RaceHud, because the race has to be a registered scene that the scene
        // loader builds and can replace.
        Engine engine;
        UiManager* ui = nullptr;
        engine.scenes().Register("race", 3, [&](Engine& e) {
            Engine::BuildScope scope(e);
            ui = &e.CreateObject("UiManager").AddComponent<UiManager>();
        });
        bool garageBuilt = false;
        if (garageInBuild)
            engine.scenes().Register("MainGarage", 2, [&](Engine&) { garageBuilt = true; });
        engine.scenes().LoadSceneNow("race");
        engine.Frame(1.0f / 60);
        // The pointer is set inside the scene's builder, so this stops the test if that never ran.
        ASSERT_NE(ui, nullptr);
        ui->LeaveRace();
        // Lets the requested change take effect. With a garage the race scene is replaced, so ui
        // isn't used after this.
        engine.Frame(1.0f / 60);
        EXPECT_EQ(engine.scenes().ActiveSceneName(), garageInBuild ? "MainGarage" : "race");
        EXPECT_EQ(garageBuilt, garageInBuild);
        EXPECT_EQ(engine.QuitRequested(), !garageInBuild);
    }
}

TEST(StartingGridDollyCam, CoversTheSameGroundAtAnyFrameRate) {
    auto travelled = [](float fps) {
        Engine e;
        GameObject& target = e.CreateObject("Grid");
        target.transform().SetPosition({0, 0, 100});
        auto& dolly = e.CreateObject("Dolly").AddComponent<StartingGridDollyCam>();
        dolly.target = &target;
        // Five seconds cut into 150 or 720 steps. Advance is called directly, with no engine
        // frames, and at 4 units a second both must give 20, well short of the target at 100.
        for (int i = 0; i < static_cast<int>(5 * fps); ++i) dolly.Advance(1.0f / fps);
        return dolly.transform().Position().z;
    };
    EXPECT_NEAR(travelled(30), 20, 1e-3f);
    EXPECT_NEAR(travelled(144), 20, 1e-3f);
}

TEST(StartingGridDollyCam, ArrivalStartsTheGridAndRearmsFromItsStartPose) {
    RaceHud race;
    GameObject& target = race.engine.CreateObject("Grid");
    target.transform().SetPosition({0, 0, 10});
    GameObject& dollyObj = race.engine.CreateObject("Dolly");
    dollyObj.transform().SetPosition({0, 0, -20});
    auto& dolly = dollyObj.AddComponent<StartingGridDollyCam>();
    dolly.camManager = race.ui;
    // One frame runs before the dolly has a target, so it starts up while still standing at z =
    // -20, the pose it must return to at the end.
    race.Run(0.1f, 0.1f);
    dolly.target = &target;  // from here on only Advance moves it
    // Switched off by hand so that the checks after arrival show that the dolly's arrival turned
    // them back on.
    race.cameras[0]->SetActive(false);
    race.speedometer->SetActive(false);
    // At 4 units a second the dolly goes from -20 to 0, with the target at 10. It starts looking
    // at the target somewhere between 10 and 8 units away, which this step and the next bracket.
    dolly.Advance(5);  // 20 units on: 10 short
    EXPECT_TRUE(dollyObj.activeSelf());
    EXPECT_FALSE(dolly.lookAtTarget);
    dolly.Advance(0.5f);  // 8 short: looking
    EXPECT_TRUE(dolly.lookAtTarget);
    EXPECT_NEAR(dollyObj.transform().Forward().z, 1, 1e-4f);
    // Two seconds cover the last 8 units exactly. On arrival the dolly switches its own object off
    // and hands over to the race camera.
    dolly.Advance(2);  // arrived
    EXPECT_FALSE(dollyObj.activeSelf());
    EXPECT_TRUE(race.cameras[0]->activeSelf());
    EXPECT_TRUE(race.speedometer->activeSelf());
    // Switching the object back on returns it to its start pose, ready for another sweep.
    dollyObj.SetActive(true);
    EXPECT_NEAR(dollyObj.transform().Position().z, -20, 1e-4f);
}

}  // namespace
}  // namespace sl
