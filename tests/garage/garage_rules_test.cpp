// The garage's pure rules: prices, the rim-size table, the checkout's keys, colours, sliders and
// the carousels' snapping.
#include <gtest/gtest.h>

#include <cmath>

#include "garage/garage_rules.h"

namespace sl {
namespace {

// The second argument is the level already reached, and the price is for the one after it: from
// level 19 on a level 3 car, 400 × 20 × 3 = 24000.
TEST(UpgradePrices, UnitTimesNextLevelTimesCarLevel) {
    EXPECT_EQ(UpgradePrice(400, 0, 3), 1200);
    EXPECT_EQ(UpgradePrice(400, 19, 3), 24000);
    // Levels 1 to 20 add up to 210, so the full set costs 400 × 3 × 210 = 252000.
    int64_t all = 0;
    for (int level = 0; level < 20; ++level) all += UpgradePrice(400, level, 3);
    EXPECT_EQ(all, 252000);
    // A car never upgraded starts nitro at level 1: its first level costs unit × 2 × car level.
    EXPECT_EQ(UpgradePrice(500, 1, 4), 4000);
    // Two cars of different levels price the same level differently.
    EXPECT_NE(UpgradePrice(300, 5, 1), UpgradePrice(300, 5, 2));
    // Absurd content is held at the top of the range, never wrapped into a negative price.
    EXPECT_EQ(UpgradePrice(2000000000, 20, 10), 2147483647);
}

TEST(RimSizes, LevelsAndIdsMapBothWaysWithTheirDefaults) {
    const char* ids[7] = {"070", "060", "050", "040", "030", "020", "010"};
    // The ids fall as the level rises: level 0 is "070" and level 6 is "010". Both directions must
    // agree, or a stored id would come back as another level.
    for (int level = 0; level < 7; ++level) {
        EXPECT_EQ(GetTireSizeID(level), ids[level]);
        EXPECT_EQ(GetRimSizeLevel(ids[level]), level);
    }
    // A level outside 0..6 gets the id of level 3, and an unknown or empty id gives level 3, so
    // both defaults name the same size.
    EXPECT_EQ(GetTireSizeID(9), "040");
    EXPECT_EQ(GetTireSizeID(-1), "040");
    EXPECT_EQ(GetRimSizeLevel("045"), 3);
    EXPECT_EQ(GetRimSizeLevel(""), 3);
    // The slider snaps to seven stops, a tie going to the even stop.
    EXPECT_EQ(SnapRimSizeLevel(0.58f), 3);
    // 0.75 × 6 = 4.5 is the tie and goes to 4, whereas 0.58 × 6 = 3.48 simply rounds to 3.
    EXPECT_EQ(SnapRimSizeLevel(0.75f), 4);
    EXPECT_EQ(SnapRimSizeLevel(1.0f), 6);
    EXPECT_EQ(SnapRimSizeLevel(-3.0f), 0);
    // NaN fails every ordered comparison, so a plain range clamp may let it through; it has to end
    // on a real stop.
    EXPECT_EQ(SnapRimSizeLevel(NAN), 0);
}

// Black and white have no hue of their own, yet must survive the trip. Alpha takes no part in the
// conversion and is compared exactly, the channels within a tolerance.
TEST(Colours, HsbRoundTripsAndTheWheelsEnds) {
    const Color samples[] = {{0.85f, 0.1f, 0.1f, 1},
                             {0.1f, 0.85f, 0.85f, 0.5f},
                             {0, 0, 0, 1},
                             {1, 1, 1, 1},
                             {0.3f, 0.6f, 0.2f, 0.25f}};
    for (const Color& c : samples) {
        const Color back = HsbToRgb(RgbToHsb(c));
        EXPECT_NEAR(back.r, c.r, 1e-5f);
        EXPECT_NEAR(back.g, c.g, 1e-5f);
        EXPECT_NEAR(back.b, c.b, 1e-5f);
        EXPECT_EQ(back.a, c.a);
    }
    // Both ends of the hue bar are red.
    EXPECT_NEAR(HsbToRgb({0, 1, 1, 1}).r, 1, 1e-6f);
    // Hue 1 has to wrap round to hue 0 instead of falling outside the colour sectors.
    EXPECT_NEAR(HsbToRgb({1, 1, 1, 1}).r, 1, 1e-6f);
    EXPECT_NEAR(HsbToRgb({1, 1, 1, 1}).g, 0, 1e-6f);
}

TEST(Sliders, ValueAndPositionLiveTogether) {
    EXPECT_NEAR(SoftnessToSlider(0.97f), 0.88f, 1e-5f);
    EXPECT_NEAR(SliderToSoftness(0.88f), 0.97f, 1e-5f);
    EXPECT_EQ(SoftnessToSlider(0.5f), 0.0f);  // clamped
    // Both tint samples land 0.05 above the tint itself: 0.5 gives 0.55, and 0.95 reaches the
    // slider's end at 1.
    EXPECT_NEAR(TintToSlider(0.5f), 0.55f, 1e-5f);
    EXPECT_EQ(TintToSlider(0.95f), 1.0f);
    EXPECT_NEAR(SliderToTint(0.55f), 0.5f, 1e-5f);
    // Ride height 0.02..0.22, camber 0..the multiplier.
    EXPECT_NEAR(HeightFromSlider(0.5f), 0.12f, 1e-6f);
    EXPECT_NEAR(HeightFromSlider(0), 0.02f, 1e-6f);
    EXPECT_NEAR(HeightFromSlider(1), 0.22f, 1e-6f);
    // A position past the end counts as 1, so the height stays at 0.22.
    EXPECT_NEAR(HeightFromSlider(7), 0.22f, 1e-6f);
    EXPECT_NEAR(SliderFromHeight(0.12f), 0.5f, 1e-5f);
    EXPECT_NEAR(CamberFromSlider(0.5f, 10), 5, 1e-6f);
    EXPECT_EQ(SliderFromCamber(-1.5f, 10), 0.0f);
    // With a multiplier of 0 there is no range to divide by, and the slider rests at 0.
    EXPECT_EQ(SliderFromCamber(3, 0), 0.0f);
}

TEST(Checkout, KeysPerItem) {
    const auto full = CheckoutKeysFor("FULL BODY PAINT");
    // The total runs over all three key lists, so moving a key from one list to another would not
    // show here.
    EXPECT_EQ(full.colorKeys.size() + full.softnessKeys.size() + full.metallicKeys.size(), 12u);
    const auto hood = CheckoutKeysFor("HOOD METAL");
    // Stops the test here if the list is empty, before element 0 is read.
    ASSERT_EQ(hood.colorKeys.size(), 1u);
    EXPECT_EQ(hood.colorKeys[0], "CurrentHoodColor");
    EXPECT_EQ(hood.softnessKeys[0], "CurrentHoodSoftness");
    EXPECT_EQ(hood.metallicKeys[0], "CurrentHoodMetallic");
    EXPECT_EQ(CheckoutKeysFor("RIMS PAINT").colorKeys[0], "CurrentRimColor");
    const auto tint = CheckoutKeysFor("WINDOW TINT");
    EXPECT_EQ(tint.colorKeys.size() + tint.softnessKeys.size() + tint.metallicKeys.size(), 1u);
    EXPECT_FALSE(CheckoutKeysFor("LEDS").paintSound);
    EXPECT_EQ(CheckoutKeysFor("COLORFUL VINYLS").colorKeys[0], "CurrentVinylColor");
    // An item the checkout does not recognise is reported through this flag, not by an exception.
    EXPECT_FALSE(CheckoutKeysFor("GOLD PLATING").known);
}

TEST(Checkout, PricesOnACarOfLevelTwo) {
    struct Case {
        const char* item;
        int32_t price;
    };
    const Case cases[] = {{"FULL BODY PAINT", 2000},
                          {"HOOD PAINT", 200},
                          {"CALIPER PAINT", 100},
                          {"WINDOW TINT", 400},
                          {"LEDS", 4000},
                          {"PLAIN VINYLS", 4000},
                          {"COLORFUL VINYLS", 5000},
                          {"CAMOUFLAGE VINYLS", 5000},
                          {"TUNING STANCE", 8000},
                          {"RIMS PAINT", 2000}};
    for (const Case& c : cases) EXPECT_EQ(CustomizationPrice(c.item, 2, 1), c.price) << c.item;
    // The metal prices fit a base times the car level times the last argument: 100 × 2 × 3 = 600,
    // and 30 × 3 × 2 = 180 below.
    EXPECT_EQ(CustomizationPrice("FULL BODY METAL", 2, 3), 600);
    EXPECT_EQ(CustomizationPrice("RIMS METAL", 3, 2), 180);
    // Rims carry their own price, whatever the car's level.
    EXPECT_EQ(CustomizationPrice("RIMS", 7, 1), -1);
}

TEST(Carousels, SnappingAndPageTweens) {
    EXPECT_EQ(SnapModeCard(150), 1);
    // Card 0 rests at 420 and card 2 at -420, so 250 is already past the halfway point of 210 and
    // goes to card 0.
    EXPECT_EQ(SnapModeCard(250), 0);
    EXPECT_EQ(SnapModeCard(-250), 2);
    // Exactly halfway still belongs to the middle card.
    EXPECT_EQ(SnapModeCard(210), 1);
    EXPECT_EQ(ModeCardX(0), 420);
    EXPECT_EQ(ModeCardX(2), -420);
    // Only the size of the distance counts, and the flag halves the time: 600 takes 0.4 s or 0.2
    // s. In proportion 3000 would take 1 s with the flag, but the time is capped at 0.5 s.
    EXPECT_NEAR(PageTweenSeconds(600, false), 0.4f, 1e-6f);
    EXPECT_NEAR(PageTweenSeconds(-600, true), 0.2f, 1e-6f);
    EXPECT_NEAR(PageTweenSeconds(3000, true), 0.5f, 1e-6f);
    // The second argument is a count, so the last valid index of 2 items is 1. A count of 0 also
    // gives 0, which is no valid index into an empty list.
    EXPECT_EQ(ClampIndex(2, 2), 1);
    EXPECT_EQ(ClampIndex(-4, 5), 0);
    EXPECT_EQ(ClampIndex(3, 0), 0);
}

}  // namespace
}  // namespace sl
