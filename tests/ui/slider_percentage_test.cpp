/*
 * Moves the sliders of the pause panel's setting page with simulated pointer input and checks that
 * fill, percentage label, thumb and stored preference agree. Attaching gives a layout group a
 * slider type and an owner: the drive host for settings, or a recording colour setter for paint.
 * Pointer events are followed by a run of frames before anything is read. Setting the fill
 * directly needs a call to UpdateLabel, which refreshes the label and thumb and also passes the
 * value on.
 */
#include <gtest/gtest.h>

#include "platform/core/game_object.h"
#include "platform/store/preference_store.h"
#include "platform/ui/graphic.h"
#include "platform/ui/rect_transform.h"
#include "ui/slider_percentage.h"
#include "ui/uikit_hosts.h"
#include "uikit_fixture.h"

namespace sl {
namespace {

// Records what the paint sliders hand to the garage's colour setter.
class FakeColorSetter : public Component, public ColorTuningTarget {
  public:
    // Starts at -1, which no slider position checked here produces, so a setter that was never
    // called cannot pass by chance.
    float softness = -1, transparency = -1;
    int applied = 0;
    void SetSoftness(float s) override { softness = s; }
    void SetTransparency(float t) override { transparency = t; }
    void ApplyColor() override { ++applied; }
};

struct SliderTest : UiKitFixture {
    GameObject* page = nullptr;
    UiKitDriveHost* host = nullptr;

    SliderTest() {
        GameObject& panel = Layout("pause_panel", &Canvas());
        panel.SetActive(true);
        page = &At(panel, "Bg/ImageBg/SettingPage");
        // The page lies inside the panel, and an active object under an inactive parent still
        // counts as inactive, so both are switched on.
        page->SetActive(true);
        host = &Canvas().AddComponent<UiKitDriveHost>();
        // Gives the bars their rectangles, from which OnBar works out where to press.
        UiSystem::LayoutAll(engine);
    }
    SliderPercentage& Attach(const char* group, typeOfSlider type, Component* owner) {
        return AttachSliderPercentage(At(*page, group), type, owner);
    }
    // Window pixel of a point of the bar: u = 0 at its left end, 1 at its right end.
    Vec2 OnBar(SliderPercentage& s, float u) {
        // Values of u outside 0 to 1 are allowed and give points beyond the ends of the bar, which
        // the drag test uses.
        UiRect r = s.gameObject().GetComponent<RectTransform>()->CanvasBounds();
        return {r.x + r.width * u, r.center().y};
    }
    std::string Label(SliderPercentage& s) { return s.label->text; }
    float ThumbX(SliderPercentage& s) { return s.thumb->transform().LocalPosition().x; }
};

TEST_F(SliderTest, PressAndDragSetFillLabelAndStoredSettingAtBothEnds) {
    struct Case {
        const char* group;
        typeOfSlider type;
        const char* key;
        // The ranges differ by setting: volumes store the fill itself, the three sensitivities are
        // centred on zero, and the view distance runs from 0.87 to 1.37.
        float atZero, atOne;  // stored values for fills 0 and 1
    };
    const Case cases[] = {
        {"SoundFx", typeOfSlider::soundFx, "SoundFxVolume", 0, 1},
        {"Music", typeOfSlider::music, "AudioVolume", 0, 1},
        {"ViewDistance", typeOfSlider::viewDistance, "CarViewDistanceMultiplier", 0.87f, 1.37f},
        {"Arrow", typeOfSlider::arrow, "ArrowSensitivity", -0.5f, 0.5f},
        {"SteeringWheel", typeOfSlider::steeringWheel, "SteeringWheelSensitivity", -0.5f, 0.5f},
        {"Tilt", typeOfSlider::Tilt, "TiltSensitivity", -0.5f, 0.5f},
    };
    SliderPercentage* sliders[6];
    for (int i = 0; i < 6; ++i) sliders[i] = &Attach(cases[i].group, cases[i].type, host);
    // The indices follow the order of the table above. Reordering the cases without these lines
    // would tie a host field to the wrong slider.
    host->soundFxSlider = sliders[0];
    host->audioVolumeSlider = sliders[1];
    host->cameraViewDistanceSlider = sliders[2];
    host->arrowSensitivitySlider = sliders[3];
    host->steeringWheelSensitivitySlider = sliders[4];
    host->tiltSensitivitySlider = sliders[5];

    for (int i = 0; i < 6; ++i) {
        const Case& c = cases[i];
        SliderPercentage& s = *sliders[i];
        SCOPED_TRACE(c.group);
        // A press sets the value where it lands and puts the thumb under the pointer.
        engine.input().PointerDown(1, OnBar(s, 0.3f));
        Frames();
        EXPECT_TRUE(s.isDragging);
        EXPECT_NEAR(s.value(), 0.3f, 1e-3f);
        EXPECT_EQ(Label(s), "30%");
        // The thumb travels 500 units centred on zero, so a fill of 0.3 puts it at -250 + 0.3 x
        // 500 = -100.
        EXPECT_NEAR(ThumbX(s), -250 + 150, 1e-2f);
        // Dragged left of the start: 0 %, the thumb stopping at the start.
        engine.input().PointerMove(1, OnBar(s, -0.2f));
        Frames();
        EXPECT_FLOAT_EQ(s.value(), 0);
        EXPECT_EQ(Label(s), "0%");
        EXPECT_NEAR(engine.prefs().getFloat(c.key), c.atZero, 1e-5f);
        EXPECT_NEAR(ThumbX(s), -250, 1e-2f);
        // Dragged right of the end: 100 %, the thumb stopping at the end.
        engine.input().PointerMove(1, OnBar(s, 1.3f));
        Frames();
        EXPECT_FLOAT_EQ(s.value(), 1);
        EXPECT_EQ(Label(s), "100%");
        EXPECT_NEAR(engine.prefs().getFloat(c.key), c.atOne, 1e-5f);
        EXPECT_NEAR(ThumbX(s), 250, 1e-2f);
        // Released beyond the end of the bar, where the drag must still end. Otherwise the slider
        // would remain in its dragging state.
        engine.input().PointerUp(1, OnBar(s, 1.3f));
        Frames();
        EXPECT_FALSE(s.isDragging);
    }
}

TEST_F(SliderTest, UpdateLabelShowsAStoredFillAndPlacesTheThumb) {
    SliderPercentage& s = Attach("SoundFx", typeOfSlider::soundFx, host);
    host->soundFxSlider = &s;
    // Sets the fill without any pointer, as when a saved value is shown. 0.255 reads as 26%
    // because 25.5 is rounded, while the thumb and the preference keep the exact value: -250 +
    // 127.5 = -122.5.
    s.slider->SetFillAmount(0.255f);
    s.UpdateLabel();
    EXPECT_EQ(Label(s), "26%");  // no decimals
    EXPECT_NEAR(ThumbX(s), -250 + 500 * 0.255f, 1e-2f);
    EXPECT_NEAR(engine.prefs().getFloat("SoundFxVolume"), 0.255f, 1e-6f);
}

TEST_F(SliderTest, TuningSliderMovesAndShowsButChangesNothing) {
    // Uses the Music group with the Tuning type: the type, not the group, decides where a value
    // goes, so no volume may be stored.
    SliderPercentage& s = Attach("Music", typeOfSlider::Tuning, host);
    engine.input().PointerDown(1, OnBar(s, 0.75f));
    Frames();
    EXPECT_NEAR(s.value(), 0.75f, 1e-3f);
    EXPECT_EQ(Label(s), "75%");
    // The whole store is checked, so a write under any key would fail.
    EXPECT_TRUE(engine.prefs().Entries().empty());
}

TEST_F(SliderTest, PaintSlidersPreviewTheColourAndAskForAPurchase) {
    auto& setter = Canvas().AddComponent<FakeColorSetter>();
    GameObject& install = engine.CreateObject("Install");
    GameObject& installed = engine.CreateObject("Installed");
    GameObject& cost = engine.CreateObject("Cost");
    // Hidden beforehand, so the checks after the press prove that moving the slider brought up the
    // install button and the cost.
    install.SetActive(false);
    cost.SetActive(false);

    // Paint sliders borrow the sound groups' bars; their owner is the colour setter and not the
    // drive host.
    SliderPercentage& softness = Attach("SoundFx", typeOfSlider::Softness, &setter);
    SliderPercentage& tint = Attach("Music", typeOfSlider::Tint, &setter);
    for (SliderPercentage* s : {&softness, &tint}) {
        s->installButton = &install;
        s->installedSprite = &installed;
        s->customizationCostParent = &cost;
    }
    engine.input().PointerDown(1, OnBar(softness, 1));
    Frames();
    EXPECT_NEAR(setter.softness, 1, 1e-5f);
    EXPECT_TRUE(install.activeSelf());
    EXPECT_TRUE(cost.activeSelf());
    EXPECT_FALSE(installed.activeSelf());
    // Ends the drag before the direct changes below. The release itself applies no colour, as the
    // final count shows.
    engine.input().PointerUp(1, OnBar(softness, 1));
    Frames();

    tint.slider->SetFillAmount(0);
    tint.UpdateLabel();
    EXPECT_NEAR(setter.transparency, 0, 1e-6f);
    softness.slider->SetFillAmount(0);
    softness.UpdateLabel();
    // Softness does not reach zero: an empty slider gives 0.75 and a full one gives 1.
    EXPECT_NEAR(setter.softness, 0.75f, 1e-6f);
    tint.slider->SetFillAmount(1);
    tint.UpdateLabel();
    // A full tint slider stops short of 1, at 1 / 1.1, about 0.909.
    EXPECT_NEAR(setter.transparency, 1 / 1.1f, 1e-6f);
    EXPECT_EQ(setter.applied, 5);  // the press, the drag update of its frame, three refreshes
}

}  // namespace
}  // namespace sl
