#pragma once
// A headless engine with the UI and tween systems, the game's content folder and helpers to run
// real or game seconds.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>

#include "platform/core/engine.h"
#include "platform/tween/tween_engine.h"
#include "platform/ui/layout.h"
#include "platform/ui/ui_system.h"

namespace sl {

struct UiKitFixture : ::testing::Test {
    static constexpr float kDt = 1.0f / 60;
    Engine engine;
    UiSystem& ui = engine.AddSystem<UiSystem>();
    TweenEngine& tweens = engine.AddSystem<TweenEngine>();

    UiKitFixture() {
        engine.input().screenSize = {1920, 1080};
        engine.resources().SetDataDir(SL_TEST_ASSETS);
    }

    void Frames(int n = 1) {
        for (int i = 0; i < n; ++i) engine.Frame(kDt);
    }
    // Runs frames until `seconds` of real time have passed (whatever the time scale).
    void RealSeconds(float seconds) {
        double end = engine.time().unscaledTime + seconds - 1e-6;
        while (engine.time().unscaledTime < end) engine.Frame(kDt);
    }
    void SetTimeScale(float s) { engine.time().timeScale = s; }

    GameObject& Layout(const std::string& name, GameObject* parent = nullptr) {
        GameObject& root = LoadUiLayout(engine, name, parent);
        UiSystem::LayoutAll(engine);
        return root;
    }
    // A canvas to build panels under, at the reference resolution.
    GameObject& Canvas() {
        if (!canvas_) {
            canvas_ = &BuildUiLayout(
                engine, JsonReader(ParseJson(R"({"name":"Canvas","canvas":{}})", "test.json"),
                                   "test.json"));
            UiSystem::LayoutAll(engine);
        }
        return *canvas_;
    }
    GameObject& At(GameObject& root, const std::string& path) {
        return FindWidgetObject(root, path);
    }
    bool Active(GameObject& root, const std::string& path) {
        return At(root, path).activeInHierarchy();
    }
    std::string Click(GameObject& root, const std::string& path) {
        return ui.Click(engine, At(root, path));
    }

  private:
    GameObject* canvas_ = nullptr;
};

}  // namespace sl
