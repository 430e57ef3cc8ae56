// The camera rigs and the small rules behind the views, the flares and the render targets.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>

#include "freeroam/camera_rigs.h"
#include "freeroam/camera_views.h"
#include "freeroam/lens_flares.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/render/camera.h"
#include "platform/render/lens_flare.h"
#include "platform/render/material.h"
#include "platform/render/screen_capture.h"
#include "platform/ui/raw_image.h"
#include "state/the_manager.h"

namespace sl {
namespace {

// Checks the camera rigs in two ways: behaviour over time is run frame by frame on an engine, and
// the arithmetic under it is called directly with tables of inputs and expected results. A test on
// the fixture creates objects, sets their fields, advances the engine and then reads transforms,
// colours or brightness back. The fixed step of a sixtieth of a second keeps results independent
// of the machine's speed. TheManager's state is static and outlives a single test, so the fixture
// resets it before and after each one.
constexpr float kFrame = 1.0f / 60;

class RigTest : public ::testing::Test {
  protected:
    RigTest() { TheManager::ResetForTests(); }
    ~RigTest() override { TheManager::ResetForTests(); }
    // Rounds to the nearest whole frame, so Run(0.1f) is 6 frames and Run(kFrame) exactly one;
    // truncating could lose a frame when the quotient falls just short.
    void Run(float seconds) {
        const int frames = int(std::lround(seconds / kFrame));
        for (int i = 0; i < frames; ++i) engine.Frame(kFrame);
    }
    Engine engine;
};

TEST_F(RigTest, ArielCamWrapsOnceAndWatchesItsTarget) {
    GameObject& target = engine.CreateObject("Target");
    target.transform().SetPosition({10, 0, 5});
    ArielCam& cam = engine.CreateObject("Cam").AddComponent<ArielCam>();
    cam.Target = target;
    cam.Offset = {0, 3, -8};
    cam.InitialAngle = 0;
    cam.OrbitSpeed = 90;
    Run(5);  // 450°: one wrap
    // 90° a second for 5 seconds gives 450, and one subtraction of 360 leaves 90; the tolerance
    // absorbs the rounding of 300 steps.
    EXPECT_NEAR(cam.angle, 90, 0.1f);
    const Vec3 p = cam.transform().Position();
    // Turning the offset about the target keeps its length at any angle: √(0² + 3² + 8²) = √73.
    EXPECT_NEAR(glm::length(p - target.transform().Position()), std::sqrt(73.0f), 1e-3f);
    const Vec3 to = glm::normalize(target.transform().Position() - p);
    EXPECT_GT(glm::dot(cam.transform().Forward(), to), 0.999f);
}

TEST(ArielCamWrap, OneAdditionOrSubtractionOf360) {
    const struct {
        float in, out;
    } cases[] = {{0, 0}, {359, 359}, {361, 1}, {-1, 359}, {720.5f, 360.5f}};
    // Wrap makes a single correction, so 720.5 comes out as 360.5, still above a full turn. It
    // suits angles that move by less than 360° between calls.
    for (const auto& c : cases) EXPECT_FLOAT_EQ(ArielCam::Wrap(c.in), c.out) << c.in;
}

TEST_F(RigTest, ArielCamWithoutATargetSaysSoAndStaysPut) {
    LogCapture log;
    ArielCam& cam = engine.CreateObject("Cam").AddComponent<ArielCam>();
    Run(0.1f);
    EXPECT_TRUE(log.Contains("assign a Target"));
    EXPECT_EQ(cam.transform().Position(), Vec3(0));
}

TEST_F(RigTest, StaticCamTurnsToItsTargetAndIgnoresAZeroDirection) {
    GameObject& target = engine.CreateObject("Target");
    target.transform().SetPosition({0, 0, -10});
    StaticCam& cam = engine.CreateObject("Cam").AddComponent<StaticCam>();
    cam.target = target;
    Run(kFrame);
    EXPECT_GT(glm::dot(cam.transform().Forward(), Vec3(0, 0, -1)), 0.999f);
    target.transform().SetPosition({0, 0, 0});  // on the camera itself
    Run(kFrame);
    const Quat q = cam.transform().Rotation();
    EXPECT_TRUE(std::isfinite(q.w) && std::isfinite(q.x));
    // With tracking off the target moves to the side and the camera must still face −z. That also
    // shows the zero direction left the earlier heading in place.
    cam.TrackTarget = false;
    target.transform().SetPosition({10, 0, 0});
    Run(kFrame);
    EXPECT_GT(glm::dot(cam.transform().Forward(), Vec3(0, 0, -1)), 0.999f);
}

TEST(CFMMouseOrbitPitch, WrapsOnceThenStaysWithinTheLimits) {
    const struct {
        float in, out;
    } cases[] = {{10, 10}, {-25, -20}, {95, 80}, {-370, -10}, {370, 10}, {-800, -20}};
    // The wrap comes before the clamp: −370 + 360 = −10 is within the limits and stays, while −800
    // + 360 = −440 is still below them and ends at −20.
    for (const auto& c : cases) EXPECT_FLOAT_EQ(CFMMouseOrbit::ClampPitch(c.in, -20, 80), c.out);
}

TEST_F(RigTest, CFMMouseOrbitStopsAtItsPitchLimitsAndKeepsItsDistance) {
    GameObject& target = engine.CreateObject("Target");
    target.transform().SetPosition({5, 1, 5});
    CFMMouseOrbit& orbit = engine.CreateObject("Orbit").AddComponent<CFMMouseOrbit>();
    orbit.target = target;
    Run(kFrame);
    // Fifty turns go well past the limit. If the excess were stored, the fifty turns back would
    // only return to the starting pitch instead of reaching −20.
    for (int i = 0; i < 50; ++i) orbit.Turn(0, -5);  // drag down hard: pitch up
    EXPECT_FLOAT_EQ(orbit.y, 80);
    for (int i = 0; i < 50; ++i) orbit.Turn(0, 5);
    EXPECT_FLOAT_EQ(orbit.y, -20);
    orbit.Turn(2, 0);
    EXPECT_FLOAT_EQ(orbit.x, 10);  // 2 × 250 × 0.02
    orbit.Turn(NAN, 1);            // a broken axis reading moves nothing
    EXPECT_FLOAT_EQ(orbit.x, 10);
    EXPECT_NEAR(glm::length(orbit.GoalPosition() - target.transform().Position()), 10, 1e-4f);
}

TEST_F(RigTest, CFMMouseOrbitFollowsADragOfTheMouse) {
    GameObject& target = engine.CreateObject("Target");
    CFMMouseOrbit& orbit = engine.CreateObject("Orbit").AddComponent<CFMMouseOrbit>();
    orbit.target = target;
    InputState& in = engine.input();
    // The pointer gets a starting position and a frame before the button goes down, so that the
    // drag counts 20 pixels and not a jump from elsewhere.
    in.PointerMove(0, {100, 100});
    Run(kFrame);
    in.SetKey("mouse_right", true);
    Run(kFrame);
    in.PointerMove(0, {120, 100});  // 20 pixels right: 2 units of mouse x
    Run(kFrame);
    EXPECT_NEAR(orbit.x, 10, 1e-4f);
    in.SetKey("mouse_right", false);
    in.PointerMove(0, {300, 100});  // moves without the button turn nothing
    Run(kFrame);
    EXPECT_NEAR(orbit.x, 10, 1e-4f);
}

TEST_F(RigTest, MapAndMirrorTintTheirPictureAndFollowTheirAnchors) {
    GameObject& anchor = engine.CreateObject("Anchor");
    anchor.transform().SetPosition({3, 150, 4});
    anchor.transform().SetEulerAngles({90, 30, 0});
    auto mapTint = std::make_shared<Material>("Unlit/Texture", "map");
    auto mirrorTint = std::make_shared<Material>("Unlit/Texture", "mirror");
    // Set up as a scene builder does: the fields first, then the objects wake.
    GameObject& mapObj = engine.CreateObject("Map");
    GameObject& mirrorObj = engine.CreateObject("Mirror");
    // An active object could wake a component as soon as it is added, while its material and
    // anchor are still unset.
    mapObj.SetActive(false);
    mirrorObj.SetActive(false);
    GpsCam& gps = mapObj.AddComponent<GpsCam>();
    gps.MiniMapMaterial = mapTint;
    gps.mapTarget = anchor;
    MirrorCam& mirror = mirrorObj.AddComponent<MirrorCam>();
    mirror.RearViewMaterial = mirrorTint;
    mirror.mirrorTarget = anchor;
    mapObj.SetActive(true);
    mirrorObj.SetActive(true);
    Run(kFrame);
    EXPECT_EQ(mapTint->color(), Color(0.5f, 0.5f, 0.5f, 1));
    EXPECT_EQ(mirrorTint->color(), Color(0.5f, 0.5f, 0.5f, 1));
    for (Component* c : {static_cast<Component*>(&gps), static_cast<Component*>(&mirror)}) {
        // Position is compared by distance and rotation by the absolute dot product, because q and
        // −q are the same rotation and differ only in sign.
        EXPECT_NEAR(glm::length(c->transform().Position() - Vec3(3, 150, 4)), 0, 1e-4f);
        EXPECT_GT(std::abs(glm::dot(c->transform().Rotation(), anchor.transform().Rotation())),
                  0.9999f);
    }
    gps.SetEnabled(false);
    mirror.SetEnabled(false);
    EXPECT_EQ(mapTint->color(), Color(0, 0, 0, 1));
    EXPECT_EQ(mirrorTint->color(), Color(0, 0, 0, 1));
    // The picture the material tints: mid grey shows it as drawn, black hides it.
    RawImage& pic = engine.CreateObject("Picture").AddComponent<RawImage>();
    pic.material = mapTint;
    EXPECT_EQ(pic.PictureColor(), Color(0, 0, 0, 1));
    gps.SetEnabled(true);
    // No frame runs after enabling, so enabling itself must restore the grey. The picture shows
    // twice the tint: 0.5 × 2 = 1.
    EXPECT_EQ(pic.PictureColor(), Color(1, 1, 1, 1));
}

TEST(RenderTextureSize, EachSideWithinOneAndTheLimit) {
    const struct {
        int in, out;
    } cases[] = {{256, 256}, {1, 1}, {0, 1}, {-40, 1}, {2048, 2048}, {100000, 2048}};
    for (const auto& c : cases) EXPECT_EQ(RenderTexture::ClampSide(c.in), c.out) << c.in;
}

TEST_F(RigTest, ACameraWithATargetTakesItsSizeAndIntervalFromIt) {
    auto tex = std::make_shared<RenderTexture>();
    tex->width = 384;
    tex->height = 0;  // broken content: one pixel high, never a division by zero
    Camera& cam = engine.CreateObject("Cam").AddComponent<Camera>();
    cam.targetTexture = tex;
    EXPECT_EQ(cam.PixelSize(), Vec2(384, 1));
    EXPECT_FLOAT_EQ(cam.Aspect(), 384);
    tex->height = 108;
    EXPECT_NEAR(cam.Aspect(), 384.0f / 108, 1e-5f);
    // Due: every frame at interval 1 (or less); every second frame at 2, but always before
    // its first picture.
    const struct {
        int interval;
        int64_t drawn, frame;
        bool due;
    } cases[] = {{1, 5, 7, true}, {0, 5, 7, true}, {2, 5, 7, false},
                 {2, 5, 8, true}, {2, 0, 7, true}, {3, 1, 9, true}};
    // With interval 2, frame 7 leaves remainder 1 and is skipped, while frame 8 divides evenly and
    // is due. Interval 0 counts as 1, so it never becomes a divisor.
    for (const auto& c : cases) {
        tex->updateInterval = c.interval;
        tex->framesDrawn = c.drawn;
        EXPECT_EQ(tex->DueAt(c.frame), c.due) << c.interval << " " << c.frame;
    }
}

TEST(CinematicPositions, TheCutNeverDividesByZero) {
    const struct {
        int random, count, first;
    } firsts[] = {{0, 0, -1}, {3, 1, 0}, {0, 2, 0}, {2, 4, 2}, {7, 4, 2}};
    // No position gives −1. Otherwise the number is held to count − 2, which leaves the last
    // position out: among four, 7 becomes 2. A single position gives 0.
    for (const auto& c : firsts) EXPECT_EQ(FirstCinematicIndex(c.random, c.count), c.first);
    const struct {
        int step, previous, count, next;
    } nexts[] = {{1, 0, 0, -1}, {4, 0, 1, 0}, {3, 2, 1, 0}, {1, 0, 2, 0},
                 {1, 0, 4, 1},  {4, 2, 4, 0}, {2, 2, 4, 1}};
    // The step is added to the previous index and reduced modulo count − 1: from 2 with a step of
    // 4 among four, 6 mod 3 = 0. A single position would make the divisor zero, so it gives 0
    // directly.
    for (const auto& c : nexts)
        EXPECT_EQ(NextCinematicIndex(c.step, c.previous, c.count), c.next)
            << c.step << " " << c.previous << " " << c.count;
}

TEST(LensFlareFade, DimsWithTheSquareOfTheDistance) {
    const struct {
        float sb, distance, want;
    } cases[] = {{1, 0, 1}, {1, std::sqrt(70.0f), 0}, {2, std::sqrt(70.0f), 1}, {3, 100, 0}};
    // The rows fit sb − distance² / 70, floored at 0: at √70 a flare of 2 keeps 2 − 1 = 1, and at
    // 100 a flare of 3 is out.
    for (const auto& c : cases)
        EXPECT_NEAR(FlareBrightnessAt(c.sb, c.distance), c.want, 1e-5f) << c.distance;
}

TEST_F(RigTest, CarFlaresDimNearTheCameraAndAreLeftAloneWithoutAPivot) {
    GameObject& camera = engine.CreateObject("Camera");
    TheManager::cameraPosition = camera;
    GameObject& pivot = engine.CreateObject("Pivot");
    pivot.transform().SetPosition({0, 0, std::sqrt(70.0f)});
    LensFlare& head = engine.CreateObject("Head").AddComponent<LensFlare>();
    head.brightness = 2;
    FrontLens& front = head.gameObject().AddComponent<FrontLens>();
    front.lf = head;
    FrontLens::pivot = pivot;
    Run(kFrame);
    EXPECT_NEAR(head.brightness, 1, 1e-4f);
    // The pivot of a car that is gone (the garage): the flare keeps what it shows.
    engine.Destroy(pivot);
    Run(kFrame);
    head.brightness = 1.5f;
    Run(kFrame);
    EXPECT_FLOAT_EQ(head.brightness, 1.5f);
}

TEST(TrafficHeadLamps, ShownToAPlayerInFrontAndNear) {
    const struct {
        float lamp, centre;
        bool shown;
    } cases[] = {
        {19, 20, true}, {21, 20, false}, {20, 20, false}, {89, 89.5f, true}, {90, 91, false}};
    // A lamp nearer to the player than the car's centre is on the side facing the player. Equal
    // distances count as hidden, and at 90 the range alone hides the lamp.
    for (const auto& c : cases)
        EXPECT_EQ(HeadLightAICtrl::Shown(c.lamp, c.centre, HeadLightAICtrl::kRangeMetres), c.shown)
            << c.lamp << " " << c.centre;
}

TEST_F(RigTest, ScreenshotsTakeTheNextFreeNumberOfTheDay) {
    // The process number keeps test runs going on at the same time out of each other's folder.
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("sl-shots-" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    std::ofstream(dir / "screenshot-20261225-1.png") << "taken";
    int32_t count = 0;
    // The search counts up from the number passed in: 1 is on disk, so 2 is returned and also
    // written back to count.
    EXPECT_EQ(TakeScreenshot::NextFile(dir, "20261225", count), dir / "screenshot-20261225-2.png");
    EXPECT_EQ(count, 2);
    EXPECT_EQ(TakeScreenshot::Today().size(), 8u);

    TakeScreenshot& shots = engine.CreateObject("Shots").AddComponent<TakeScreenshot>();
    {
        LogCapture log;  // headless: no screen, nothing queued, the count untouched
        EXPECT_FALSE(shots.Capture());
        EXPECT_TRUE(log.Contains("no screen"));
        EXPECT_EQ(shots.screenshotCount, 0);
    }
    ScreenCapture& screen = ScreenCapture::Of(engine);
    screen.available = true;
    screen.folder = dir;
    // The key: one picture per press, a tap of one frame included.
    engine.controls().Set("screenshot", 1);
    // Three frames with the control held must queue one request, so what counts is the press and
    // not each frame it lasts.
    Run(3 * kFrame);
    engine.controls().Set("screenshot", 0);
    Run(kFrame);
    const auto requests = screen.TakeRequests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].filename().string().rfind("screenshot-" + TakeScreenshot::Today(), 0),
              0u);
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace sl
