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
    fillAmount_ = std::isnan(f) ? 0.0f : std::clamp(f, 0.0f, 1.0f);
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
            if (g->ignoreParentGroups) return a;
        }
    }
    return a;
}

bool GroupsAllowInteraction(const GameObject& obj) {
    for (const Transform* t = &obj.transform(); t; t = t->Parent()) {
        for (AlphaGroup* g : t->gameObject().GetComponents<AlphaGroup>()) {
            if (!g->enabled()) continue;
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
    if (x1 < x0) x1 = x0;
    if (y1 < y0) y1 = y0;
    UiRect full = rt->CanvasBounds();
    if (r.width <= 0 || r.height <= 0) return {full.x, full.y, 0, 0};
    // Map the shrunk local rectangle through the same transform as the full one by corners.
    Vec2 c[4];
    rt->CanvasCorners(c);
    auto at = [&](float lx, float ly) {
        float u = (lx - r.x) / r.width, w = (ly - r.y) / r.height;
        Vec2 bottom = c[0] + (c[3] - c[0]) * u;
        Vec2 top = c[1] + (c[2] - c[1]) * u;
        return bottom + (top - bottom) * w;
    };
    Vec2 p[4] = {at(x0, y0), at(x0, y1), at(x1, y1), at(x1, y0)};
    float minX = p[0].x, maxX = p[0].x, minY = p[0].y, maxY = p[0].y;
    for (const Vec2& q : p) {
        minX = std::min(minX, q.x);
        maxX = std::max(maxX, q.x);
        minY = std::min(minY, q.y);
        maxY = std::max(maxY, q.y);
    }
    return {minX, minY, maxX - minX, maxY - minY};
}

void RectMask::VisitFields(FieldVisitor& v) const {
    v("insets", Vec3(insets.x, insets.y, insets.z));
    v("insetTop", insets.w);
}

}  // namespace sl
