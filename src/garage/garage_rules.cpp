/*
 * Turns one garage value into another and keeps nothing between calls. The slider mappings come in
 * pairs, one to show a stored value and one to read the slider, so changing one half means
 * changing the other. The checkout keys and the prices match the same item names in two separate
 * chains, which have to stay in step. Out-of-range input is clamped or given a fallback value, not
 * reported.
 */
#include "garage/garage_rules.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

#include "platform/core/format.h"

namespace sl {

// Level 0 already costs unit × carLevel; unit 500 at level 2 on a level 3 car gives 500 × 3 × 3 =
// 4500. A negative product comes out as 0.
int32_t UpgradePrice(int32_t unit, int32_t level, int32_t carLevel) {
    const int64_t p = int64_t(unit) * (int64_t(level) + 1) * int64_t(carLevel);
    return int32_t(std::clamp<int64_t>(p, 0, std::numeric_limits<int32_t>::max()));
}

namespace {
// The position here is the rim-size level itself, so the order matters, and a longer or shorter
// table also needs the 6 in SnapRimSizeLevel changed.
constexpr std::array<const char*, 7> kTireSizes = {"070", "060", "050", "040", "030", "020", "010"};
}

std::string GetTireSizeID(int rimSizeLevel) {
    if (rimSizeLevel < 0 || rimSizeLevel >= int(kTireSizes.size())) return "040";
    return kTireSizes[size_t(rimSizeLevel)];
}

int GetRimSizeLevel(std::string_view tireSizeID) {
    for (size_t i = 0; i < kTireSizes.size(); ++i)
        if (tireSizeID == kTireSizes[i]) return int(i);
    return 3;
}

int SnapRimSizeLevel(float sliderValue) {
    // std::clamp lets NaN through and converting NaN to an int is undefined, so non-finite values
    // become 0 first. A slider at 0.4 gives 2.4 and snaps to level 2.
    const float v = std::isfinite(sliderValue) ? std::clamp(sliderValue, 0.0f, 1.0f) : 0.0f;
    return std::clamp(RoundToInt(v * 6.0f), 0, 6);
}

Color HsbToRgb(const Hsb& c) {
    const float h = std::clamp(c.h, 0.0f, 1.0f), s = std::clamp(c.s, 0.0f, 1.0f),
                v = std::clamp(c.b, 0.0f, 1.0f);
    if (s <= 0) return Color(v, v, v, c.a);
    // Hue 1 is the same red as hue 0; left at 1 it would reach the default case with f at 0 and
    // come out magenta. Hue 0.5 at full saturation and brightness gives sector 3 and (0, 1, 1).
    const float hh = (h >= 1.0f ? 0.0f : h) * 6.0f;
    const int sector = int(std::floor(hh));
    const float f = hh - float(sector);
    const float p = v * (1 - s), q = v * (1 - s * f), t = v * (1 - s * (1 - f));
    switch (sector) {
        case 0:
            return Color(v, t, p, c.a);
        case 1:
            return Color(q, v, p, c.a);
        case 2:
            return Color(p, v, t, c.a);
        case 3:
            return Color(p, q, v, c.a);
        case 4:
            return Color(t, p, v, c.a);
        default:
            return Color(v, p, q, c.a);
    }
}

Hsb RgbToHsb(const Color& c) {
    const float r = std::clamp(c.r, 0.0f, 1.0f), g = std::clamp(c.g, 0.0f, 1.0f),
                b = std::clamp(c.b, 0.0f, 1.0f);
    const float mx = std::max({r, g, b}), mn = std::min({r, g, b}), d = mx - mn;
    Hsb out;
    out.a = c.a;
    out.b = mx;
    out.s = mx > 0 ? d / mx : 0;
    if (d <= 0) return out;
    float h;
    // Adding 6 when g < b keeps the hue from going negative: (1, 0, 0.5) gives -0.5 + 6 = 5.5, a
    // hue of about 0.917.
    if (mx == r)
        h = (g - b) / d + (g < b ? 6.0f : 0.0f);
    else if (mx == g)
        h = (b - r) / d + 2.0f;
    else
        h = (r - g) / d + 4.0f;
    out.h = h / 6.0f;
    return out;
}

namespace {
float Unit(float p) {
    return std::isfinite(p) ? std::clamp(p, 0.0f, 1.0f) : 0.0f;
}
}  // namespace

float SoftnessToSlider(float softness) {
    return Unit((softness - 0.75f) * 4.0f);
}
float SliderToSoftness(float position) {
    return 0.75f + Unit(position) * 0.25f;
}
float TintToSlider(float alpha) {
    return Unit(alpha * 1.1f);
}
// A full slider gives 1 / 1.1, about 0.909, so a stored alpha of 1 shows at the end stop but reads
// back as 0.909.
float SliderToTint(float position) {
    return Unit(position) / 1.1f;
}
float HeightFromSlider(float position) {
    return Unit(position) / 5.0f + 0.02f;
}
float SliderFromHeight(float height) {
    return Unit((height - 0.02f) * 5.0f);
}
float CamberFromSlider(float position, float camberMultiplier) {
    return Unit(position) * camberMultiplier;
}
float SliderFromCamber(float camber, float camberMultiplier) {
    return camberMultiplier != 0 ? Unit(camber / camberMultiplier) : 0.0f;
}

CheckoutKeys CheckoutKeysFor(std::string_view item) {
    CheckoutKeys k;
    auto part = [&](const char* zone) {
        k.colorKeys = {std::string("Current") + zone + "Color"};
        k.softnessKeys = {std::string("Current") + zone + "Softness"};
        k.metallicKeys = {std::string("Current") + zone + "Metallic"};
        k.known = true;
    };
    // Names must match exactly, case included. The full body items also write the hood, roof and
    // spoiler keys, replacing what was stored for those parts.
    if (item == "FULL BODY PAINT" || item == "FULL BODY METAL") {
        k.colorKeys = {"CurrentBodyColor", "CurrentHoodColor", "CurrentRoofColor",
                       "CurrentSpoilerColor"};
        k.softnessKeys = {"CurrentBodySoftness", "CurrentSpoilerSoftness", "CurrentHoodSoftness",
                          "CurrentRoofSoftness"};
        k.metallicKeys = {"CurrentBodyMetallic", "CurrentSpoilerMetallic", "CurrentHoodMetallic",
                          "CurrentRoofMetallic"};
        k.known = true;
    } else if (item == "HOOD PAINT" || item == "HOOD METAL") {
        part("Hood");
    } else if (item == "ROOF PAINT" || item == "ROOF METAL") {
        part("Roof");
    } else if (item == "SPOILER PAINT" || item == "SPOILER METAL") {
        part("Spoiler");
    } else if (item == "RIMS PAINT" || item == "RIMS METAL") {
        part("Rim");
    } else if (item == "CALIPER PAINT" || item == "CALIPER METAL") {
        part("Caliper");
    } else if (item == "WINDOW TINT") {
        k.colorKeys = {"CurrentWindowColor"};
        k.known = true;
    } else if (item == "LEDS") {
        k.colorKeys = {"CurrentCarLedColor"};
        k.known = true;
        k.paintSound = false;
    } else if (item == "PLAIN VINYLS" || item == "COLORFUL VINYLS" || item == "CAMOUFLAGE VINYLS") {
        k.colorKeys = {"CurrentVinylColor"};
        k.known = true;
    } else if (item == "RIMS" || item == "TUNING STANCE") {
        // These items have no keys to write, yet known is set, so a caller can tell them from a
        // name that matches nothing.
        k.known = true;
        k.paintSound = false;
    }
    return k;
}

int32_t CustomizationPrice(std::string_view item, int32_t L, int32_t m) {
    auto paint = [&](int64_t base) {
        // The lower bound of 0 keeps a priced item from ever returning the -1 that means no price
        // here.
        return int32_t(std::clamp<int64_t>(base * L, 0, std::numeric_limits<int32_t>::max()));
    };
    if (item == "FULL BODY PAINT" || item == "RIMS PAINT") return paint(1000);
    if (item == "HOOD PAINT" || item == "ROOF PAINT" || item == "SPOILER PAINT") return paint(100);
    if (item == "CALIPER PAINT") return paint(50);
    if (item == "FULL BODY METAL") return paint(100 * int64_t(m));
    if (item == "RIMS METAL") return paint(30 * int64_t(m));
    if (item == "HOOD METAL" || item == "ROOF METAL") return paint(20 * int64_t(m));
    if (item == "SPOILER METAL") return paint(7 * int64_t(m));
    if (item == "CALIPER METAL") return paint(5 * int64_t(m));
    if (item == "LEDS") return paint(2000);
    if (item == "WINDOW TINT") return paint(200);
    if (item == "PLAIN VINYLS") return paint(2000);
    if (item == "COLORFUL VINYLS" || item == "CAMOUFLAGE VINYLS") return paint(2500);
    if (item == "TUNING STANCE") {
        // L × L × 500 × 4 in single precision, rounded.
        const float p = float(L) * float(L) * 500.0f * 4.0f;
        // The clamp runs in double because a float cannot hold the int32 maximum exactly and would
        // round it up out of range. Level 3 costs 9 × 2000 = 18000.
        return int32_t(std::clamp<double>(std::nearbyint(double(p)), 0.0,
                                          double(std::numeric_limits<int32_t>::max())));
    }
    return -1;
}

int SnapModeCard(float offset) {
    // 210 is half the 420 between cards; a release at exactly 210 stays on the middle card.
    if (offset > 210) return 0;
    if (offset < -210) return 2;
    return 1;
}

float ModeCardX(int card) {
    return card == 0 ? 420.0f : card == 2 ? -420.0f : 0.0f;
}

float PageTweenSeconds(float distance, bool directChoice) {
    const float d = std::fabs(distance);
    // A distance of 600 takes 0.2 s here against 0.4 s after a swipe, and the limit is reached at
    // 1500.
    if (directChoice) return std::min(d / 300.0f * 0.1f, 0.5f);
    return d / 150.0f * 0.1f;
}

int ClampIndex(int index, int count) {
    // An empty list would make the upper bound -1, below the lower one, which std::clamp does not
    // allow.
    if (count <= 0) return 0;
    return std::clamp(index, 0, count - 1);
}

}  // namespace sl
