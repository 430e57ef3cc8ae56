/*
 * Works out how a graphic looks and where a pointer hits it. A drawn colour is the graphic's own
 * colour times its tint, with the alpha also multiplied by the groups found on the way up the
 * parents. SlicedPatches cuts a bordered sprite into patches, and the image hit test goes through
 * the same patches to find the texel under a pointer. The three group queries share one walk: from
 * the object itself to the root, skipping disabled groups and stopping early at a group that
 * ignores its parents. RectMask turns its inset rectangle into canvas bounds.
 */
#include "platform/ui/graphic.h"

#include <algorithm>
#include <cmath>

#include "platform/core/game_object.h"
#include "platform/render/texture.h"
#include "platform/ui/alpha_group.h"
#include "platform/ui/rect_mask.h"
#include "platform/ui/rect_transform.h"

namespace sl {

Color Graphic::DrawColor() const {
    // Groups fade only the alpha; red, green and blue depend on the colour and the tint alone.
    float a = color.a * tint.a * GroupAlpha(gameObject());
    return {color.r * tint.r, color.g * tint.g, color.b * tint.b, a};
}

void Graphic::Awake() {
    EnsureRect(gameObject());
}

void Graphic::VisitFields(FieldVisitor& v) const {
    v("color", color);
    v("raycastTarget", raycastTarget);
}

void Image::SetFillAmount(float f) {
    // NaN needs its own test because std::clamp would return it unchanged, as every comparison
    // with NaN is false.
    fillAmount_ = std::isnan(f) ? 0.0f : std::clamp(f, 0.0f, 1.0f);
}

std::vector<SlicedPatch> SlicedPatches(const Sprite& sprite, Vec2 size, float scale,
                                       bool fillCenter) {
    std::vector<SlicedPatch> out;
    if (size.x <= 0 || size.y <= 0) return out;
    // The uv rectangle is (u0, v0, u1, v1). The border is left, bottom, right, top in x, y, z, w.
    const Vec4 uvr = sprite.UvRect();
    const float pw = std::max(1.0f, sprite.rect.z), ph = std::max(1.0f, sprite.rect.w);
    // Border in pixels, kept inside the sprite.
    float l = std::clamp(sprite.border.x, 0.0f, pw), r = std::clamp(sprite.border.z, 0.0f, pw);
    float b = std::clamp(sprite.border.y, 0.0f, ph), t = std::clamp(sprite.border.w, 0.0f, ph);
    // Borders that overlap inside the sprite are replaced by an even split: 8 and 6 on a sprite 10
    // pixels wide become 5 and 5, which leaves no middle column.
    if (l + r > pw) l = r = pw / 2;
    if (b + t > ph) b = t = ph / 2;
    // The same border in canvas units, shrunk together when the rectangle is too small.
    scale = std::max(scale, 1e-4f);
    float cl = l * scale, cr = r * scale, cb = b * scale, ct = t * scale;
    // One factor for both sides keeps their ratio. With borders of 20 pixels, scale 4 and a width
    // of 100, cl and cr are 80 each, k is 100 / 160 = 0.625 and both end at 50.
    if (cl + cr > size.x) {
        const float k = size.x / (cl + cr);
        cl *= k;
        cr *= k;
    }
    if (cb + ct > size.y) {
        const float k = size.y / (cb + ct);
        cb *= k;
        ct *= k;
    }
    const float xs[4] = {0, cl / size.x, 1 - cr / size.x, 1};
    const float ys[4] = {0, cb / size.y, 1 - ct / size.y, 1};
    // The uv cuts use the pixel border, not the shrunk canvas one, so a squeezed corner still
    // shows its whole piece of the sprite. With u from 0 to 0.5, a width of 64 and a left border
    // of 16, the first cut is at 0.5 * 16 / 64 = 0.125.
    const float us[4] = {uvr.x, uvr.x + (uvr.z - uvr.x) * l / pw, uvr.z - (uvr.z - uvr.x) * r / pw,
                         uvr.z};
    const float vs[4] = {uvr.y, uvr.y + (uvr.w - uvr.y) * b / ph, uvr.w - (uvr.w - uvr.y) * t / ph,
                         uvr.w};
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 3; ++col) {
            if (row == 1 && col == 1 && !fillCenter) continue;
            // A side without a border, or two borders that meet, gives a column or row of no size.
            if (xs[col + 1] - xs[col] <= 0 || ys[row + 1] - ys[row] <= 0) continue;
            out.push_back({{xs[col], ys[row], xs[col + 1], ys[row + 1]},
                           {us[col], vs[row], us[col + 1], vs[row + 1]}});
        }
    return out;
}

bool Image::UvAt(Vec2 local01, Vec2 rectSize, Vec2& uv) const {
    if (!sprite) return false;
    if (type == ImageType::Sliced) {
        for (const SlicedPatch& p :
             SlicedPatches(*sprite, rectSize, pixelsPerUnitMultiplier, fillCenter)) {
            // Both edges count as inside, so a point on a shared edge takes the first patch that
            // holds it. A point in a centre that is not filled matches no patch and ends in false.
            if (local01.x < p.rect.x || local01.x > p.rect.z || local01.y < p.rect.y ||
                local01.y > p.rect.w)
                continue;
            const float fu = (local01.x - p.rect.x) / std::max(1e-6f, p.rect.z - p.rect.x);
            const float fv = (local01.y - p.rect.y) / std::max(1e-6f, p.rect.w - p.rect.y);
            uv = {p.uv.x + (p.uv.z - p.uv.x) * fu, p.uv.y + (p.uv.w - p.uv.y) * fv};
            return true;
        }
        return false;
    }
    const Vec4 r = sprite->UvRect();
    uv = {r.x + (r.z - r.x) * local01.x, r.y + (r.w - r.y) * local01.y};
    return true;
}

bool Image::IsRaycastLocationValid(Vec2 canvasPoint) const {
    if (alphaHitTestMinimumThreshold <= 0) return true;
    // Without pixels to test, the whole rectangle counts as hit. This comes before the size check,
    // so an empty rectangle is refused only when there is a sprite to read.
    if (!sprite || !sprite->texture || sprite->texture->Pixels().empty()) return true;
    const RectTransform* rt = gameObject().GetComponent<RectTransform>();
    if (!rt) return true;
    const UiRect r = rt->rect();
    if (r.width <= 0 || r.height <= 0) return false;
    const Vec2 local = rt->CanvasToLocal(canvasPoint);
    Vec2 uv;
    // Local coordinates are taken relative to the rectangle's lower left: with r.x = -50 and a
    // width of 200, local x 0 becomes 0.25.
    if (!UvAt({(local.x - r.x) / r.width, (local.y - r.y) / r.height}, {r.width, r.height}, uv))
        return false;
    return sprite->texture->GetPixelBilinear(uv.x, uv.y).a > alphaHitTestMinimumThreshold;
}

void Image::VisitFields(FieldVisitor& v) const {
    Graphic::VisitFields(v);
    v("fillAmount", fillAmount_);
    v("sprite", sprite ? sprite->name : std::string());
}

void Text::VisitFields(FieldVisitor& v) const {
    Graphic::VisitFields(v);
    v("text", text);
    v("fontSize", fontSize);
}

float GroupAlpha(const GameObject& obj) {
    float a = 1;
    for (const Transform* t = &obj.transform(); t; t = t->Parent()) {
        for (AlphaGroup* g : t->gameObject().GetComponents<AlphaGroup>()) {
            if (!g->enabled()) continue;
            a *= g->alpha;
            // The group's own alpha is already in the product here, so ignoring the parents drops
            // only what comes after it. Alphas of 0.5 and 0.8 above it give 0.4 when neither
            // ignores its parents.
            if (g->ignoreParentGroups) return a;
        }
    }
    return a;
}

bool GroupsAllowInteraction(const GameObject& obj) {
    for (const Transform* t = &obj.transform(); t; t = t->Parent()) {
        for (AlphaGroup* g : t->gameObject().GetComponents<AlphaGroup>()) {
            if (!g->enabled()) continue;
            // Tested before ignoreParentGroups, so a group that is not interactable blocks its
            // subtree even when it ignores the groups above.
            if (!g->interactable) return false;
            if (g->ignoreParentGroups) return true;
        }
    }
    return true;
}

bool GroupsBlockRaycasts(const GameObject& obj) {
    for (const Transform* t = &obj.transform(); t; t = t->Parent()) {
        for (AlphaGroup* g : t->gameObject().GetComponents<AlphaGroup>()) {
            if (!g->enabled()) continue;
            // The same order as for interaction: a group's own refusal wins over its
            // ignoreParentGroups.
            if (!g->blocksRaycasts) return false;
            if (g->ignoreParentGroups) return true;
        }
    }
    return true;
}

void AlphaGroup::VisitFields(FieldVisitor& v) const {
    v("alpha", alpha);
    v("interactable", interactable);
    v("blocksRaycasts", blocksRaycasts);
}

UiRect RectMask::VisibleCanvasRect() const {
    const RectTransform* rt = gameObject().GetComponent<RectTransform>();
    if (!rt) return {};
    // Shrink in the mask's own space, then take the canvas bounds of that smaller rectangle.
    UiRect r = rt->rect();
    float x0 = r.x + insets.x, y0 = r.y + insets.y;
    float x1 = r.xMax() - insets.z, y1 = r.yMax() - insets.w;
    // Insets wider than the mask collapse it to zero width at x0 instead of giving a negative
    // width.
    if (x1 < x0) x1 = x0;
    if (y1 < y0) y1 = y0;
    UiRect full = rt->CanvasBounds();
    // Leaves before the divisions by width and height in the mapping below.
    if (r.width <= 0 || r.height <= 0) return {full.x, full.y, 0, 0};
    // Map the shrunk local rectangle through the same transform as the full one by corners.
    Vec2 c[4];
    rt->CanvasCorners(c);
    auto at = [&](float lx, float ly) {
        float u = (lx - r.x) / r.width, w = (ly - r.y) / r.height;
        // The corners run bottom left, top left, top right, bottom right. The point is blended
        // along the bottom and top edges, then between them, so rotation and scale carry over.
        Vec2 bottom = c[0] + (c[3] - c[0]) * u;
        Vec2 top = c[1] + (c[2] - c[1]) * u;
        return bottom + (top - bottom) * w;
    };
    Vec2 p[4] = {at(x0, y0), at(x0, y1), at(x1, y1), at(x1, y0)};
    float minX = p[0].x, maxX = p[0].x, minY = p[0].y, maxY = p[0].y;
    // A rotated mask has slanted edges, so the result is the upright box around its four mapped
    // corners.
    for (const Vec2& q : p) {
        minX = std::min(minX, q.x);
        maxX = std::max(maxX, q.x);
        minY = std::min(minY, q.y);
        maxY = std::max(maxY, q.y);
    }
    return {minX, minY, maxX - minX, maxY - minY};
}

void RectMask::VisitFields(FieldVisitor& v) const {
    // The four insets are visited as left, bottom and right in one vector, and the top as a field
    // of its own.
    v("insets", Vec3(insets.x, insets.y, insets.z));
    v("insetTop", insets.w);
}

}  // namespace sl
