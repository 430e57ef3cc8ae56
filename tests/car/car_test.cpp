// Car catalogue, per-car record and the performance model.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <set>

#include "car/car_catalogue.h"
#include "car/car_performance.h"
#include "car/car_record.h"
#include "car/stock_car_properties.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/json/json.h"
#include "platform/store/preference_store.h"
#include "state/the_manager.h"

namespace sl {
namespace {

namespace fs = std::filesystem;

// An engine with the catalogue and an in-memory store, but without physics or a road: these tests
// read records and computed numbers and drive nothing. The shared manager state is reset before
// and after each test.
class CarTest : public ::testing::Test {
  protected:
    CarTest() : engine(EngineOptions{SL_TEST_ASSETS, 1}) {
        TheManager::ResetForTests();
        engine.SetPrefs(PreferenceStore::InMemory());
        EXPECT_TRUE(InstallCarCatalogue(engine));
    }
    ~CarTest() override { TheManager::ResetForTests(); }
    PreferenceStore& prefs() { return engine.prefs(); }

    // A car with round stock numbers, registered beside the catalogue.
    void AddTestCar(float torque, float topSpeed, float handling) {
        // Copying 130 gives the fields that are not set here valid values. The dereference needs
        // the catalogue to be installed already, which the constructor does.
        StockCarData car = *TheManager::StockCar("130");
        car.carID = "900";
        car.stockTorque = torque;
        car.stockTopSpeed = topSpeed;
        car.stockHandling = handling;
        car.stockGearDelay = 0.5f;
        car.stockOffroadAbility = 1;
        RegisterCarTemplates(engine, {car});
        // The id is set directly, without writing CurrentCarID to the store. The level keys begin
        // with this id, so SetLevels must use the same 900.
        TheManager::currentCarID = "900";
    }
    // The order is engine, transmission, turbo, tire, suspension, nitro. Calling it changes the
    // store alone; the performance has to be computed again before the new levels show.
    void SetLevels(int e, int t, int tu, int ti, int s, int n) {
        prefs().setInt("900CurrentEngineLevel", e);
        prefs().setInt("900CurrentTransmissionLevel", t);
        prefs().setInt("900CurrentTurboLevel", tu);
        prefs().setInt("900CurrentTireLevel", ti);
        prefs().setInt("900CurrentSuspensionLevel", s);
        prefs().setInt("900CurrentNitroLevel", n);
    }
    Engine engine;
};

TEST_F(CarTest, CatalogueCoversLevelsPricesAndStartsWith130) {
    // The showroom lists the templates in this order.
    auto templates = engine.resources().loadAll<Template>("CarPrefabs");
    ASSERT_GE(templates.size(), 12u);
    EXPECT_EQ(templates.front()->path, "CarPrefabs/130_Car");
    // A std::set is sorted and drops duplicates, so begin and rbegin below are the lowest and
    // highest level, and the sizes count distinct values.
    std::set<int> levels;
    std::set<Money> currencies;
    for (const auto& tmpl : templates) {
        auto data = engine.resources().load<const StockCarData>(tmpl->path);
        ASSERT_TRUE(data) << tmpl->path;
        levels.insert(data->requiredLevel);
        currencies.insert(data->money);
    }
    EXPECT_EQ(*levels.begin(), 1);
    EXPECT_EQ(*levels.rbegin(), 10);
    // Up to two of the ten levels may be without a car, as long as levels 1 and 10 have one.
    EXPECT_GE(levels.size(), 8u);
    EXPECT_EQ(currencies.size(), 3u);
}

// Each case spoils one thing in a good car file, and the error must name both the file and the
// field, so that whoever edits the file can find the mistake.
TEST_F(CarTest, BrokenCarFilesNameTheCarAndTheField) {
    // The process id in the name keeps test processes that run at the same time out of each
    // other's files.
    fs::path dir = fs::temp_directory_path() / ("sl_cars_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    Json good = LoadJsonFile(fs::path(SL_TEST_ASSETS) / "cars" / "130.json");
    struct Case {
        const char* what;
        std::function<void(Json&)> edit;
        const char* field;
    };
    const Case cases[] = {
        {"missing", [](Json& j) { j.erase("stockTorque"); }, "stockTorque"},
        {"wrong type", [](Json& j) { j["stockTopSpeed"] = "fast"; }, "stockTopSpeed"},
        {"out of range", [](Json& j) { j["requiredLevel"] = 11; }, "requiredLevel"},
        {"unknown currency", [](Json& j) { j["money"] = "gold"; }, "money"},
        {"misspelt field", [](Json& j) { j["stockHandlin"] = 0.3; }, "stockHandlin"},
        {"colour channel",
         [](Json& j) {
             j["stockColor"] = Json::array({1.0, 2.0, 0.0, 1.0});
         },
         "stockColor"},
        {"three wheels", [](Json& j) { j["shape"]["wheelPositions"].erase(0); }, "wheelPositions"},
        {"tire size", [](Json& j) { j["stockTireSizeID"] = "080"; }, "stockTireSizeID"},
        {"id not the file", [](Json& j) { j["carID"] = "131"; }, "carID"},
        {"no physics", [](Json& j) { j.erase("physics"); }, "physics"},
        {"light car", [](Json& j) { j["physics"]["massKg"] = 50; }, "massKg"},
        {"centre of mass outside",
         [](Json& j) {
             j["physics"]["centerOfMass"] = Json::array({0.0, 3.0, 0.0});
         },
         "centerOfMass"},
        {"folded grip curve",
         [](Json& j) { j["physics"]["sidewaysFriction"]["asymptoteSlip"] = 0.1; }, "asymptoteSlip"},
        {"idle above half the red line",
         [](Json& j) {
             // Half of 3200 is 1600, so an idle speed of 1900 lies above the limit although it is
             // below the red line itself.
             j["physics"]["minEngineRPM"] = 1900;
             j["physics"]["maxEngineRPM"] = 3200;
         },
         "minEngineRPM"},
        {"one gear", [](Json& j) { j["physics"]["totalGears"] = 1; }, "totalGears"},
    };
    for (const Case& c : cases) {
        // A fresh copy for each case; otherwise the earlier mistakes would pile up and the error
        // could name the wrong field.
        Json j = good;
        c.edit(j);
        // The name stays 130.json because the loader compares carID with the file name; under
        // another name the cases would fail for that reason instead of their own.
        SaveJsonFile(dir / "130.json", j);
        try {
            LoadCarFile(dir / "130.json");
            // Reached when the loader throws nothing. The failure is not fatal, so the remaining
            // cases still run and the directory is removed at the end.
            ADD_FAILURE() << c.what << ": accepted";
        } catch (const JsonError& e) {
            std::string msg = e.what();
            EXPECT_NE(msg.find("130.json"), std::string::npos) << c.what << ": " << msg;
            EXPECT_NE(msg.find(c.field), std::string::npos) << c.what << ": " << msg;
        }
    }
    fs::remove_all(dir);
}

// The first record fills in the car's look and point multiplier, but it must not overwrite
// upgrades or damage that are already stored.
TEST_F(CarTest, FirstRecordAndFirstLoad) {
    auto car = TheManager::StockCar("130");
    ASSERT_TRUE(car);
    prefs().setInt("130CurrentEngineLevel", 3);  // bought before: SetCarPrefs leaves it
    prefs().setFloat("130HP", 40);
    WriteFirstCarRecord(prefs(), *car);
    EXPECT_EQ(prefs().getString("130CurrentRimID"), car->stockRimID);
    EXPECT_EQ(prefs().getString("130CurrentTireType"), "Standard");
    EXPECT_EQ(prefs().getString("130CurrentVinylType"), "Plain");
    EXPECT_EQ(prefs().getString("130CurrentVinylName"), "000");
    EXPECT_EQ(prefs().getColor("130CurrentRoofColor").r, car->stockColor.r);
    EXPECT_EQ(prefs().getColor("130CurrentVinylColor").a, 1.0f);
    EXPECT_FLOAT_EQ(prefs().getFloat("130CurrentHoodSoftness"), 0.97f);
    EXPECT_FLOAT_EQ(prefs().getFloat("130CurrentCarPointMultiplier"),
                    car->stockLevelPointMultiplier);
    EXPECT_EQ(prefs().getInt("130CurrentEngineLevel"), 3);
    EXPECT_FLOAT_EQ(prefs().getFloat("130HP"), 40);
    // The nitro level stays absent here; computing the performance is what later stores a 1 for
    // it.
    EXPECT_FALSE(prefs().hasKey("130CurrentNitroLevel"));

    prefs().setString("CurrentCarID", "130");
    // With true the id is taken from the stored CurrentCarID, which is why that key is written
    // first.
    TheManager::GetCurrentCarValues(true);
    EXPECT_EQ(TheManager::currentCarID, "130");
    EXPECT_EQ(TheManager::currentCarLevel, car->requiredLevel);
    EXPECT_EQ(TheManager::currentRimID, car->stockRimID);
    EXPECT_EQ(TheManager::currentVinylID, "000");
}

TEST_F(CarTest, UnknownCarLeavesTheLoadedRecordAlone) {
    prefs().setString("CurrentCarID", "130");
    TheManager::GetCurrentCarValues(true);
    int level = TheManager::currentCarLevel;
    LogCapture log;
    // With false the id already in currentCarID is used, so 999 is looked up although the store
    // still says 130. The failed lookup must log the id and keep the values loaded before.
    TheManager::currentCarID = "999";
    TheManager::GetCurrentCarValues(false);
    EXPECT_EQ(TheManager::currentCarLevel, level);
    EXPECT_TRUE(log.Contains("999"));
}

// No level is stored for car 900, so the engine level reads as 0, while nitro is raised to 1 and
// written back to the store.
TEST_F(CarTest, NeverUpgradedCarGetsNitroOneAndTheSmallTank) {
    AddTestCar(500, 200, 0.3f);
    CarPerformance p = ComputeCarPerformance();
    EXPECT_EQ(TheManager::currentEngineLevel, 0);
    EXPECT_EQ(TheManager::currentNitroLevel, 1);
    EXPECT_EQ(prefs().getInt("900CurrentNitroLevel"), 1);
    EXPECT_EQ(p.maxNosTank, 100);
    EXPECT_FALSE(p.useTurbo);
    EXPECT_TRUE(p.useNOS);
    EXPECT_FLOAT_EQ(p.extraNos, 1.0f / 40);
    EXPECT_EQ(p.brakeTorque, 6000);
    // Called without a pitch table, the computation leaves the pitch empty, which a caller can
    // tell apart from a pitch of 0.
    EXPECT_FALSE(p.maxEngineSoundPitch.has_value());
}

TEST_F(CarTest, UpgradeFormulaWorkedExample) {
    AddTestCar(500, 200, 0.3f);
    SetLevels(4, 3, 2, 2, 1, 1);
    CarPerformance p = ComputeCarPerformance();
    EXPECT_FLOAT_EQ(TheManager::engineTorqueToSet, 940);
    EXPECT_FLOAT_EQ(TheManager::maxSpeedToSet, 219);
    // The live values are scaled down from the shared ones: 940 / 1.4 = 671.4 for the torque and
    // 219 / 1.2 = 182.5 for the speed.
    EXPECT_NEAR(p.engineTorque, 671.4f, 0.05f);
    EXPECT_NEAR(p.maxSpeed, 182.5f, 0.001f);
    // The upgrades add 0.05 + 0.014 + 0.033 to the stock 0.3, about 0.398 in all, which is well
    // under the upper limit of 1.
    EXPECT_NEAR(p.steerHelperLinearVelStrength, 0.3f + 3.0f / 60 + 1.0f / 70 + 2.0f / 60, 1e-6);
    // Transmission level 3 cuts 3/30 = 0.1 s from the stock delay of 0.5 s.
    EXPECT_NEAR(p.gearShiftingDelay, 0.5f - 0.1f, 1e-6);
    EXPECT_FLOAT_EQ(TheManager::transmissionBarMultiplier, 0.03f);
    EXPECT_FLOAT_EQ(p.turboMultiplier, 2.0f / 14);
    EXPECT_TRUE(p.useTurbo);

    // Fully upgraded: the gains the garage advertises.
    SetLevels(20, 20, 20, 20, 20, 20);
    // The shared values still hold the first example's results, such as the torque of 940. This
    // step puts the stock numbers back, so that the next call adds the level-20 gains to 500.
    TheManager::GetStockPerformanceValues();
    TheManager::GetPerformanceValues();
    EXPECT_FLOAT_EQ(TheManager::engineTorqueToSet - 500, 2600);
    EXPECT_FLOAT_EQ(TheManager::maxSpeedToSet - 200, 120);
    // A cut of 20/30 takes the stock 0.5 to about -0.167; the shared value is allowed to be
    // negative.
    EXPECT_NEAR(TheManager::gearDelayToSet - 0.5f, -0.667f, 0.001f);
    EXPECT_NEAR(TheManager::steerHelperToSet - 0.3f, 0.952f, 0.001f);
    EXPECT_NEAR(TheManager::currentOffroadAbility - 1, 3.133f, 0.001f);

    // Without the stock step in between, the upgrades are added twice.
    TheManager::GetPerformanceValues();
    // The gain of 2600 is counted twice, because GetPerformanceValues adds to whatever the shared
    // values hold.
    EXPECT_FLOAT_EQ(TheManager::engineTorqueToSet - 500, 5200);
}

TEST_F(CarTest, TankSizeByNitroLevel) {
    // The levels sit on both sides of each step: 7 and 8 for the 200 tank, 14 and 15 for the 300
    // tank.
    const std::pair<int, float> cases[] = {{1, 100},  {7, 100},  {8, 200},
                                           {14, 200}, {15, 300}, {20, 300}};
    for (auto [level, tank] : cases) EXPECT_EQ(NosTankForLevel(level), tank) << level;
    AddTestCar(500, 200, 0.3f);
    SetLevels(0, 0, 0, 0, 0, 15);
    // SetCarPerformance reads the stored levels, updates the shared tank size and keeps the result
    // that LastCarPerformance returns, so it must run before the checks below.
    TheManager::SetCarPerformance();
    EXPECT_EQ(TheManager::maxNosTank, 300);
    EXPECT_EQ(LastCarPerformance().maxNosTank, 300);
    EXPECT_TRUE(LastCarPerformance().useNOS);
}

TEST_F(CarTest, SteeringHelpAndEnginePitchStayInRange) {
    AddTestCar(500, 200, 0.9f);
    SetLevels(0, 0, 0, 20, 0, 1);
    // Stock 0.9 plus 20/60 from the tires would be about 1.23, so the result is held at exactly 1.
    EXPECT_EQ(ComputeCarPerformance().steerHelperLinearVelStrength, 1.0f);

    std::vector<float> pitch(21);
    // One entry for each engine level from 0 to 20, rising from 1.0 to 2.0; level 5 gives 1 + 5 *
    // 0.05 = 1.25.
    for (int i = 0; i <= 20; ++i) pitch[size_t(i)] = 1.0f + 0.05f * float(i);
    prefs().setInt("900CurrentEngineLevel", 5);
    EXPECT_FLOAT_EQ(*ComputeCarPerformance(pitch, true).maxEngineSoundPitch, 1.25f);
    // The flag decides as well: with false the pitch stays empty even though a table is passed.
    EXPECT_FALSE(ComputeCarPerformance(pitch, false).maxEngineSoundPitch.has_value());
    // A stored level outside the table uses its nearest entry.
    LogCapture log;
    // Level 25 uses entry 20 and level -2 uses entry 0. Indexing with the raw level would read
    // outside the vector.
    prefs().setInt("900CurrentEngineLevel", 25);
    EXPECT_FLOAT_EQ(*ComputeCarPerformance(pitch, true).maxEngineSoundPitch, 2.0f);
    prefs().setInt("900CurrentEngineLevel", -2);
    EXPECT_FLOAT_EQ(*ComputeCarPerformance(pitch, true).maxEngineSoundPitch, 1.0f);
    EXPECT_TRUE(log.Contains("engine level 25"));
}

// Instantiating the template is enough to load the hit points, as no frame runs in this test. With
// nothing stored, the car starts at 100 and that value is written to the record.
TEST_F(CarTest, HitPointsLoadFromTheRecord) {
    auto tmpl = engine.resources().load<Template>("carprefabs/130_car");  // any case
    ASSERT_TRUE(tmpl);
    GameObject& fresh = engine.Instantiate(*tmpl);
    auto* scp = fresh.GetComponent<StockCarProperties>();
    ASSERT_TRUE(scp);
    EXPECT_EQ(scp->hp, 100);
    EXPECT_FLOAT_EQ(prefs().getFloat("130HP"), 100);

    scp->hp = 35.5f;
    // Changing hp alone leaves the store as it was; this call writes it, and the second instance
    // then starts at 35.5 instead of 100.
    scp->SaveHpCar();
    GameObject& again = engine.Instantiate(*tmpl);
    EXPECT_FLOAT_EQ(again.GetComponent<StockCarProperties>()->hp, 35.5f);
}

}  // namespace
}  // namespace sl
