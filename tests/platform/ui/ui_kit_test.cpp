// Sliced images, toggle groups and the per-pixel hit test, headless.
#include <gtest/gtest.h>

#include <memory>

#include "platform/render/texture.h"
#include "platform/ui/controls.h"
#include "platform/ui/graphic.h"
#include "platform/ui/rect_transform.h"
#include "ui_fixture.h"

namespace sl {
namespace {

std::shared_ptr<Sprite> FrameSprite(float border) {
    auto t = std::make_shared<Texture2D>(16, 16, Color(0, 0, 0, 0));
    auto s = Sprite::FromTexture(t, "Frame");
    s->border = Vec4(border);
    return s;
}

TEST(SlicedPatches, CornersKeepTheirSizeAndShrinkTogetherWhenTooBig) {
    const auto sprite = FrameSprite(4);
    // 400 × 100 units at 2 units a pixel: corners of 8 units, the middle stretched.
    auto p = SlicedPatches(*sprite, {400, 100}, 2, true);
    ASSERT_EQ(p.size(), 9u);
    EXPECT_FLOAT_EQ(p[0].rect.z, 8.0f / 400);  // bottom-left corner's right edge
    EXPECT_FLOAT_EQ(p[0].rect.w, 8.0f / 100);
    EXPECT_FLOAT_EQ(p[8].rect.x, 1 - 8.0f / 400);
    EXPECT_FLOAT_EQ(p[0].uv.z, 4.0f / 16);  // the corner shows 4 of 16 pixels
    EXPECT_FLOAT_EQ(p[4].uv.x, 4.0f / 16);  // the centre the middle 8
    EXPECT_FLOAT_EQ(p[4].uv.z, 12.0f / 16);

    // Without the centre: eight patches. A rectangle smaller than its borders: the borders
    // halve and meet in the middle, the empty middle row and column are left out.
    EXPECT_EQ(SlicedPatches(*sprite, {400, 100}, 2, false).size(), 8u);
    p = SlicedPatches(*sprite, {10, 40}, 2, true);
    ASSERT_EQ(p.size(), 6u);
    EXPECT_FLOAT_EQ(p[0].rect.z, 0.5f);
    EXPECT_FLOAT_EQ(p[0].rect.w, 8.0f / 40);
    EXPECT_TRUE(SlicedPatches(*sprite, {0, 40}, 2, true).empty());
    // A border wider than the sprite is held to half of it on each side.
    p = SlicedPatches(*FrameSprite(12), {100, 100}, 1, true);
    EXPECT_FLOAT_EQ(p[0].uv.z, 0.5f);
}

constexpr const char* kOptions = R"({
  "name": "Canvas", "canvas": {"referenceResolution": [1280, 720]},
  "children": [
    {"name": "Units", "size": [600, 100], "toggleGroup": {}, "children": [
      {"name": "Km", "size": [200, 100], "pos": [-200, 0], "image": {},
       "toggle": {"isOn": true, "group": true}},
      {"name": "Mile", "size": [200, 100], "pos": [0, 0], "image": {}, "toggle": {"group": true}},
      {"name": "Nmi", "size": [200, 100], "pos": [200, 0], "image": {},
       "toggle": {"isOn": true, "group": true}}
    ]},
    {"name": "Loose", "size": [200, 100], "pos": [0, -200], "toggleGroup": {"allowSwitchOff": true},
     "children": [{"name": "One", "stretch": true, "image": {}, "toggle": {"group": true}}]}
  ]})";

TEST_F(UiFixture, AToggleGroupKeepsOneOptionChosen) {
    GameObject& root = Build(kOptions);
    auto toggle = [&](const char* p) { return At(root, p).GetComponent<Toggle>(); };
    Toggle *km = toggle("Units/Km"), *mile = toggle("Units/Mile"), *nmi = toggle("Units/Nmi");
    // Two options said "on" in the layout: the later one joined a group already chosen.
    EXPECT_TRUE(km->isOn());
    EXPECT_FALSE(nmi->isOn());
    int changes = 0;
    km->onValueChanged.push_back([&](bool on) {
        EXPECT_FALSE(on);
        EXPECT_TRUE(mile->isOn());  // the group is settled before the listeners hear of it
        ++changes;
    });
    // Clicks go through the router: the chosen one stays on, another takes over.
    EXPECT_EQ(ui.Click(engine, At(root, "Units/Km")), "");
    EXPECT_TRUE(km->isOn());
    EXPECT_EQ(ui.Click(engine, At(root, "Units/Mile")), "");
    EXPECT_TRUE(mile->isOn());
    EXPECT_FALSE(km->isOn());
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(km->group()->ActiveToggle(), mile);
    // Restoring a stored choice quietly still leaves one on.
    nmi->SetIsOnWithoutNotify(true);
    EXPECT_FALSE(mile->isOn());
    EXPECT_EQ(changes, 1);
    // A destroyed option leaves the group.
    engine.Destroy(nmi->gameObject());
    Frames();
    EXPECT_EQ(km->group()->Toggles().size(), 2u);
    EXPECT_EQ(km->group()->ActiveToggle(), nullptr);

    // A group that allows switching off lets its one option go off.
    Toggle* one = toggle("Loose/One");
    EXPECT_EQ(ui.Click(engine, At(root, "Loose/One")), "");
    EXPECT_TRUE(one->isOn());
    EXPECT_EQ(ui.Click(engine, At(root, "Loose/One")), "");
    EXPECT_FALSE(one->isOn());
}

TEST_F(UiFixture, AnAlphaHitTestPassesClearPixelsToWhatIsBelow) {
    // A disc over a button: its clear corners let a tap through, its opaque middle does not.
    auto disc = std::make_shared<Texture2D>(32, 32, Color(0, 0, 0, 0));
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x)
            if ((x - 15.5f) * (x - 15.5f) + (y - 15.5f) * (y - 15.5f) < 15 * 15)
                disc->SetPixel(x, y, Color::White());
    engine.resources().Register<Sprite>("Test/Disc", Sprite::FromTexture(disc, "Disc"));
    GameObject& root = Build(R"({
      "name": "Canvas", "canvas": {"referenceResolution": [1280, 720]},
      "children": [
        {"name": "Below", "size": [400, 400], "image": {}, "button": {}},
        {"name": "Round", "size": [400, 400], "image": {"sprite": "Test/Disc", "alphaHit": 0.5},
         "button": {}}
      ]})");
    int below = 0, round = 0;
    At(root, "Below").GetComponent<Button>()->AddListener([&] { ++below; });
    At(root, "Round").GetComponent<Button>()->AddListener([&] { ++round; });
    Tap(640, 360);  // the middle of the disc
    EXPECT_EQ(round, 1);
    Tap(640 - 190, 360 - 190);  // a corner: clear
    EXPECT_EQ(below, 1);
    EXPECT_EQ(round, 1);
    // Without the threshold the whole rectangle takes the pointer.
    At(root, "Round").GetComponent<Image>()->alphaHitTestMinimumThreshold = 0;
    Tap(640 - 190, 360 - 190);
    EXPECT_EQ(round, 2);
}

TEST_F(UiFixture, BadSlicingAndGroupsAreRefusedWithTheField) {
    engine.resources().Register<Sprite>("Test/Plain", FrameSprite(0));
    const char* bad[] = {
        // sliced without a border
        R"({"name": "C", "canvas": {}, "children": [{"name": "A",
            "image": {"sprite": "Test/Plain", "type": "sliced"}}]})",
        R"({"name": "C", "canvas": {}, "children": [{"name": "A", "image": {"type": "tiled"}}]})",
        // a toggle of a group that is not there
        R"({"name": "C", "canvas": {}, "children": [{"name": "A", "image": {},
            "toggle": {"group": true}}]})",
    };
    const char* field[] = {"type", "type", "group"};
    for (int i = 0; i < 3; ++i) {
        try {
            Build(bad[i]);
            ADD_FAILURE() << "accepted: " << bad[i];
        } catch (const JsonError& e) {
            EXPECT_NE(std::string(e.what()).find("test.json"), std::string::npos) << e.what();
            EXPECT_NE(std::string(e.what()).find(field[i]), std::string::npos) << e.what();
        }
    }
}

}  // namespace
}  // namespace sl
