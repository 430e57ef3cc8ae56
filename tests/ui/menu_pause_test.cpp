/*
 * Checks a toggle that stops the clock and silences the listener when switched on, puts both back
 * when switched off, and takes the pointer only on opaque pixels. Build creates the toggle from an
 * inline layout, with or without a texture, and has to run first in a test because obj and menu
 * are null until then.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "platform/audio/audio_source.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/render/texture.h"
#include "platform/ui/rect_transform.h"
#include "ui/menu_pause.h"
#include "uikit_fixture.h"

namespace sl {
namespace {

struct MenuPauseTest : UiKitFixture {
    // The engine belongs to the base fixture and is already constructed when this initialiser
    // runs.
    AudioListener& listener = engine.CreateObject("Camera").AddComponent<AudioListener>();
    GameObject* obj = nullptr;
    MenuPause* menu = nullptr;

    void Build(bool withTexture) {
        obj = &BuildUiLayout(
            engine,
            JsonReader(ParseJson(R"({"name":"Pause","size":[200,100],"image":{},"toggle":{}})",
                                 "pause.json"),
                       "pause.json"),
            &Canvas());
        if (withTexture) {
            // Left half opaque, right half clear.
            auto tex = std::make_shared<Texture2D>(4, 1, Color{1, 1, 1, 1});
            tex->SetPixel(2, 0, Color{1, 1, 1, 0});
            tex->SetPixel(3, 0, Color{1, 1, 1, 0});
            obj->GetComponent<Image>()->sprite = Sprite::FromTexture(tex);
        }
        // Added after the sprite, since the component reports an image that has no texture.
        menu = &obj->AddComponent<MenuPause>();
        UiSystem::LayoutAll(engine);
        Frames();
    }
};

TEST_F(MenuPauseTest, ToggleStopsClockAndSoundAndRestoresThem) {
    Build(true);
    // Values other than 1, so that a switch-off which merely reset to defaults would fail.
    SetTimeScale(0.5f);
    listener.volume = 0.8f;
    menu->toggle->SetIsOn(true);
    EXPECT_EQ(engine.time().timeScale, 0);
    EXPECT_EQ(listener.volume, 0);
    EXPECT_TRUE(menu->paused);
    menu->OnMenuStatusChange();  // guarded: the menu's own 0 is not remembered
    menu->toggle->SetIsOn(false);
    EXPECT_FLOAT_EQ(engine.time().timeScale, 0.5f);
    EXPECT_FLOAT_EQ(listener.volume, 0.8f);
    EXPECT_FALSE(menu->paused);

    menu->MenuOn();
    menu->MenuOn();  // unguarded, the second call remembers the paused clock
    EXPECT_EQ(menu->timeScaleRef, 0);
}

TEST_F(MenuPauseTest, OnlyOpaquePartsOfTheImageTakePointers) {
    Build(true);
    UiRect r = obj->GetComponent<RectTransform>()->CanvasBounds();
    // On the four-pixel texture 0.2 falls on pixel 0, opaque, and 0.75 on pixel 3, clear. The
    // third point lies outside the image.
    EXPECT_TRUE(menu->AcceptsPointerAt({r.x + r.width * 0.2f, r.center().y}));
    EXPECT_FALSE(menu->AcceptsPointerAt({r.x + r.width * 0.75f, r.center().y}));
    EXPECT_FALSE(menu->AcceptsPointerAt({r.x - 10, r.center().y}));
}

TEST_F(MenuPauseTest, AnImageWithoutATextureIsReported) {
    // Must exist before Build, during which the message is logged.
    LogCapture log;
    Build(false);
    EXPECT_TRUE(log.Contains("This script need an Image with a readbale Texture2D to work."));
    EXPECT_FALSE(
        menu->AcceptsPointerAt(obj->GetComponent<RectTransform>()->CanvasBounds().center()));
}

}  // namespace
}  // namespace sl
