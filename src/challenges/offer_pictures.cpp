// The offer panel's pictures, drawn in code: a stopwatch for the time trial, a jump between two
// blocks for the parkour, a sliding car's arc for the drift. Registered as "Challenges/<name>"
// sprites, made the first time an offer shows one.
#include <cmath>

#include "challenges/lifecycle_internal.h"
#include "platform/core/engine.h"
#include "platform/core/resources.h"
#include "platform/render/texture.h"

namespace sl {

namespace {

constexpr int kSize = 96;

// Anti-aliased coverage of a point from a shape given as a signed distance (pixels; < 0 inside).
float Cover(float d) {
    return std::clamp(0.5f - d, 0.0f, 1.0f);
}

template <class Shape>
std::shared_ptr<Sprite> Draw(const char* name, Shape shape) {
    auto tex = std::make_shared<Texture2D>(kSize, kSize, Color{0, 0, 0, 0});
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) {
            const float a = shape(float(x) + 0.5f, float(y) + 0.5f);
            if (a > 0) tex->SetPixel(x, y, {1, 1, 1, std::min(a, 1.0f)});
        }
    return Sprite::FromTexture(tex, name);
}

float Segment(float px, float py, float ax, float ay, float bx, float by, float w) {
    const float vx = bx - ax, vy = by - ay;
    const float t = std::clamp(((px - ax) * vx + (py - ay) * vy) / (vx * vx + vy * vy), 0.0f, 1.0f);
    return std::hypot(px - ax - vx * t, py - ay - vy * t) - w;
}

float Box(float px, float py, float x0, float y0, float x1, float y1) {
    const float dx = std::max({x0 - px, px - x1, 0.0f}), dy = std::max({y0 - py, py - y1, 0.0f});
    if (dx == 0 && dy == 0) return -std::min({px - x0, x1 - px, py - y0, y1 - py});
    return std::hypot(dx, dy);
}

// The guide: a driver in a racing jacket and cap, from the waist up.
std::shared_ptr<Sprite> GuidePortrait() {
    constexpr int w = 150, h = 260;
    auto tex = std::make_shared<Texture2D>(w, h, Color{0, 0, 0, 0});
    const Color skin{0.93f, 0.74f, 0.6f, 1}, jacket{0.12f, 0.16f, 0.24f, 1},
        stripe{0.95f, 0.55f, 0.15f, 1}, cap{0.85f, 0.2f, 0.15f, 1}, dark{0.08f, 0.08f, 0.1f, 1};
    auto put = [&](int x, int y, Color c, float a) {
        if (a <= 0) return;
        const Color o = tex->GetPixel(x, y);
        const float k = std::min(a, 1.0f);
        tex->SetPixel(x, y,
                      {o.r + (c.r - o.r) * k, o.g + (c.g - o.g) * k, o.b + (c.b - o.b) * k,
                       std::max(o.a, k)});
    };
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const float px = float(x) + 0.5f, py = float(y) + 0.5f;
            // Shoulders and body (y up from the bottom of the picture).
            put(x, y, jacket, Cover(Box(px, py, 10, 0, 140, 110) - 18));
            put(x, y, stripe, Cover(Box(px, py, 66, 0, 84, 112)));
            put(x, y, skin, Cover(Box(px, py, 62, 100, 88, 128)));  // neck
            const float head = std::hypot(px - 75, (py - 165) * 0.9f);
            put(x, y, skin, Cover(head - 42));
            // The cap and its peak.
            if (py > 170) put(x, y, cap, Cover(head - 44));
            put(x, y, cap, Cover(Box(px, py, 70, 168, 128, 178)));
            // Eyes and a smile.
            put(x, y, dark, Cover(std::hypot(px - 60, py - 160) - 4.5f));
            put(x, y, dark, Cover(std::hypot(px - 90, py - 160) - 4.5f));
            const float smile = std::hypot(px - 75, py - 150);
            if (py < 146) put(x, y, dark, Cover(std::fabs(smile - 16) - 2));
        }
    return Sprite::FromTexture(tex, "guide");
}

}  // namespace

void RegisterOfferPictures(Engine& engine) {
    Resources& r = engine.resources();
    r.RegisterLazy<Sprite>("Challenges/guide", [] { return GuidePortrait(); });
    r.RegisterLazy<Sprite>("Challenges/eventTimer", [] {
        return Draw("eventTimer", [](float x, float y) {
            const float cx = 48, cy = 44, d = std::hypot(x - cx, y - cy);
            float a = Cover(std::fabs(d - 32) - 4);                    // the dial
            a += Cover(Segment(x, y, cx, cy, cx, cy + 22, 3.5f));      // minute hand
            a += Cover(Segment(x, y, cx, cy, cx + 15, cy - 8, 3.5f));  // second hand
            a += Cover(Box(x, y, 42, 80, 54, 90));                     // the crown
            return a;
        });
    });
    r.RegisterLazy<Sprite>("Challenges/eventParkua", [] {
        return Draw("eventParkua", [](float x, float y) {
            float a = Cover(Box(x, y, 6, 8, 34, 40)) + Cover(Box(x, y, 62, 8, 90, 52));
            // The car's arc over the gap.
            const float d = std::hypot(x - 48, y - 34);
            if (y > 40) a += Cover(std::fabs(d - 30) - 3);
            a += Cover(Box(x, y, 66, 56, 86, 64));  // the car landing
            return a;
        });
    });
    r.RegisterLazy<Sprite>("Challenges/eventDriff", [] {
        return Draw("eventDriff", [](float x, float y) {
            const float d = std::hypot(x - 20, y - 20);
            float a = 0;
            if (x > 20 && y > 20) a += Cover(std::fabs(d - 52) - 4) + Cover(std::fabs(d - 66) - 4);
            a += Cover(Box(x, y, 58, 58, 84, 72));  // the car at the arc's end
            return a;
        });
    });
}

}  // namespace sl
