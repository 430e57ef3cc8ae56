/*
 * Builds widget trees from JSON and checks the rectangles that come out, the binding of widgets to
 * typed references, and the refusal of faulty layouts. A layout pass sizes the canvas from the
 * window and reference resolution, then places each widget from its anchors, pivot, size and
 * position; CanvasBounds reads the outcome in canvas units. Tests change one input, run
 * UiSystem::LayoutAll where the change needs a pass, and compare. The last tests load real files
 * from the test assets, so those stay in step with the loader.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/render/texture.h"
#include "platform/ui/canvas.h"
#include "platform/ui/controls.h"
#include "platform/ui/graphic.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/ui_sprites.h"
#include "platform/ui/ui_test_scene.h"
#include "ui_fixture.h"

namespace sl {
namespace {

// Each child shows one way of anchoring: Corner hangs from the top right, Panel sits off the
// centre, Inner stretches with its parent, Left holds to its parent's left edge, and Bar spans the
// bottom. For stretched axes the size is added to the parent's, so Inner's −20 makes it 20 units
// smaller than Panel.
constexpr const char* kPanel = R"({
  "name": "Canvas", "canvas": {"referenceResolution": [1920, 1080], "match": 0.5},
  "children": [
    {"name": "Corner", "anchorMin": [1, 1], "anchorMax": [1, 1], "pivot": [1, 1],
     "size": [200, 100], "pos": [-10, -10], "image": {}},
    {"name": "Panel", "size": [400, 200], "pos": [100, 0], "children": [
      {"name": "Inner", "stretch": true, "size": [-20, -20], "image": {}},
      {"name": "Left", "anchorMin": [0, 0.5], "anchorMax": [0, 0.5], "pivot": [0, 0.5],
       "size": [50, 50], "pos": [5, 0], "image": {}}
    ]},
    {"name": "Bar", "anchorMin": [0, 0], "anchorMax": [1, 0], "pivot": [0.5, 0],
     "size": [0, 80], "image": {}}
  ]})";

TEST_F(UiFixture, AnchorsAndPivotsPlaceWidgetsForSeveralScreens) {
    struct Case {
        Vec2 screen;
        Vec2 canvasSize;
    };
    // The reference shape, a wider one (match 0.5 blends width and height), and a taller one.
    const Case cases[] = {
        {{1280, 720}, {1920, 1080}},
        {{2560, 1080}, {2217.0f, 935.3f}},
        {{1024, 768}, {1663.3f, 1247.5f}},
    };
    GameObject& root = Build(kPanel);
    for (const Case& c : cases) {
        // The canvas size follows the window only through a layout pass, so the pass has to come
        // before any rectangle is read.
        engine.input().screenSize = c.screen;
        UiSystem::LayoutAll(engine);
        Vec2 size = root.GetComponent<Canvas>()->size();
        SCOPED_TRACE(testing::Message() << "screen " << c.screen.x << "x" << c.screen.y);
        EXPECT_NEAR(size.x, c.canvasSize.x, 1);
        EXPECT_NEAR(size.y, c.canvasSize.y, 1);

        // Anchors and pivot are all (1, 1), so the position is the offset between the two top
        // right corners, and negative values point inwards.
        UiRect corner = At(root, "Corner").GetComponent<RectTransform>()->CanvasBounds();
        EXPECT_NEAR(corner.xMax(), size.x - 10, 1e-2f);
        EXPECT_NEAR(corner.yMax(), size.y - 10, 1e-2f);
        EXPECT_NEAR(corner.width, 200, 1e-3f);

        UiRect inner = At(root, "Panel/Inner").GetComponent<RectTransform>()->CanvasBounds();
        EXPECT_NEAR(inner.width, 380, 1e-3f);
        EXPECT_NEAR(inner.height, 180, 1e-3f);
        EXPECT_NEAR(inner.center().x, size.x / 2 + 100, 1e-2f);

        UiRect left = At(root, "Panel/Left").GetComponent<RectTransform>()->CanvasBounds();
        // Panel's centre is 100 right of the canvas centre, its left edge lies 200 further left,
        // and Left starts 5 in from there.
        EXPECT_NEAR(left.x, size.x / 2 + 100 - 200 + 5, 1e-2f);
        EXPECT_NEAR(left.center().y, size.y / 2, 1e-2f);

        UiRect bar = At(root, "Bar").GetComponent<RectTransform>()->CanvasBounds();
        EXPECT_NEAR(bar.width, size.x, 1e-2f);
        EXPECT_NEAR(bar.y, 0, 1e-3f);
    }
}

TEST_F(UiFixture, ScaleRotationAndParentResizeCarryChildren) {
    GameObject& root = Build(kPanel);
    GameObject& panel = At(root, "Panel");
    auto* panelRect = panel.GetComponent<RectTransform>();
    // Scale and rotation show in CanvasBounds straight away, with no layout pass. Inner's 380
    // doubles to 760.
    panel.transform().SetLocalScale({2, 2, 1});
    UiRect inner = At(root, "Panel/Inner").GetComponent<RectTransform>()->CanvasBounds();
    EXPECT_NEAR(inner.width, 760, 1e-2f);
    EXPECT_NEAR(inner.center().x, 960 + 100, 1e-2f);  // scaled about the pivot

    panel.transform().SetLocalScale({1, 1, 1});
    // The bounds are an upright box around the turned widget, so a quarter turn swaps 380 and 180.
    panel.transform().SetLocalEulerAngles({0, 0, 90});
    UiRect turned = At(root, "Panel/Inner").GetComponent<RectTransform>()->CanvasBounds();
    EXPECT_NEAR(turned.width, 180, 1e-2f);
    EXPECT_NEAR(turned.height, 380, 1e-2f);
    panel.transform().SetLocalEulerAngles({0, 0, 0});

    // A wider parent moves an edge-anchored child along with its edge.
    panelRect->SetSizeDelta({600, 200});
    UiSystem::LayoutAll(engine);
    UiRect left = At(root, "Panel/Left").GetComponent<RectTransform>()->CanvasBounds();
    EXPECT_NEAR(left.x, 960 + 100 - 300 + 5, 1e-2f);
    EXPECT_EQ(At(root, "Panel/Left").GetComponent<RectTransform>()->anchoredPosition(), Vec2(5, 0));

    // Moving the Transform directly (a local move tween) is adopted as the anchored position.
    At(root, "Panel/Left").transform().SetLocalPosition({-290, 30, 0});
    EXPECT_EQ(At(root, "Panel/Left").GetComponent<RectTransform>()->anchoredPosition(),
              Vec2(10, 30));
}

// Layout passes are skipped while nothing that shapes a rectangle changed; each kind of change
// must still re-anchor what depends on it, and a skipped pass must not undo a plain move.
TEST_F(UiFixture, LayoutPassesFollowEveryChangeThatShapesARectangle) {
    GameObject& root = Build(kPanel);
    GameObject& left = At(root, "Panel/Left");
    auto* leftRect = left.GetComponent<RectTransform>();
    auto* panelRect = At(root, "Panel").GetComponent<RectTransform>();
    // The bounds are read anew at each call, so the same lambda serves before and after every
    // change.
    auto leftX = [&] { return leftRect->CanvasBounds().x; };
    auto barWidth = [&] {
        return At(root, "Bar").GetComponent<RectTransform>()->CanvasBounds().width;
    };
    EXPECT_NEAR(leftX(), 960 + 100 - 200 + 5, 1e-2f);

    // A plain move survives the passes that follow it.
    left.transform().SetLocalPosition({-190, 40, 0});
    UiSystem::LayoutAll(engine);
    UiSystem::LayoutAll(engine);
    EXPECT_EQ(left.transform().LocalPosition(), Vec3(-190, 40, 0));
    EXPECT_EQ(leftRect->anchoredPosition(), Vec2(10, 40));

    // The parent's size, pivot and anchors each move the edge-anchored child with the edge.
    panelRect->SetSizeDelta({600, 200});
    UiSystem::LayoutAll(engine);
    EXPECT_NEAR(leftX(), 960 + 100 - 300 + 10, 1e-2f);
    // With its pivot on the left edge Panel itself shifts, so the check compares against Panel's
    // own bounds instead of a fixed number.
    panelRect->SetPivot({0, 0.5f});
    UiSystem::LayoutAll(engine);
    EXPECT_NEAR(leftRect->CanvasBounds().x, panelRect->CanvasBounds().x + 10, 1e-2f);
    panelRect->SetAnchors({0.5f, 0.5f}, {0.5f, 0.5f});
    UiSystem::LayoutAll(engine);
    EXPECT_NEAR(leftRect->CanvasBounds().x, panelRect->CanvasBounds().x + 10, 1e-2f);

    // A new window size re-lays out the canvas.
    engine.input().screenSize = {2560, 1080};
    UiSystem::LayoutAll(engine);
    EXPECT_NEAR(barWidth(), root.GetComponent<Canvas>()->size().x, 1e-2f);
    // So does a new reference resolution on the same window.
    root.GetComponent<Canvas>()->referenceResolution = {1280, 720};
    UiSystem::LayoutAll(engine);
    EXPECT_NEAR(barWidth(), root.GetComponent<Canvas>()->size().x, 1e-2f);

    // Moved under another parent, the child keeps its anchored position against the new one.
    GameObject& corner = At(root, "Corner");
    // False means the world position is not kept. The anchored (10, 40) stays, now measured from
    // Corner's left edge, so the child jumps on screen.
    left.transform().SetParent(&corner.transform(), false);
    UiSystem::LayoutAll(engine);
    EXPECT_NEAR(leftRect->CanvasBounds().x,
                corner.GetComponent<RectTransform>()->CanvasBounds().x + 10, 1e-2f);
}

TEST_F(UiFixture, BindWidgetFindsWidgetsAndNamesTheFileAndPathWhenMissing) {
    GameObject& root = Build(kPanel);
    Ref<Image> image;
    Ref<GameObject> obj;
    Ref<Text> text;
    // The type of the reference decides what is looked up: a component type on the object at the
    // path, or the object itself for Ref<GameObject>. The found component is also returned.
    EXPECT_EQ(&BindWidget(root, "Panel/Inner", image),
              At(root, "Panel/Inner").GetComponent<Image>());
    BindWidget(root, "Panel", obj);
    EXPECT_EQ(obj.get(), &At(root, "Panel"));
    try {
        BindWidget(root, "Panel/Title", text);
        FAIL() << "no throw";
    } catch (const UiBindError& e) {
        EXPECT_NE(std::string(e.what()).find("test.json"), std::string::npos) << e.what();
        EXPECT_NE(std::string(e.what()).find("Panel/Title"), std::string::npos) << e.what();
    }
    try {
        // Here the object exists and only the component is lacking, so the message names the
        // missing type.
        BindWidget(root, "Panel/Inner", text);
        FAIL() << "no throw";
    } catch (const UiBindError& e) {
        EXPECT_NE(std::string(e.what()).find("has no Text"), std::string::npos) << e.what();
    }
}

TEST_F(UiFixture, BadLayoutsAreRefusedWithTheFileAndField) {
    struct Case {
        const char* json;
        const char* mentions;
    };
    // Each row breaks a single rule: an unknown key, a number out of range, a colour with too few
    // parts, two siblings sharing a name (which would make paths ambiguous), references to a
    // child, state or sprite that isn't there, and an unknown enum word. The second column is text
    // that the message must contain, so that an author can find the spot.
    const Case cases[] = {
        {R"({"name": "C", "canvas": {}, "children": [{"name": "A", "imgae": {}}]})", "imgae"},
        {R"({"name": "C", "canvas": {}, "children": [{"name": "A", "image": {"fill": 2}}]})",
         "fill"},
        {R"({"name": "C", "canvas": {}, "children": [{"name": "A", "image": {"color": [1, 0]}}]})",
         "colour"},
        {R"({"name": "C", "canvas": {}, "children": [{"name": "A"}, {"name": "A"}]})",
         "second child"},
        {R"({"name": "C", "canvas": {}, "children": [{"name": "S", "slider": {"fill": "Nope"}}]})",
         "Nope"},
        {R"({"name": "C", "canvas": {}, "children": [{"name": "A", "text": {"align": "middle"}}]})",
         "align"},
        {R"({"name": "C", "canvas": {}, "children": [{"name": "A", "animator": {"default": "Open", "states": {}}}]})",
         "Open"},
        {R"({"name": "C", "canvas": {}, "children": [{"name": "A", "image": {"sprite": "UI/Missing"}}]})",
         "UI/Missing"},
    };
    for (const Case& c : cases) {
        try {
            Build(c.json);
            // ADD_FAILURE records the failure and goes on, so one accepted layout doesn't hide the
            // remaining rows.
            ADD_FAILURE() << "accepted: " << c.json;
        } catch (const JsonError& e) {
            std::string m = e.what();
            EXPECT_NE(m.find("test.json"), std::string::npos) << m;
            EXPECT_NE(m.find(c.mentions), std::string::npos) << m;
        }
    }
    // Destruction waits for a frame, so the check for leftovers is only meaningful after running
    // one.
    Frames();  // the half-built trees are destroyed, not left in the scene
    EXPECT_EQ(engine.Find("C"), nullptr);

    auto dot = Sprite::FromTexture(Texture2D::Solid(Color::White()), "Dot");
    engine.resources().Register<Sprite>("UI/Dot", dot);
    GameObject& ok = Build(
        R"({"name": "C", "canvas": {}, "children": [{"name": "A", "image": {"sprite": "ui/dot"}}]})");
    EXPECT_EQ(At(ok, "A").GetComponent<Image>()->sprite, dot);
}

TEST_F(UiFixture, EveryLayoutInTheAssetsLoads) {
    engine.resources().SetDataDir(SL_TEST_ASSETS);
    // Sprites are registered before any layout is loaded, because a layout naming an unknown
    // sprite is refused.
    RegisterUiSprites(engine.resources());
    RegisterUiTestSprites(engine.resources());
    int layouts = 0;
    for (const auto& entry :
         std::filesystem::directory_iterator(std::filesystem::path(SL_TEST_ASSETS) / "ui")) {
        if (entry.path().extension() != ".json") continue;
        ++layouts;
        try {
            // LoadUiLayout takes the bare name, so the folder and the .json ending are stripped.
            // Errors are caught per file, and a single run lists every broken layout.
            LoadUiLayout(engine, entry.path().stem().string());
        } catch (const std::exception& e) {
            ADD_FAILURE() << e.what();
        }
    }
    // Without this, an empty ui folder would let the test pass having loaded nothing.
    EXPECT_GT(layouts, 0);
}

TEST_F(UiFixture, TheSampleLayoutLoadsFromTheAssets) {
    engine.resources().SetDataDir(SL_TEST_ASSETS);
    GameObject& root = LoadUiLayout(engine, "sample");
    Ref<Text> title;
    Ref<Button> ok;
    BindWidget(root, "Popup/Title", title);
    BindWidget(root, "Popup/Ok", ok);
    EXPECT_FALSE(title->text.empty());
    // A layout that can't be found raises UiBindError, unlike faulty content, which raises
    // JsonError.
    EXPECT_THROW(LoadUiLayout(engine, "no_such_layout"), UiBindError);
}

}  // namespace
}  // namespace sl
