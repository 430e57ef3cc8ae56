// The vinyl patterns of the three families, drawn in code: stripes, chequers, dots, waves and
// the like for "Plain" and "Colorful", blotches in three tones for "Camouflage". Each is a decal
// over the paint: clear where the paint shows, the vinyl's colour (tinted by the colour the
// player picks for it) where it covers. Plain vinyls are white, so they take the picked colour
// as it is; camouflage covers the whole body.
#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>

#include "garage/garage_vinyls.h"
#include "platform/core/engine.h"
#include "platform/core/noise.h"
#include "platform/render/texture.h"

namespace sl {

namespace {

constexpr int kSize = 128;

std::shared_ptr<Texture2D> Draw(const std::function<Color(float, float)>& f) {
    auto t = std::make_shared<Texture2D>(kSize, kSize);
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x)
            t->SetPixel(x, y, f((float(x) + 0.5f) / kSize, (float(y) + 0.5f) / kSize));
    return t;
}

Color Mix(Color a, Color b, bool useB) {
    return useB ? b : a;
}

// A plain pattern: the paint (clear) and the vinyl (white).
std::function<Color(float, float)> PlainPattern(int n) {
    const Color w(1, 1, 1, 0), d = Color::White();
    switch (n % 11) {
        case 0:
            return [=](float u, float) { return Mix(w, d, std::fabs(u - 0.5f) < 0.08f); };
        case 1:
            return [=](float u, float) {
                return Mix(w, d, std::fabs(u - 0.42f) < 0.04f || std::fabs(u - 0.58f) < 0.04f);
            };
        case 2:
            return [=](float, float v) { return Mix(w, d, std::fmod(v * 8, 1.0f) < 0.3f); };
        case 3:
            return
                [=](float u, float v) { return Mix(w, d, std::fmod((u + v) * 6, 1.0f) < 0.35f); };
        case 4:
            return [=](float u, float v) {
                const float du = std::fmod(u * 8, 1.0f) - 0.5f, dv = std::fmod(v * 8, 1.0f) - 0.5f;
                return Mix(w, d, du * du + dv * dv < 0.09f);
            };
        case 5:
            return [=](float, float v) { return Mix(w, d, v < 0.25f); };
        case 6:
            return [=](float u, float v) {
                return Mix(w, d, std::fabs(v - 0.5f - 0.15f * std::sin(u * 12.566f)) < 0.07f);
            };
        case 7:
            return [=](float u, float v) {
                return Mix(w, d, (int(u * 8) + int(v * 8)) % 2 == 0 && v > 0.6f);
            };
        case 8:
            return [=](float u, float v) {
                return Mix(w, d, std::fabs(std::fmod(u * 4 + v * 2, 1.0f) - 0.5f) < 0.12f);
            };
        case 9:
            return [=](float u, float v) {
                return Mix(w, d, std::fmod(u * 3, 1.0f) < 0.5f && v < 0.5f);
            };
        default:
            return [=](float u, float v) {
                const float du = u - 0.5f, dv = v - 0.5f;
                return Mix(w, d, std::fmod(std::sqrt(du * du + dv * dv) * 10, 1.0f) < 0.4f);
            };
    }
}

// A colourful pattern: two bright tones over the paint.
std::function<Color(float, float)> ColorfulPattern(int n) {
    static const Color tones[] = {{1, 0.25f, 0.2f, 1},   {0.2f, 0.6f, 1, 1},    {1, 0.85f, 0.1f, 1},
                                  {0.3f, 0.9f, 0.4f, 1}, {0.8f, 0.3f, 0.9f, 1}, {1, 0.5f, 0.1f, 1},
                                  {0.1f, 0.9f, 0.9f, 1}};
    const Color a = tones[n % 7], b = tones[(n + 3) % 7], clear(1, 1, 1, 0);
    auto base = PlainPattern(n);
    return [=](float u, float v) {
        const Color p = base(u, v);
        if (p.a < 0.5f) return std::fmod((u + v) * 3, 1.0f) < 0.12f ? b : clear;
        return a;
    };
}

// Camouflage: three tones from smooth noise at a scale of its own.
std::function<Color(float, float)> CamoPattern(int n) {
    static const Color sets[][3] = {
        {{0.35f, 0.4f, 0.25f, 1}, {0.55f, 0.5f, 0.35f, 1}, {0.2f, 0.22f, 0.16f, 1}},
        {{0.75f, 0.75f, 0.78f, 1}, {0.45f, 0.46f, 0.5f, 1}, {0.2f, 0.2f, 0.22f, 1}},
        {{0.8f, 0.7f, 0.5f, 1}, {0.6f, 0.45f, 0.3f, 1}, {0.35f, 0.25f, 0.18f, 1}},
        {{0.3f, 0.35f, 0.5f, 1}, {0.5f, 0.55f, 0.7f, 1}, {0.15f, 0.17f, 0.25f, 1}},
    };
    const Color* c = sets[n % 4];
    const float scale = 4.0f + float(n % 3) * 2.0f, seed = float(n) * 17.3f;
    return [=](float u, float v) {
        const float k = PerlinNoise(u * scale + seed, v * scale - seed);
        return k < 0.4f ? c[0] : k < 0.6f ? c[1] : c[2];
    };
}

void Add(Engine& engine, const std::string& family, int n,
         const std::function<Color(float, float)>& f) {
    const std::string id = std::string(n < 10 ? "00" : "0") + std::to_string(n);
    const std::string path = "Vinyls/" + family + "/" + id;
    if (engine.resources().load<Texture2D>(path)) return;  // the car content's own stays
    // Drawn when a car or a list first shows it: a run that never opens the vinyls (a race, a
    // headless test) draws none of them.
    engine.resources().RegisterLazy<Texture2D>(path, [f, name = family + "/" + id] {
        auto t = Draw(f);
        t->name = name;
        return t;
    });
}

}  // namespace

void RegisterVinylPatterns(Engine& engine) {
    for (int n = 1; n < kVinylsPerFamily; ++n) Add(engine, "Plain", n, PlainPattern(n - 1));
    for (int n = 0; n < kVinylsPerFamily; ++n) Add(engine, "Colorful", n, ColorfulPattern(n));
    for (int n = 0; n < kVinylsPerFamily; ++n) Add(engine, "Camouflage", n, CamoPattern(n));
}

}  // namespace sl
