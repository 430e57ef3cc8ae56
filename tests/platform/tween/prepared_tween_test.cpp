/*
 * Builds a UI layout whose JSON declares tweens, then replays one from code and checks that it
 * calls a named action when it ends. The layout is built first, the Panel component that answers
 * the action is added afterwards, and engine frames move the tweens on. With the time scale at
 * zero, the same frames show that the real-time fade runs while the scaled move stands still.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "platform/core/engine.h"
#include "platform/json/json.h"
#include "platform/tween/prepared_tween.h"
#include "platform/tween/tween_engine.h"
#include "platform/ui/alpha_group.h"
#include "platform/ui/layout.h"
#include "platform/ui/rect_transform.h"

namespace sl {
namespace {

struct Panel : Component {
    int shown = 0;
    void Shown() { ++shown; }
    void DescribeActions(ActionList& a) const override { a.Add("Shown", &Panel::Shown); }
};

TEST(PreparedTween, ReplaysFromItsStartAndReportsTheEnd) {
    Engine engine;
    engine.AddSystem<TweenEngine>();
    GameObject& root = BuildUiLayout(engine, JsonReader(ParseJson(R"({
      "name": "Canvas", "canvas": {},
      "children": [{"name": "Bank", "group": {"alpha": 1},
        "tweens": [{"property": "alpha", "from": 0, "to": 1, "duration": 0.5, "ease": "linear",
                    "realTime": true, "onFinished": "Panel.Shown"},
                   {"property": "anchoredPosition", "from": [0, -300], "to": [0, 0], "duration": 1,
                    "ease": "inOutCubic", "playOnEnable": true}]}]})",
                                                                  "bank.json"),
                                                        "bank.json"));
    GameObject& bank = FindWidgetObject(root, "Bank");
    // Panel joins the root after the layout is built, so "Panel.Shown" can't be tied to a
    // component at load, and the call made from Bank has to reach its parent.
    auto& panel = root.AddComponent<Panel>();
    auto* group = bank.GetComponent<AlphaGroup>();
    auto* rect = bank.GetComponent<RectTransform>();
    EXPECT_EQ(rect->anchoredPosition(), Vec2(0, -300));  // played when it woke

    PreparedTween* fade = FindPreparedTween(bank, TweenProperty::Alpha);
    ASSERT_NE(fade, nullptr);
    engine.time().timeScale = 0;  // real time: plays while paused
    fade->PlayFromStart();
    EXPECT_FLOAT_EQ(group->alpha, 0);
    // 0.3 s of a 0.5 s linear fade gives 0.6.
    for (int i = 0; i < 3; ++i) engine.Frame(0.1f);
    EXPECT_NEAR(group->alpha, 0.6f, 1e-4f);
    fade->PlayFromStart();  // the menu shows the panel again before the fade ended
    EXPECT_FLOAT_EQ(group->alpha, 0);
    // 0.6 s overruns the fade, yet alpha stops at 1. The first play was cut short and reports
    // nothing, so the count is one.
    for (int i = 0; i < 6; ++i) engine.Frame(0.1f);
    EXPECT_FLOAT_EQ(group->alpha, 1);
    EXPECT_EQ(panel.shown, 1);
    EXPECT_EQ(rect->anchoredPosition(), Vec2(0, -300));  // scaled time stood still

    EXPECT_THROW(BuildUiLayout(engine, JsonReader(ParseJson(R"({"name": "C", "canvas": {},
        "children": [{"name": "A", "tweens": [{"property": "alpha", "from": 0, "to": 1, "ease": "wobbly"}]}]})",
                                                            "bad.json"),
                                                  "bad.json")),
                 JsonError);
}

}  // namespace
}  // namespace sl
