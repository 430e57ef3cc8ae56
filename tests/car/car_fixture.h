/*
 * Gives a test its own engine and calls TheManager::ResetForTests on both sides of it, so that the
 * shared car state of one test does not reach the next.
 */
#pragma once
// A small world for the car assembly: the catalogue, an in-memory store, physics and a long flat
// road, with the current car chosen and owned.
#include <string>

#include "car/car_catalogue.h"
#include "car/car_record.h"
#include "platform/core/engine.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics_system.h"
#include "platform/store/preference_store.h"
#include "state/the_manager.h"

namespace sl {

struct CarWorld {
    explicit CarWorld(const std::string& carId = "130") : engine(EngineOptions{SL_TEST_ASSETS, 1}) {
        TheManager::ResetForTests();
        engine.SetPrefs(PreferenceStore::InMemory());
        engine.AddSystem<PhysicsSystem>();
        InstallCarCatalogue(engine);
        Engine::BuildScope scope(engine);
        GameObject& road = engine.CreateObject("Road");
        // The box is 1 m high and centred at -0.5, so the road surface lies at y = 0; along z it
        // runs from -100 to 900.
        road.transform().SetPosition({0, -0.5f, 400});
        road.AddComponent<BoxCollider>().SetSize({400, 1, 1000});
        spawn = &engine.CreateObject("Spawn");
        spawn->transform().SetPosition({0, 0.05f, 0});
        Own(carId);
    }
    ~CarWorld() { TheManager::ResetForTests(); }

    void Own(const std::string& carId) {
        engine.prefs().setString("CurrentCarID", carId);
        engine.prefs().setInt(carId, 1);
        WriteFirstCarRecord(engine.prefs(), *TheManager::StockCar(carId));
    }
    void Seconds(float s) {
        // Adding a half rounds to the nearest frame, as 1.5 / 0.02 may fall just under 75 in
        // floats.
        const int frames = int(s / 0.02f + 0.5f);
        for (int i = 0; i < frames; ++i) engine.Frame(0.02f);
    }
    PreferenceStore& prefs() { return engine.prefs(); }

    Engine engine;
    GameObject* spawn = nullptr;
};

}  // namespace sl
