#include "scenes/registry.h"

#include "ads/ads_install.h"
#include "car/car_catalogue.h"
#include "garage/garage_install.h"
#include "platform/audio/audio_clip.h"
#include "platform/audio/clip_synth.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/input/input_bindings.h"
#include "platform/json/json.h"
#include "platform/physics/physics_system.h"
#include "platform/render/render_settings.h"
#include "platform/render/render_test_scenes.h"
#include "platform/render/texture.h"
#include "platform/tween/tween_engine.h"
#include "platform/ui/layout.h"
#include "platform/ui/ui_system.h"
#include "platform/ui/ui_test_scene.h"
#include "scenes/game_scenes.h"
#include "scenes/race_scene.h"
#include "scenes/testdrive_scene.h"
#include "scenes/the_manager_fields.h"
#include "state/game_layers.h"
#include "ui/uikit_scene.h"

namespace sl {

void InstallGame(Engine& engine, const GameInstallOptions& options) {
    RegisterGameLayerNames();
    engine.AddSystem<PhysicsSystem>();
    (void)engine;
    // Platform systems, in frame-hook order, and the scenes of the build list are added here
    // as they come into the game.
    // Render settings before anything that lights a scene; the binding table maps keys, mouse
    // and gamepads onto the named controls in the input step.
    RenderSettings::Of(engine);
    {
        auto& bindings = engine.AddSystem<InputBindings>();
        // Bindings the player changed live in the settings folder and replace the content's.
        std::filesystem::path file = engine.resources().dataDir() / "input.json";
        std::error_code ec;
        if (!options.configDir.empty() &&
            std::filesystem::is_regular_file(options.configDir / "input.json", ec))
            file = options.configDir / "input.json";
        try {
            bindings.SetBindings(InputBindings::LoadFile(file));
        } catch (const std::exception& e) {
            // The game still runs on its on-screen controls; say which file and field.
            Log::Error(std::string("input bindings not loaded: ") + e.what());
        }
    }
    // The UI lays out its canvases and routes pointers in the input step (after the bindings
    // have mapped devices); tweens advance after the sequences resume.
    engine.AddSystem<UiSystem>();
    engine.AddSystem<TweenEngine>();
    RegisterUiAutomation();
    ClipSynth::RegisterAll(engine.resources());
    RegisterAudioLoaders(engine.resources());
    RegisterImageLoaders(engine.resources());
    RegisterTheManagerFields();
    InstallCarCatalogue(engine);
    InstallGarageContent(engine);
    InstallAds(engine, options.sandbox,
               {options.remoteConfigUrl, options.saveDir, !options.desktop});
    engine.scenes().Register("Boot", 0, BuildBootScene);
    engine.scenes().Register("MainGarage", 1, BuildGarageScene);
    engine.scenes().Register("SceneLoader", 2, BuildLoaderScene);
    engine.scenes().Register("Freeroam", 3, BuildFreeroamScene);
    engine.scenes().Register("StoryIntro", 4, BuildIntroScene);
    engine.scenes().Register("race", 20, BuildRaceScene);
    engine.scenes().Register("race_auto", 21, BuildRaceAutoScene);
    engine.scenes().Register("race_driver", 22, BuildRaceDriverViewScene);
    engine.scenes().Register("testdrive", 10, BuildTestDriveScene);
    engine.scenes().Register("freeroam", 11, BuildFreeroamScene);  // the command line's spelling
    // Renderer test scenes, far past the game's own indices.
    engine.scenes().Register("rendertest", 90, BuildRenderTestScene);
    engine.scenes().Register("renderbench", 91, [](Engine& e) {
        BuildRenderBenchScene(e, 2000);
        LoadUiLayout(e, "bench_hud");  // the benchmark's full-screen HUD over the lit objects
    });
    engine.scenes().Register("rendercull", 94, BuildRenderCullTestScene);
    engine.scenes().Register("uitest", 92, BuildUiTestScene);
    engine.scenes().Register("uikit", 93, BuildUiKitScene);
    RegisterGarageDevScenes(engine, 100);
}

}  // namespace sl
