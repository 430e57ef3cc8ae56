/*
 * Feeds pointer input into built layouts and checks which control reacts, and how buttons,
 * sliders, scroll lists, toggles, click sounds, animators and automation ops behave as a result.
 * Input is queued on engine.input() and takes effect when a frame runs, so tests queue events, run
 * Frames, then read state or the callbacks' log. Positions are window pixels with y growing
 * upwards, and the canvas is centred at (640, 360), so a widget at pos (x, y) is found at (640 +
 * x, 360 + y). The automation test calls its ops directly and needs no frames.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "platform/audio/audio_source.h"
#include "platform/audio/clip_synth.h"
#include "platform/core/automation.h"
#include "platform/core/resources.h"
#include "platform/ui/alpha_group.h"
#include "platform/ui/animator.h"
#include "platform/ui/canvas.h"
#include "platform/ui/controls.h"
#include "platform/ui/graphic.h"
#include "platform/ui/rect_mask.h"
#include "platform/ui/scroll_list.h"
#include "ui_fixture.h"

namespace sl {
namespace {

// Canvas units equal window pixels here (1280×720 reference and window), centre (640, 360).
constexpr const char* kButtons = R"({
  "name": "Canvas", "canvas": {"referenceResolution": [1280, 720]},
  "children": [
    {"name": "Under", "size": [300, 100], "image": {}, "button": {}},
    {"name": "Over", "size": [100, 100], "pos": [100, 0], "image": {}, "button": {}},
    {"name": "Side", "size": [100, 100], "pos": [-400, 0], "image": {}, "button": {}},
    {"name": "LowerRight", "size": [100, 100], "pos": [400, 200], "image": {}, "button": {}},
    {"name": "Locked", "size": [200, 200], "pos": [400, 200], "group": {"interactable": false},
     "children": [{"name": "Inside", "size": [200, 200], "image": {}, "button": {}}]},
    {"name": "Clip", "size": [200, 100], "pos": [0, -250], "mask": {"insets": [100, 0, 0, 0]},
     "children": [{"name": "Wide", "size": [200, 100], "image": {}, "button": {}}]}
  ]})";

// Records the paths of clicked buttons in order. The listeners keep a pointer to this object, so
// it must stay in place and outlive any click on the watched buttons.
struct Clicks {
    std::vector<std::string> log;
    void Watch(GameObject& root, const std::string& path) {
        auto* b = FindWidgetObject(root, path).GetComponent<Button>();
        // The path is captured by value, since the argument may be a temporary that is gone by the
        // time of the click. The object must carry a Button.
        b->AddListener([this, path] { log.push_back(path); });
    }
};

TEST_F(UiFixture, ClicksGoToTheTopmostTargetAndGroupsAndMasksDecide) {
    GameObject& root = Build(kButtons);
    Clicks c;
    for (const char* p : {"Under", "Over", "Side", "Locked/Inside", "LowerRight", "Clip/Wide"})
        c.Watch(root, p);

    Tap(740, 360);  // both Under and Over are here; Over is drawn later, on top
    Tap(560, 360);  // only Under
    EXPECT_EQ(c.log, (std::vector<std::string>{"Over", "Under"}));

    c.log.clear();
    // Being locked and letting pointers through are separate settings: a group that isn't
    // interactable still catches the press and keeps it from the button below.
    Tap(1040, 560);  // the locked group lies over LowerRight: nothing reacts
    EXPECT_TRUE(c.log.empty());
    // The setting on the group covers its children too, so Inside stops catching presses although
    // its own image is unchanged.
    FindWidgetObject(root, "Locked").GetComponent<AlphaGroup>()->blocksRaycasts = false;
    Tap(1040, 560);  // a group that lets pointers through uncovers what lies below
    EXPECT_EQ(c.log, (std::vector<std::string>{"LowerRight"}));

    c.log.clear();
    Tap(590, 110);  // the left half of Wide is masked off
    EXPECT_TRUE(c.log.empty());
    Tap(690, 110);
    EXPECT_EQ(c.log, (std::vector<std::string>{"Clip/Wide"}));

    c.log.clear();
    FindWidgetObject(root, "Over").SetActive(false);
    Tap(740, 360);  // a hidden widget takes nothing; Under shows through
    // Under is switched off between the two taps, so the log holds only the first of them.
    FindWidgetObject(root, "Under").GetComponent<Button>()->interactable = false;
    Tap(740, 360);
    EXPECT_EQ(c.log, (std::vector<std::string>{"Under"}));
}

TEST_F(UiFixture, SeveralPointersAtOnceAndAReleaseElsewhereIsNoClick) {
    GameObject& root = Build(kButtons);
    Clicks c;
    c.Watch(root, "Side");
    c.Watch(root, "Under");
    auto* side = FindWidgetObject(root, "Side").GetComponent<Button>();
    auto* under = FindWidgetObject(root, "Under").GetComponent<Button>();
    // Both presses arrive in the same frame under different ids, and each button has to follow its
    // own pointer: lifting pointer 1 must leave Under pressed.
    engine.input().PointerDown(1, {240, 360});
    engine.input().PointerDown(2, {560, 360});
    Frames();
    EXPECT_TRUE(side->IsPressed());
    EXPECT_TRUE(under->IsPressed());
    EXPECT_EQ(side->targetGraphic->tint, side->pressedColor);
    engine.input().PointerUp(1, {240, 360});
    Frames();
    EXPECT_FALSE(side->IsPressed());
    EXPECT_TRUE(under->IsPressed());
    // The move and the release are handled in one frame. The release point decides, and since
    // (100, 600) lies outside Under, the press ends without a click.
    engine.input().PointerMove(2, {100, 600});
    engine.input().PointerUp(2, {100, 600});  // slid off before letting go
    Frames();
    EXPECT_EQ(c.log, (std::vector<std::string>{"Side"}));
    EXPECT_FALSE(under->IsPressed());

    // A mouse resting over a control lights it; moving on puts it back.
    engine.input().PointerMove(0, {240, 360});
    Frames();
    EXPECT_EQ(side->targetGraphic->tint, side->highlightedColor);
    engine.input().PointerMove(0, {560, 360});
    Frames();
    EXPECT_EQ(side->targetGraphic->tint, side->normalColor);
    EXPECT_TRUE(under->IsHovered());
}

TEST_F(UiFixture, SliderFollowsADragAndReportsTheRelease) {
    GameObject& root = Build(R"({
      "name": "Canvas", "canvas": {"referenceResolution": [1280, 720]},
      "children": [{"name": "Volume", "size": [400, 40], "image": {},
        "slider": {"value": 0.5, "fill": "Fill", "handle": "Handle"},
        "children": [{"name": "Fill", "stretch": true, "image": {"raycastTarget": false}},
                     {"name": "Handle", "size": [20, 40], "image": {}}]}]})");
    auto* slider = FindWidgetObject(root, "Volume").GetComponent<Slider>();
    std::vector<float> values;
    int ups = 0;
    slider->onValueChanged.push_back([&](float v) { values.push_back(v); });
    slider->onPointerUp.push_back([&] { ++ups; });

    // The value is the pointer's distance along the bar: (540 − 440) / 400 = 0.25. The slider
    // changes on the press itself, not on the release.
    engine.input().PointerDown(0, {540, 360});  // a quarter along the 440..840 bar
    Frames();
    EXPECT_NEAR(slider->value(), 0.25f, 1e-4f);
    // y = 300 is below the bar, which spans 340..380, but the pressed slider keeps the pointer and
    // looks only at x: 105 / 400 = 0.2625.
    engine.input().PointerMove(0, {545, 300});  // no threshold: a slider follows at once
    Frames();
    EXPECT_NEAR(slider->value(), 0.2625f, 1e-4f);
    // Positions beyond the bar are held at the end value.
    engine.input().PointerMove(0, {2000, 300});  // past the end
    Frames();
    EXPECT_FLOAT_EQ(slider->value(), 1);
    engine.input().PointerUp(0, {2000, 300});
    Frames();
    EXPECT_EQ(ups, 1);
    // One report for each new value: 0.25, 0.2625 and 1. The release came at the same point and
    // adds none.
    EXPECT_EQ(values.size(), 3u);
    auto* fill = FindWidgetObject(root, "Volume/Fill").GetComponent<RectTransform>();
    // The fill shows the value through its right anchor, so a full slider puts that anchor at 1.
    EXPECT_FLOAT_EQ(fill->anchorMax().x, 1);
    // The handle's own graphic is a target, and a press on it still moves the slider.
    engine.input().PointerDown(0, {840, 360});
    engine.input().PointerUp(0, {840, 360});
    Frames();
    EXPECT_EQ(ups, 2);
}

TEST_F(UiFixture, ScrollListCentresOnItemsAndSnapsAfterADrag) {
    // List covers x 340..940 and its items sit 200 units apart, so with the content at rest C is
    // centred on 340 + 500 = 840. Bringing it to the middle at 640 shifts the content 200 to the
    // left and leaves D at 840.
    GameObject& root = Build(R"({
      "name": "Canvas", "canvas": {"referenceResolution": [1280, 720]},
      "children": [{"name": "List", "size": [600, 200], "image": {}, "mask": {},
        "scroll": {"content": "Content", "centerSeconds": 0.2},
        "children": [{"name": "Content", "anchorMin": [0, 0.5], "anchorMax": [0, 0.5], "pivot": [0, 0.5],
          "size": [1000, 200], "children": [
            {"name": "A", "anchorMin": [0, 0.5], "anchorMax": [0, 0.5], "size": [200, 200], "pos": [100, 0], "image": {}, "button": {}},
            {"name": "B", "anchorMin": [0, 0.5], "anchorMax": [0, 0.5], "size": [200, 200], "pos": [300, 0], "image": {}, "button": {}},
            {"name": "C", "anchorMin": [0, 0.5], "anchorMax": [0, 0.5], "size": [200, 200], "pos": [500, 0], "image": {}, "button": {}},
            {"name": "D", "anchorMin": [0, 0.5], "anchorMax": [0, 0.5], "size": [200, 200], "pos": [700, 0], "image": {}, "button": {}}
          ]}]}]})");
    auto* list = FindWidgetObject(root, "List").GetComponent<ScrollList>();
    auto* c = FindWidgetObject(root, "List/Content/C").GetComponent<RectTransform>();
    // With false as the second argument the list moves at once; the position is checked with no
    // frame in between.
    ASSERT_TRUE(list->CenterOn(2, false));
    EXPECT_NEAR(c->CanvasBounds().center().x, 640, 1e-3f);
    EXPECT_EQ(list->CenteredIndex(), 2);
    // There are four items, so index 9 is refused with false.
    EXPECT_FALSE(list->CenterOn(9, false));

    int clicked = 0, centred = -1;
    FindWidgetObject(root, "List/Content/C").GetComponent<Button>()->AddListener([&] {
        ++clicked;
    });
    list->onCentered.push_back([&](int i) { centred = i; });
    // Drag left by 230 units from a press on C: the list scrolls, C is not clicked, and the
    // list settles on D.
    engine.input().PointerDown(0, {640, 360});
    engine.input().PointerMove(0, {630, 360});
    engine.input().PointerMove(0, {410, 360});
    engine.input().PointerUp(0, {410, 360});
    // The snap is spread over centerSeconds, so enough frames must pass before D's final place and
    // the callback are checked.
    Frames(20);
    EXPECT_EQ(clicked, 0);
    EXPECT_EQ(centred, 3);
    EXPECT_NEAR(FindWidgetObject(root, "List/Content/D")
                    .GetComponent<RectTransform>()
                    ->CanvasBounds()
                    .center()
                    .x,
                640, 1e-2f);
}

TEST_F(UiFixture, ToggleFlipsOnClickAndShowsItsCheckMark) {
    GameObject& root = Build(R"({
      "name": "Canvas", "canvas": {"referenceResolution": [1280, 720]},
      "children": [{"name": "Km", "size": [100, 100], "image": {},
        "toggle": {"isOn": true, "graphic": "Check"},
        "children": [{"name": "Check", "size": [50, 50], "image": {"raycastTarget": false}}]}]})");
    auto* toggle = FindWidgetObject(root, "Km").GetComponent<Toggle>();
    auto* check = FindWidgetObject(root, "Km/Check").GetComponent<Image>();
    std::vector<bool> changes;
    toggle->onValueChanged.push_back([&](bool on) { changes.push_back(on); });
    EXPECT_TRUE(toggle->isOn());
    EXPECT_TRUE(check->enabled());
    Tap(640, 360);
    EXPECT_FALSE(toggle->isOn());
    EXPECT_FALSE(check->enabled());
    // Switching back on this way leaves no entry in changes, so the next tap turns the toggle off
    // again and the log reads false, false, with no true between.
    toggle->SetIsOnWithoutNotify(true);  // restoring a stored setting says nothing
    Tap(640, 360);
    EXPECT_EQ(changes, (std::vector<bool>{false, false}));
}

// A pressed button or toggle clicks once on its canvas; a locked one stays silent, and so does
// a canvas without a click sound.
TEST_F(UiFixture, PressedControlsClickOnTheirCanvas) {
    // The synthesised clips go into the resources before the layout is built, so that the canvas
    // can find its "Click" clip by name.
    ClipSynth::RegisterAll(engine.resources());
    GameObject& root = Build(R"({
      "name": "Canvas", "canvas": {"referenceResolution": [1280, 720]},
      "children": [{"name": "Go", "size": [100, 100], "pos": [-200, 0], "image": {}, "button": {}},
        {"name": "Km", "size": [100, 100], "pos": [200, 0], "image": {}, "toggle": {}}]})");
    Canvas* canvas = root.GetComponent<Canvas>();
    ASSERT_NE(canvas, nullptr);
    // Go is centred on 640 − 200 = 440 and Km on 640 + 200 = 840.
    Tap(440, 360);
    Tap(840, 360);
    EXPECT_EQ(canvas->clicksPlayed(), 2);
    // The layout asks for no AudioSource, yet the root has one once the controls have clicked. A
    // blend of 0 makes the sound flat, with no position in the world.
    const AudioSource* out = root.GetComponent<AudioSource>();
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(out->spatialBlend, 0);
    // An assertion that stops the test, because back() on an empty list is undefined.
    ASSERT_FALSE(out->oneShots().empty());
    EXPECT_EQ(out->oneShots().back().clip->name(), "Click");

    FindWidgetObject(root, "Go").GetComponent<Button>()->interactable = false;
    Tap(440, 360);
    EXPECT_EQ(canvas->clicksPlayed(), 2);
    // With an empty sound name nothing is played or counted, although the toggle itself is still
    // usable.
    canvas->clickSound.clear();
    Tap(840, 360);
    EXPECT_EQ(canvas->clicksPlayed(), 2);
}

// Answers the animation's end event. It deactivates its own object, so the Animator on that object
// is switched off while it is still delivering the event and has to cope with that.
struct Closer : Component {
    int closed = 0;
    void Desable() {
        ++closed;
        gameObject().SetActive(false);
    }
    // The string must match the "call" in the layout letter for letter, odd spelling included, for
    // this is how the event finds the method.
    void DescribeActions(ActionList& a) const override { a.Add("Desable", &Closer::Desable); }
};

TEST_F(UiFixture, AnimatorPlaysOnActivationAndItsEndEventCallsTheOperation) {
    // Open is the default state and grows the scale over 0.5 s. Close fades the popup and moves
    // Icon, whose path is relative to the animator's object, and its event sits on the last key,
    // so the popup is hidden only after both tracks have finished.
    GameObject& root = Build(R"({
      "name": "Canvas", "canvas": {"referenceResolution": [1280, 720]},
      "children": [{"name": "Popup", "size": [200, 200], "group": {},
        "animator": {"default": "Open", "unscaledTime": true, "states": {
          "Open": {"tracks": [{"property": "scale", "keys": [[0, 0], [0.5, 1]]}]},
          "Close": {"tracks": [{"property": "alpha", "keys": [[0, 1], [0.25, 0]]},
                               {"path": "Icon", "property": "anchoredY", "keys": [[0, 0], [0.25, 50]]}],
                    "events": [{"time": 0.25, "call": "Desable"}]}}},
        "children": [{"name": "Icon", "size": [10, 10], "image": {}}]}]})");
    GameObject& popup = FindWidgetObject(root, "Popup");
    auto& closer = popup.AddComponent<Closer>();
    auto* anim = popup.GetComponent<Animator>();
    engine.time().timeScale = 0;  // paused: the popup still animates on real time
    // 15 frames of 1/60 s make 0.25 s, half of the opening. Unscaled time is what lets it advance
    // at all here.
    Frames(15, 1.0f / 60);
    EXPECT_NEAR(popup.transform().LocalScale().x, 0.5f, 0.02f);
    Frames(30);
    EXPECT_FLOAT_EQ(popup.transform().LocalScale().x, 1);
    EXPECT_FALSE(anim->IsPlaying());

    anim->Play("Close");
    // 6 · 0.025 = 0.15 s of 0.25 s is 60% of the way: alpha is 1 − 0.6 = 0.4 and Icon has risen
    // 0.6 · 50 = 30. The event isn't due yet.
    Frames(6, 0.025f);
    EXPECT_NEAR(popup.GetComponent<AlphaGroup>()->alpha, 0.4f, 1e-3f);
    EXPECT_NEAR(
        FindWidgetObject(root, "Popup/Icon").GetComponent<RectTransform>()->anchoredPosition().y,
        30, 1e-2f);
    EXPECT_EQ(closer.closed, 0);
    // Four more steps reach 0.25 s, the time of the event, which must fire exactly once.
    Frames(4, 0.025f);
    EXPECT_EQ(closer.closed, 1);
    EXPECT_FALSE(popup.activeSelf());

    popup.SetActive(true);  // activation replays the opening
    EXPECT_EQ(anim->currentState(), "Open");
    // The first key is applied during activation itself. If it waited for the next frame, the
    // popup could show for a moment at the full size left by the last opening.
    EXPECT_FLOAT_EQ(popup.transform().LocalScale().x, 0);
    // An unknown state is reported by the return value, not by an exception.
    EXPECT_FALSE(anim->Play("Nope"));
}

TEST_F(UiFixture, ScenarioOpsClickPressAndReadTextsByPath) {
    // Hidden, Off and Cover each stand for a reason to refuse a click: inactive, not interactable,
    // and covered by something else. Cover starts inactive so that the first clicks can get
    // through to Go.
    GameObject& root = Build(R"({
      "name": "Canvas", "canvas": {"referenceResolution": [1280, 720]},
      "children": [
        {"name": "Go", "size": [200, 100], "image": {}, "button": {},
         "children": [{"name": "Label", "stretch": true, "text": {"text": "DRIVE"}}]},
        {"name": "Gas", "size": [100, 100], "pos": [400, 0], "image": {}, "trigger": {"down": "Pedal.Down", "up": "Pedal.Up"}},
        {"name": "Hidden", "active": false, "size": [100, 100], "pos": [-400, 0], "image": {}, "button": {}},
        {"name": "Off", "size": [100, 100], "pos": [-400, 200], "image": {}, "button": {"interactable": false}},
        {"name": "Cover", "size": [300, 300], "pos": [0, 0], "image": {"color": [0, 0, 0, 0.5]}, "active": false}
      ]})");
    int clicks = 0;
    FindWidgetObject(root, "Go").GetComponent<Button>()->AddListener([&] { ++clicks; });
    struct Pedal : Component {
        bool held = false;
        void Down() { held = true; }
        void Up() { held = false; }
        void DescribeActions(ActionList& a) const override {
            a.Add("Down", &Pedal::Down).Add("Up", &Pedal::Up);
        }
    };
    // Added to the root, above Gas, whose trigger names "Pedal.Down" and "Pedal.Up"; the calls
    // travel up from the widget to reach it.
    auto& pedal = root.AddComponent<Pedal>();

    // Looks the op up by name and calls it on the spot, so its result and side effects can be
    // checked straight away.
    auto run = [&](const nlohmann::json& line) {
        const Automation::OpFn* op = Automation::FindOp(line["op"].get<std::string>());
        EXPECT_NE(op, nullptr);
        return (*op)(engine, line);
    };
    EXPECT_EQ(run({{"op", "click"}, {"path", "Canvas/Go"}}).kind, AutomationResult::Ok);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(run({{"op", "click"}, {"path", "Canvas/Go/Label"}}).kind,
              AutomationResult::Ok);  // bubbles up
    EXPECT_EQ(clicks, 2);

    struct Case {
        nlohmann::json line;
        AutomationResult::Kind kind;
        const char* says;
    };
    // Malformed means the line itself lacks a field, and the message names that field; Failed
    // means the line was understood but the scene didn't allow it or didn't match. The messages
    // are checked as well as the kinds, since they are what tells a script's author which widget
    // is at fault and why.
    const Case cases[] = {
        {{{"op", "click"}, {"path", "Canvas/Hidden"}},
         AutomationResult::Failed,
         "Canvas/Hidden is inactive"},
        {{{"op", "click"}, {"path", "Canvas/Off"}},
         AutomationResult::Failed,
         "Canvas/Off is not interactable"},
        {{{"op", "click"}, {"path", "Canvas/Nope"}},
         AutomationResult::Failed,
         "no object at \"Canvas/Nope\""},
        {{{"op", "click"}}, AutomationResult::Malformed, "path"},
        {{{"op", "press"}, {"path", "Canvas/Gas"}}, AutomationResult::Malformed, "down"},
        {{{"op", "expect_text"}, {"path", "Canvas/Go/Label"}, {"equals", "PARK"}},
         AutomationResult::Failed,
         "expected \"PARK\", found \"DRIVE\""},
        {{{"op", "expect_text"}, {"path", "Canvas/Go"}, {"equals", "DRIVE"}},
         AutomationResult::Failed,
         "has no text"},
    };
    for (const Case& c : cases) {
        AutomationResult r = run(c.line);
        EXPECT_EQ(r.kind, c.kind) << c.line.dump();
        EXPECT_NE(r.message.find(c.says), std::string::npos) << r.message;
    }
    // Cover has no button and is half transparent, yet its image still catches pointers. The op
    // must therefore refuse, as a real tap would not reach Go, and the click count stays at 2.
    FindWidgetObject(root, "Cover").SetActive(true);
    AutomationResult covered = run({{"op", "click"}, {"path", "Canvas/Go"}});
    EXPECT_NE(covered.message.find("covered by Canvas/Cover"), std::string::npos)
        << covered.message;
    EXPECT_EQ(clicks, 2);
    FindWidgetObject(root, "Cover").SetActive(false);

    EXPECT_EQ(run({{"op", "expect_text"}, {"path", "Canvas/Go/Label"}, {"equals", "DRIVE"}}).kind,
              AutomationResult::Ok);
    EXPECT_EQ(run({{"op", "press"}, {"path", "Canvas/Gas"}, {"down", true}}).kind,
              AutomationResult::Ok);
    EXPECT_TRUE(pedal.held);
    // Pressing a trigger that is already held fails, so a script that forgets the release is told
    // about it instead of pressing twice.
    EXPECT_EQ(run({{"op", "press"}, {"path", "Canvas/Gas"}, {"down", true}}).kind,
              AutomationResult::Failed);
    EXPECT_EQ(run({{"op", "press"}, {"path", "Canvas/Gas"}, {"down", false}}).kind,
              AutomationResult::Ok);
    EXPECT_FALSE(pedal.held);

    // The dump lists text widgets only. Label is the single one here, given with its full path
    // from the canvas, its text and whether it can be seen.
    nlohmann::json dump = Automation::DumpSections(engine)["ui"]["texts"];
    ASSERT_EQ(dump.size(), 1u);
    EXPECT_EQ(dump[0]["path"], "Canvas/Go/Label");
    EXPECT_EQ(dump[0]["text"], "DRIVE");
    EXPECT_EQ(dump[0]["visible"], true);
}

}  // namespace
}  // namespace sl
