// The current car's record and performance: TheManager's car operations and the first record.
#include "car/car_record.h"

#include <algorithm>
#include <cmath>

#include "car/car_catalogue.h"
#include "car/car_keepers.h"
#include "car/car_performance.h"
#include "car/stock_car_properties.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/store/preference_store.h"
#include "state/the_manager.h"
#include "vehicle/vehicle_controller.h"

namespace sl {

namespace {
// Looked up again on each call, so no reference to the store outlives the engine it came from.
PreferenceStore& Store() {
    return Engine::Current().prefs();
}
// The key depends on TheManager::currentCarID at the moment of the call, so the id has to be set
// before any record value is read or written through it.
std::string Key(std::string_view suffix) {
    return TheManager::CarKey(TheManager::currentCarID, suffix);
}
}  // namespace

// Keys are built from the id in `car`, not from currentCarID, so a record can be written for a car
// that is not the selected one. Calling it again for an owned car puts its paint, rims and stance
// back to stock.
void WriteFirstCarRecord(PreferenceStore& s, const StockCarData& car) {
    auto key = [&](std::string_view suffix) { return TheManager::CarKey(car.carID, suffix); };
    s.setString(key("CurrentRimID"), car.stockRimID);
    s.setString(key("CurrentTireSizeID"), car.stockTireSizeID);
    s.setString(key("CurrentTireType"), "Standard");
    s.setString(key("CurrentVinylType"), "Plain");
    s.setString(key("CurrentVinylName"), "000");
    for (const char* zone : {"Body", "Hood", "Roof", "Spoiler"})
        s.setColor(key(std::string("Current") + zone + "Color"), car.stockColor);
    s.setColor(key("CurrentCaliperColor"), car.stockCaliperColor);
    s.setColor(key("CurrentRimColor"), car.stockRimColor);
    s.setColor(key("CurrentVinylColor"), Color(1, 1, 1, 1));
    s.setColor(key("CurrentWindowColor"), car.stockWindowColor);
    // The caliper shares the finish of the painted zones but not their colour, which is why it is
    // in this list and missing from the one above. The rims take both softness and metallic from
    // the stock data.
    for (const char* zone : {"Body", "Hood", "Roof", "Spoiler", "Caliper"}) {
        s.setFloat(key(std::string("Current") + zone + "Softness"), 0.97f);
        s.setFloat(key(std::string("Current") + zone + "Metallic"), 0.0f);
    }
    s.setFloat(key("CurrentRimSoftness"), car.stockRimSoftness);
    s.setFloat(key("CurrentRimMetallic"), car.stockRimMetallic);
    s.setFloat(key("CurrentCamberValue"), car.stockCamber);
    s.setFloat(key("CurrentSuspensionHeightValue"), car.stockSuspensionHeight);
    s.setFloat(key("CurrentCarPointMultiplier"), car.stockLevelPointMultiplier);
}

// An unknown id is logged here and gives null, so callers only have to test the pointer and
// return.
std::shared_ptr<const StockCarData> TheManager::StockCar(std::string_view carId) {
    auto data = Engine::Current().resources().load<const StockCarData>(CarTemplatePath(carId));
    if (!data)
        Log::Error("there is no car \"" + std::string(carId) + "\" (" + CarTemplatePath(carId) +
                   ")");
    return data;
}

// With `getRealCarValues` the id is first taken from the store; without it the values are read for
// whatever car currentCarID already names. The catalogue is asked before the record is read,
// because the required level comes from the stock data.
void TheManager::GetCurrentCarValues(bool getRealCarValues) {
    if (getRealCarValues) currentCarID = Store().getString("CurrentCarID");
    auto car = StockCar(currentCarID);
    if (!car) return;  // nothing of another car is mixed into the loaded record
    currentCarLevel = car->requiredLevel;
    currentRimID = Store().getString(Key("CurrentRimID"));
    currentTireSizeID = Store().getString(Key("CurrentTireSizeID"));
    currentTireType = Store().getString(Key("CurrentTireType"));
    currentVinylID = Store().getString(Key("CurrentVinylName"));
    currentVinylType = Store().getString(Key("CurrentVinylType"));
}

// Loads the six upgrade levels of the current car. A nitro level of 0 becomes 1 both in memory and
// in the store, so useNOS, which tests for a level above 0, holds for a car that never bought
// nitro.
void TheManager::GetCurrentPerformanceValues() {
    currentEngineLevel = Store().getInt(Key("CurrentEngineLevel"));
    currentTransmissionLevel = Store().getInt(Key("CurrentTransmissionLevel"));
    currentTurboLevel = Store().getInt(Key("CurrentTurboLevel"));
    currentTireLevel = Store().getInt(Key("CurrentTireLevel"));
    currentSuspensionLevel = Store().getInt(Key("CurrentSuspensionLevel"));
    currentNitroLevel = Store().getInt(Key("CurrentNitroLevel"));
    if (currentNitroLevel == 0) {
        // Every car comes with the first nitro level.
        currentNitroLevel = 1;
        Store().setInt(Key("CurrentNitroLevel"), 1);
    }
}

// Overwrites the "ToSet" fields with plain stock values. This is the starting point that
// GetPerformanceValues adds to, so it has to run before each upgrade step.
void TheManager::GetStockPerformanceValues() {
    auto car = StockCar(currentCarID);
    if (!car) return;
    engineTorqueToSet = car->stockTorque;
    maxSpeedToSet = car->stockTopSpeed;
    steerHelperToSet = car->stockHandling;
    gearDelayToSet = car->stockGearDelay;
    currentOffroadAbility = car->stockOffroadAbility;
    nameCar = car->nameCar;
}

// Adds the upgrades onto the values already in the fields, so a second call without
// GetStockPerformanceValues in between would count them twice. Engine 5, turbo 2 and transmission
// 3 add 5 × 90 + 2 × 40 = 530 N·m and 15 + 4 + 3 = 22 km/h, and take 3 / 30 = 0.1 s off the gear
// change.
void TheManager::GetPerformanceValues() {
    GetCurrentPerformanceValues();
    // Single precision, grouped exactly as written: the garage's bars and the car's feel
    // depend on these values to the last bit.
    float E = float(currentEngineLevel), T = float(currentTransmissionLevel);
    float Tu = float(currentTurboLevel), Ti = float(currentTireLevel);
    float S = float(currentSuspensionLevel), N = float(currentNitroLevel);
    transmissionBarMultiplier = T * 0.01f;
    gearDelayToSet = gearDelayToSet + T / -30.0f;
    steerHelperToSet = steerHelperToSet + (T / 60.0f + (S / 70.0f + Ti / 60.0f));
    currentOffroadAbility = currentOffroadAbility + (T / 20.0f + (S / 25.0f + Ti / 15.0f));
    engineTorqueToSet = engineTorqueToSet + E * 90.0f + Tu * 40.0f;
    maxSpeedToSet = maxSpeedToSet + E * 3.0f + Tu * 2.0f + T;
    turboToSet = Tu / 14.0f;
    extraNosToSet = N / 40.0f;
}

// Stock first, then upgrades, then the handling bar from the sum. Stock handling 0.6 with
// transmission 6, suspension 7 and tyres 6 gives 0.6 + 0.1 + 0.1 + 0.1 = 0.9, and the bar shows
// 0.9 / 1.5 + 0.06 = 0.66.
void TheManager::GetNormalizedPerformanceValues(bool /*getRealStockValues*/) {
    GetStockPerformanceValues();
    GetPerformanceValues();
    normalizedHandling = steerHelperToSet / 1.5f + transmissionBarMultiplier;
}

// Both limits are exclusive: level 7 still has 100, levels 8 to 14 have 200, and 15 is the first
// with 300.
float NosTankForLevel(int nitroLevel) {
    float tank = 100;
    if (nitroLevel > 7) tank = 200;
    if (nitroLevel > 14) tank = 300;
    return tank;
}

// Works through TheManager's static fields, so a call also refreshes the values the garage reads.
// Torque and speed are scaled down for the vehicle component: 700 N·m becomes 500 and 240 km/h
// becomes 200. TuneController uses the same divisors, and the two must stay in step. The gear
// delay is passed on unclamped and may be negative here.
CarPerformance ComputeCarPerformance(std::span<const float> enginePitch, bool updateEnginePitch) {
    TheManager::GetStockPerformanceValues();
    TheManager::GetPerformanceValues();
    CarPerformance p;
    p.engineTorque = TheManager::engineTorqueToSet / 1.4f;
    p.maxSpeed = TheManager::maxSpeedToSet / 1.2f;
    p.steerHelperLinearVelStrength = std::clamp(TheManager::steerHelperToSet, 0.0f, 1.0f);
    p.gearShiftingDelay = TheManager::gearDelayToSet;
    p.extraNos = TheManager::extraNosToSet;
    p.brakeTorque = 6000;
    p.turboMultiplier = TheManager::turboToSet;
    p.useTurbo = TheManager::currentTurboLevel > 0;
    p.useNOS = TheManager::currentNitroLevel > 0;
    p.maxNosTank = NosTankForLevel(TheManager::currentNitroLevel);
    if (updateEnginePitch && !enginePitch.empty()) {
        int last = int(enginePitch.size()) - 1;
        // With five entries, level 7 uses entry 4 and a negative level uses entry 0; either case
        // is logged.
        int level = std::clamp(TheManager::currentEngineLevel, 0, last);
        if (level != TheManager::currentEngineLevel)
            Log::Error("car \"" + TheManager::currentCarID + "\": engine level " +
                       std::to_string(TheManager::currentEngineLevel) +
                       " has no engine pitch; using level " + std::to_string(level));
        p.maxEngineSoundPitch = enginePitch[size_t(level)];
    }
    p.maxEngineSoundVolume = 1;
    p.allWheelDrive = true;
    return p;
}

namespace {
// Created on first use, so until the first SetCarPerformance it holds the defaults of
// CarPerformance.
CarPerformance& LastPerformance() {
    static CarPerformance last;
    return last;
}
}  // namespace

const CarPerformance& LastCarPerformance() {
    return LastPerformance();
}

// The result and the tank size are stored before the test for a live car. A car connected later
// can therefore still take them over through LastCarPerformance, and having no car yet is logged
// as information, not as an error.
void TheManager::SetCarPerformance() {
    VehicleController* vc = vehicleController.get();
    const CarKeeper* keeper = carKeeper.get();
    CarPerformance p = keeper
                           ? ComputeCarPerformance(keeper->enginePitch, keeper->updateEnginePitch)
                           : ComputeCarPerformance();
    maxNosTank = p.maxNosTank;
    LastPerformance() = p;
    if (!vc) {
        Log::Info("SetCarPerformance: no live car to hand the values to");
        return;
    }
    vc->engineTorque = p.engineTorque;
    vc->maxspeed = p.maxSpeed;
    vc->steerHelperLinearVelStrength = p.steerHelperLinearVelStrength;
    // Upgrades take time off the stock gear change; a change never takes less than no time.
    vc->gearShiftingDelay = std::fmax(p.gearShiftingDelay, 0.0f);
    vc->brakeTorque = p.brakeTorque;
    vc->turboLevelMultiplier = p.turboMultiplier;
    vc->useTurbo = p.useTurbo;
    vc->useNOS = p.useNOS;
    // Without a tuned pitch the component keeps the value it already has.
    if (p.maxEngineSoundPitch) vc->maxEngineSoundPitch = *p.maxEngineSoundPitch;
    vc->maxEngineSoundVolume = p.maxEngineSoundVolume;
    vc->wheelTypeChoise = p.allWheelDrive ? WheelType::AWD : vc->wheelTypeChoise;
    // The slow-drift torque pair follows the handed-over torque.
    vc->defaultEngineTorque = vc->engineTorque;
    // A handed-over torque of 500 N·m gives 650 here.
    vc->driftEngineTorque = vc->engineTorque * 1.3f;
}

// Fills up to the maxNosTank left by the last SetCarPerformance, so after a nitro upgrade that has
// to run first or the tank is filled to the old size.
void TheManager::RefillNOSTank() {
    // The nitrous amount lives on the live car's vehicle component.
    VehicleController* vc = vehicleController.get();
    if (!vc) {
        Log::Info("RefillNOSTank: no live car to refill");
        return;
    }
    vc->NoS = maxNosTank;
}

// The live car's own chase-camera factor; it lives on the car, so it is read from there.
float TheManager::stockCarViewDistance() {
    // One null test covers both a missing car and a car without the component; either way the
    // caller gets 0, not the neutral factor 1.
    GameObject* car = carObject.get();
    StockCarProperties* props = car ? car->GetComponent<StockCarProperties>() : nullptr;
    if (!props) {
        Log::Error("stockCarViewDistance: there is no live car with stock properties");
        return 0;
    }
    return props->stockCarViewDistance;
}

}  // namespace sl
