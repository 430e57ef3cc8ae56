#pragma once
// A headless engine with the UI system and a layout built from inline JSON.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>

#include "platform/core/engine.h"
#include "platform/json/json.h"
#include "platform/tween/tween_engine.h"
#include "platform/ui/layout.h"
#include "platform/ui/ui_system.h"

namespace sl {

struct UiFixture : ::testing::Test {
    Engine engine;
    UiSystem& ui = engine.AddSystem<UiSystem>();

    UiFixture() {
        engine.input().screenSize = {1280, 720};
        RegisterUiAutomation();
    }

    GameObject& Build(const std::string& json, GameObject* parent = nullptr) {
        GameObject& root =
            BuildUiLayout(engine, JsonReader(ParseJson(json, "test.json"), "test.json"), parent);
        UiSystem::LayoutAll(engine);
        return root;
    }
    GameObject& At(GameObject& root, const std::string& path) {
        return FindWidgetObject(root, path);
    }

    void Frames(int n = 1, float dt = 1.0f / 60) {
        for (int i = 0; i < n; ++i) engine.Frame(dt);
    }
    // A whole tap at window pixel (x, y), as a finger would give it.
    void Tap(float x, float y, int id = 0) {
        engine.input().PointerDown(id, {x, y});
        engine.input().PointerUp(id, {x, y});
        Frames();
    }
};

}  // namespace sl
