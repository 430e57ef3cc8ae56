#include "garage/garage_install.h"

#include <cmath>
#include <cstdio>
#include <memory>
#include <string>

#include "garage/garage_content.h"
#include "garage/garage_rules.h"
#include "garage/garage_vinyls.h"
#include "platform/core/engine.h"
#include "platform/render/texture.h"

namespace sl {

namespace {

void RegisterPickerSprites(Engine& engine) {
    Resources& r = engine.resources();
    // The hue bar: the colour wheel unrolled from left (hue 0) to right (hue 1).
    auto hue = std::make_shared<Texture2D>(256, 1);
    for (int x = 0; x < 256; ++x) hue->SetPixel(x, 0, HsbToRgb({float(x) / 255.0f, 1, 1, 1}));
    hue->wrapMode = WrapMode::Clamp;
    r.Register<Sprite>("Garage/HueBar", Sprite::FromTexture(hue, "HueBar"));
    // The square is the hue under two layers: white fading out to the right (saturation) and
    // black fading in towards the bottom (brightness).
    auto white = std::make_shared<Texture2D>(64, 1);
    for (int x = 0; x < 64; ++x) white->SetPixel(x, 0, Color(1, 1, 1, 1 - float(x) / 63.0f));
    white->wrapMode = WrapMode::Clamp;
    r.Register<Sprite>("Garage/WhiteToClear", Sprite::FromTexture(white, "WhiteToClear"));
    auto black = std::make_shared<Texture2D>(1, 64);
    for (int y = 0; y < 64; ++y) black->SetPixel(0, y, Color(0, 0, 0, 1 - float(y) / 63.0f));
    black->wrapMode = WrapMode::Clamp;
    r.Register<Sprite>("Garage/ClearToBlack", Sprite::FromTexture(black, "ClearToBlack"));
}

// A face-on picture of each rim for the rim list: the dark barrel, the rim's own spoke count
// (the same count its model has) and a bright lip.
// Drawn when the rims list first shows them: a run that never opens it (a race, a headless
// test) draws none.
std::shared_ptr<Sprite> DrawRimIcon(int n) {
    constexpr int kSize = 96;
    const int spokes = 3 + n % 5;
    auto t = std::make_shared<Texture2D>(kSize, kSize, Color(0, 0, 0, 0));
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) {
            const float u = (float(x) + 0.5f) / kSize * 2 - 1,
                        v = (float(y) + 0.5f) / kSize * 2 - 1;
            const float r = std::sqrt(u * u + v * v);
            if (r > 0.98f) continue;
            Color c(0.1f, 0.1f, 0.11f, 1);                                // tyre
            if (r < 0.8f) c = Color(0.16f, 0.16f, 0.18f, 1);              // barrel
            if (r > 0.72f && r < 0.8f) c = Color(0.85f, 0.86f, 0.9f, 1);  // lip
            const float a = std::atan2(v, u) * float(spokes) / (2 * 3.14159265f);
            const float d = std::fabs(a - std::round(a));
            if (r < 0.74f && d < 0.06f + 0.02f * float(n % 3)) c = Color(0.8f, 0.81f, 0.85f, 1);
            if (r < 0.14f) c = Color(0.6f, 0.6f, 0.64f, 1);  // hub
            t->SetPixel(x, y, c);
        }
    char id[16];
    std::snprintf(id, sizeof id, "%03d", n);
    return Sprite::FromTexture(t, std::string("Rim") + id);
}

void RegisterRimIcons(Engine& engine) {
    for (int n = 1; n <= 20; ++n) {
        char id[16];
        std::snprintf(id, sizeof id, "%03d", n);
        engine.resources().RegisterLazy<Sprite>(std::string("Garage/RimIcons/") + id,
                                                [n] { return DrawRimIcon(n); });
    }
}

// What the paint reflects in the showroom: the lamp panels and the dark ceiling above, the walls
// with their orange stripe round the horizon, the chequered floor below. Drawn at its first use.
void RegisterReflection(Engine& engine) {
    engine.resources().RegisterLazy<CubeTexture>("Garage/Reflection", [] {
        auto cube = CubeTexture::FromDirections(64, [](Vec3 d) {
            if (d.y > 0.05f) {
                // The ceiling 5.3 m above the car: lamp panels of 2.4 × 0.5 m at (±4, ±4).
                const float k = 5.3f / d.y;
                const float x = d.x * k, z = d.z * k;
                const bool lamp =
                    std::fabs(std::fabs(x) - 4) < 1.2f && std::fabs(std::fabs(z) - 4) < 0.3f;
                if (lamp) return Color(1.0f, 0.98f, 0.92f, 1);
                if (d.y > 0.45f) return Color(0.14f, 0.15f, 0.17f, 1);
                return Color(0.3f, 0.32f, 0.37f, 1);  // the upper walls
            }
            if (d.y > -0.02f) return Color(0.9f, 0.55f, 0.1f, 1);   // the stripe
            if (d.y > -0.12f) return Color(0.33f, 0.35f, 0.4f, 1);  // the lower walls
            const float k = 0.7f / -d.y;
            const bool cell =
                (int(std::floor(d.x * k / 1.5f)) + int(std::floor(d.z * k / 1.5f))) % 2;
            return cell ? Color(0.22f, 0.23f, 0.26f, 1) : Color(0.27f, 0.28f, 0.31f, 1);
        });
        cube->name = "GarageReflection";
        return cube;
    });
}

}  // namespace

void InstallGarageContent(Engine& engine) {
    RegisterReflection(engine);
    RegisterPickerSprites(engine);
    RegisterRimIcons(engine);
    RegisterVinylPatterns(engine);
    RegisterBodyParts(engine);
}

}  // namespace sl
