#include "platform/ui/ui_sprites.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <string>

#include "platform/core/resources.h"
#include "platform/render/texture.h"

namespace sl {
namespace {

// Distance (in pixels, negative inside) from a point to a rounded rectangle filling a size×size
// texture with corner radius r.
float RoundedDistance(float x, float y, float size, float r) {
    const float h = size / 2;
    const float qx = std::fabs(x - h) - (h - r), qy = std::fabs(y - h) - (h - r);
    const float ox = std::max(qx, 0.0f), oy = std::max(qy, 0.0f);
    return std::sqrt(ox * ox + oy * oy) + std::min(std::max(qx, qy), 0.0f) - r;
}

std::shared_ptr<Sprite> Draw(const char* name, int size, float border,
                             const std::function<Color(float x, float y)>& pixel) {
    auto t = std::make_shared<Texture2D>(size, size, Color(0, 0, 0, 0));
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) t->SetPixel(x, y, pixel(float(x) + 0.5f, float(y) + 0.5f));
    t->wrapMode = WrapMode::Clamp;
    t->name = name;
    auto s = Sprite::FromTexture(t, name);
    s->border = Vec4(border);
    return s;
}

// Coverage of an edge at distance d: one pixel of smoothing.
float Cover(float d) {
    return std::clamp(0.5f - d, 0.0f, 1.0f);
}

}  // namespace

void RegisterUiSprites(Resources& resources) {
    // Drawn at their first use: a run without a window that never loads a layout draws none.
    auto add = [&](const char* path, std::function<std::shared_ptr<Sprite>()> make) {
        if (!resources.load<Sprite>(path)) resources.RegisterLazy<Sprite>(path, std::move(make));
    };
    constexpr int kSize = 64;
    constexpr float kRadius = 18;
    // White so the image's colour tints it; the panel's edge is a shade lighter than its face.
    add("UI/Panel", [] {
        return Draw("UI/Panel", kSize, 24, [](float x, float y) {
            const float d = RoundedDistance(x, y, kSize, kRadius);
            const float edge = d > -2.5f ? 1.0f : 0.86f;
            return Color(edge, edge, edge, Cover(d));
        });
    });
    // Rows are bottom up: the top of the button (high y) is lit, the bottom shaded.
    add("UI/Button", [] {
        return Draw("UI/Button", kSize, 24, [](float x, float y) {
            const float d = RoundedDistance(x, y, kSize, 14);
            float k = 0.86f + 0.14f * (y / kSize);
            if (y > kSize - 6 && d > -4) k = 1;
            if (y < 5 && d > -4) k = 0.7f;
            return Color(k, k, k, Cover(d));
        });
    });
    add("UI/Outline", [] {
        return Draw("UI/Outline", kSize, 24, [](float x, float y) {
            const float d = RoundedDistance(x, y, kSize, kRadius);
            return Color(1, 1, 1, Cover(d) * Cover(-d - 3));
        });
    });
    add("UI/Round", [] {
        return Draw("UI/Round", 128, 0, [](float x, float y) {
            const float dx = x - 64, dy = y - 64;
            return Color(1, 1, 1, Cover(std::sqrt(dx * dx + dy * dy) - 63));
        });
    });
}

}  // namespace sl
