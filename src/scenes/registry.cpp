#include "scenes/registry.h"

#include "ads/ads_install.h"
#include "car/car_catalogue.h"
#include "garage/garage_install.h"
#include "offers/offers_content.h"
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
#include "platform/ui/ui_sprites.h"
#include "platform/ui/ui_system.h"
#include "platform/ui/ui_test_scene.h"
#include "replay/race_replay.h"
#include "replay/replays_menu.h"
#include "scenes/game_scenes.h"
#include "scenes/race_scene.h"
#include "scenes/testdrive_scene.h"
#include "scenes/the_manager_fields.h"
#include "state/game_layers.h"
#include "ui/uikit_scene.h"

namespace sl {

namespace {

struct SceneEntry {
    const char* name;
    int index;
    const char* about;
    SceneBuilder build;
};

// The build list. Index 0 is where a run starts when no scene is named.
const std::vector<SceneEntry>& Scenes() {
    static const std::vector<SceneEntry> scenes = {
        {"Boot", 0, "the start: splash, the story intro on a first run, then the garage",
         BuildBootScene},
        {"MainGarage", 1, "the garage menu", BuildGarageScene},
        {"SceneLoader", 2, "the loading screen between the garage and free roam", BuildLoaderScene},
        {"Freeroam", 3, "free roam in the city", BuildFreeroamScene},
        {"StoryIntro", 4, "the story intro", BuildIntroScene},
        {"testdrive", 10, "a test drive of the chosen car", BuildTestDriveScene},
        {"race", 20, "the lap race against three computer drivers", BuildRaceScene},
        {"race_auto", 21, "the lap race with a computer driver in the player's car",
         BuildRaceAutoScene},
        {"race_driver", 22, "the lap race seen from the driver's seat", BuildRaceDriverViewScene},
        {"Replays", 30, "the saved replays: watch one or delete it", BuildReplaysScene},
        {"freeroam", 11, "free roam, by the command line's spelling", BuildFreeroamScene},
        // Renderer and UI test scenes, far past the game's own indices.
        {"rendertest", 90, "renderer test scene", BuildRenderTestScene},
        {"renderbench", 91, "renderer benchmark scene",
         [](Engine& e) {
             BuildRenderBenchScene(e, 2000);
             LoadUiLayout(e, "bench_hud");  // the benchmark's full-screen HUD over the lit objects
         }},
        {"rendercull", 94, "renderer culling test scene", BuildRenderCullTestScene},
        {"renderdecal", 97, "renderer decal test scene", BuildRenderDecalTestScene},
        {"rendertarget", 89, "renderer test scene: a camera into a texture, covered flares",
         BuildRenderTargetTestScene},
        {"uitest", 92, "UI widget test scene", BuildUiTestScene},
        {"uikit", 93, "the garage and drive panels on their own", BuildUiKitScene},
    };
    return scenes;
}

}  // namespace

std::vector<SceneSummary> GameSceneSummaries() {
    std::vector<SceneSummary> out;
    for (const SceneEntry& scene : Scenes()) out.push_back({scene.name, scene.about});
    // Added by the ads module with its networks (InstallAds).
    out.push_back({"AdsTest", "ads test scene: the boot object without the boot wait"});
    out.push_back({"AdsShowcase", "the banner, the native ad and an app-open ad, for a look"});
    // The garage opened on one of its screens (RegisterGarageDevScenes).
    for (const char* screen :
         {"shop", "upgrade", "paint", "rims", "vinyls", "parts", "stance", "settings", "maps"})
        out.push_back({std::string("garage_") + screen,
                       "the garage opened on its " + std::string(screen) + " screen"});
    return out;
}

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
    // Holds the replay viewer while a replay opened from the replays screen plays.
    engine.AddSystem<ReplayViewerHost>();
    RegisterUiAutomation();
    RegisterReplayAutomation();
    ClipSynth::RegisterAll(engine.resources());
    RegisterAudioLoaders(engine.resources());
    RegisterImageLoaders(engine.resources());
    RegisterUiSprites(engine.resources());
    RegisterTheManagerFields();
    // Every driving scene needs the cars: a broken catalogue stops the game here, naming the
    // car file and the field, instead of every scene failing later without a car.
    std::vector<StockCarData> cars;
    try {
        cars = LoadCarCatalogue(engine.resources().dataDir() / "cars");
    } catch (const JsonError& e) {
        throw JsonError(std::string("car catalogue: ") + e.what());
    }
    RegisterCarTemplates(engine, cars);  // throws on broken vehicle settings or grounds
    // The gifts name cars of the catalogue; both are checked before any scene needs them.
    try {
        InstallOffersContent(engine, cars);
    } catch (const JsonError& e) {
        throw JsonError(std::string("offers content: ") + e.what());
    }
    InstallGarageContent(engine);
    InstallAds(engine, options.sandbox,
               {options.remoteConfigUrl, options.saveDir, !options.desktop});
    for (const SceneEntry& scene : Scenes())
        engine.scenes().Register(scene.name, scene.index, scene.build);
    RegisterGarageDevScenes(engine, 100);
}

}  // namespace sl
