#pragma once
// The garage's pure rules: upgrade prices, the rim-size table, the checkout's keys per item,
// colour conversions, the sliders' mappings and the carousels' snapping. No engine state here,
// so each rule can be checked on its own.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/math_types.h"

namespace sl {

// Price of the next level of an upgrade: unit × (level + 1) × car level, in integers. A result
// past the int32 range (absurd content) is held at the range's top rather than wrapping round
// into a negative price that would pay the player.
int32_t UpgradePrice(int32_t unit, int32_t level, int32_t carLevel);

// Rim-size level 0..6 ↔ tire size "070".."010"; "040" for a level outside the table and level 3
// for an id outside it.
std::string GetTireSizeID(int rimSizeLevel);
int GetRimSizeLevel(std::string_view tireSizeID);
// The rim-size slider snaps to seven stops: the level a slider value 0..1 stands for.
int SnapRimSizeLevel(float sliderValue);

// Hue, saturation, brightness (all 0..1) and alpha ↔ RGBA.
struct Hsb {
    float h = 0, s = 0, b = 0, a = 1;
};
Color HsbToRgb(const Hsb& c);
Hsb RgbToHsb(const Color& c);

// The softness slider spans softness 0.75..1; the tint slider shows alpha × 1.1 (at most 1).
// Positions are always clamped to 0..1.
float SoftnessToSlider(float softness);
float SliderToSoftness(float position);
float TintToSlider(float alpha);
float SliderToTint(float position);
// The stance sliders: height 0.02..0.22 of suspension travel, camber 0..multiplier.
float HeightFromSlider(float position);
float SliderFromHeight(float height);
float CamberFromSlider(float position, float camberMultiplier);
float SliderFromCamber(float camber, float camberMultiplier);

// What the checkout stores for a pending item, by the item's name: the per-car key suffixes it
// writes, in order, and whether the item plays the paint sound. Empty for a name the checkout
// does not know.
struct CheckoutKeys {
    std::vector<std::string> colorKeys;     // set to the item's colour
    std::vector<std::string> softnessKeys;  // set to the setter's softness
    std::vector<std::string> metallicKeys;  // set to the setter's metallic
    bool known = false;
    bool paintSound = true;
};
CheckoutKeys CheckoutKeysFor(std::string_view itemName);
// The item's cash price at a car level (rims and parts carry their own price and return -1).
// `metalMultiplier` is the chosen metal preset's price multiplier.
int32_t CustomizationPrice(std::string_view itemName, int32_t carLevel, int32_t metalMultiplier);

// The mode row released `offset` units right of its rest position: the card it snaps to
// (0 at +420, 1 at 0, 2 at −420).
int SnapModeCard(float offset);
float ModeCardX(int card);
// A page tween's length: distance / 150 × 0.1 s after a swipe or a button, distance / 300 × 0.1
// s (at most 0.5 s) after a direct choice.
float PageTweenSeconds(float distance, bool directChoice);

// A stepping position kept inside a list of `count` entries (0 for an empty list).
int ClampIndex(int index, int count);

}  // namespace sl
