#include "platform/desktop/ui_draw.h"

#include <epoxy/gl.h>
#include <imgui.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>
#include <unordered_map>
#include <vector>

#include "platform/core/engine.h"
#include "platform/desktop/draw_rules.h"
#include "platform/desktop/gl_renderer.h"
#include "platform/desktop/ui_fonts.h"
#include "platform/render/texture.h"
#include "platform/ui/canvas.h"
#include "platform/ui/graphic.h"
#include "platform/ui/raw_image.h"
#include "platform/ui/rect_mask.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/ui_system.h"

namespace sl {
namespace {

// Sprite textures as the UI sees them; uploaded on first use and again when the pixels change.
class UiTextures {
  public:
    ImTextureID Get(const std::shared_ptr<Texture2D>& tex) {
        Entry& e = entries_[tex.get()];
        if (e.source.lock() != tex) {
            if (e.id) glDeleteTextures(1, &e.id);
            e = Entry{};
            e.source = tex;
        }
        if (!e.id || e.version != tex->Version()) {
            if (!e.id) glGenTextures(1, &e.id);
            glBindTexture(GL_TEXTURE_2D, e.id);
            glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, tex->width(), tex->height(), 0, GL_RGBA,
                         GL_UNSIGNED_BYTE, tex->Pixels().data());
            GLint filter = tex->filterMode == FilterMode::Point ? GL_NEAREST : GL_LINEAR;
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
            e.version = tex->Version();
        }
        return reinterpret_cast<ImTextureID>(static_cast<intptr_t>(e.id));
    }
    void CollectGarbage() {
        for (auto it = entries_.begin(); it != entries_.end();) {
            if (it->second.source.expired()) {
                glDeleteTextures(1, &it->second.id);
                it = entries_.erase(it);
            } else {
                ++it;
            }
        }
    }

  private:
    struct Entry {
        std::weak_ptr<Texture2D> source;
        uint64_t version = 0;
        GLuint id = 0;
    };
    std::unordered_map<const Texture2D*, Entry> entries_;
};

UiTextures& Textures() {
    static UiTextures textures;  // lives with the GL context of the one window
    return textures;
}

// Large flat rectangles (a tint over the whole window, a bar across it) are filled by the
// renderer's flat-colour program instead of ImGui's: on a software GL, its texture lookup and
// interpolated colour cost more per pixel than the blend itself. The list's callback draws the
// rectangle in its place among the widgets, then hands the GL state back to ImGui.
struct FlatRect {
    GlRenderer* renderer;
    ImVec2 min, max;  // display units, y down
    float rgba[4];
};
std::vector<FlatRect>& FlatRects() {
    static std::vector<FlatRect> rects;  // this frame's, in the order drawn
    return rects;
}
// A widget covering at least this share of the window is filled as a flat rectangle.
constexpr float kFlatRectShare = 1.0f / 20;

void FillFlatRect(const ImDrawList*, const ImDrawCmd* cmd) {
    const size_t index = size_t(reinterpret_cast<uintptr_t>(cmd->UserCallbackData));
    const ImDrawData* dd = ImGui::GetDrawData();
    if (index >= FlatRects().size() || !dd) return;
    const FlatRect& r = FlatRects()[index];
    // The rectangle within the list's clip rectangle, in framebuffer pixels; a pixel is filled
    // when its centre lies inside, as when the rectangle is drawn as two triangles.
    const ImVec2 off = dd->DisplayPos, scale = dd->FramebufferScale;
    const float x0 = (std::max(r.min.x, cmd->ClipRect.x) - off.x) * scale.x;
    const float y0 = (std::max(r.min.y, cmd->ClipRect.y) - off.y) * scale.y;
    const float x1 = (std::min(r.max.x, cmd->ClipRect.z) - off.x) * scale.x;
    const float y1 = (std::min(r.max.y, cmd->ClipRect.w) - off.y) * scale.y;
    const PixelSpan xs = CoveredPixels(x0, x1), ys = CoveredPixels(y0, y1);
    const int fbHeight = int(dd->DisplaySize.y * scale.y);
    r.renderer->FillRect(xs.first, fbHeight - ys.last, xs.last - xs.first, ys.last - ys.first,
                         r.rgba);
}

ImU32 ToImColor(Color c) {
    auto b = [](float v) { return int(std::lround(std::clamp(v, 0.0f, 1.0f) * 255)); };
    return IM_COL32(b(c.r), b(c.g), b(c.b), b(c.a));
}

// The large typeface LoadUiFonts added, else ImGui's current font.
ImFont* LabelFont() {
    for (ImFont* f : ImGui::GetIO().Fonts->Fonts)
        if (f->FontSize >= kUiFontPixels) return f;
    return ImGui::GetFont();
}

struct Painter {
    ImDrawList* list;
    float windowHeight;
    Vec2 toDisplay;  // window pixels to ImGui display units
    const Canvas* canvas = nullptr;
    GlRenderer* renderer = nullptr;  // the pictures of cameras' target textures, flat fills
    float windowArea = 0;            // in display units

    ImVec2 Screen(Vec2 canvasPoint) const {
        Vec2 s = canvas->CanvasToScreen(canvasPoint);
        return {s.x * toDisplay.x, (windowHeight - s.y) * toDisplay.y};
    }

    // Local point (u, v in 0..1 of the rectangle) through the widget's four canvas corners.
    static Vec2 At(const Vec2 c[4], float u, float v) {
        Vec2 bottom = c[0] + (c[3] - c[0]) * u;
        Vec2 top = c[1] + (c[2] - c[1]) * u;
        return bottom + (top - bottom) * v;
    }

    void Triangle(ImTextureID tex, const ImVec2 p[3], const ImVec2 uv[3], ImU32 col) {
        list->PushTextureID(tex);
        list->PrimReserve(3, 3);
        for (int i = 0; i < 3; ++i) list->PrimVtx(p[i], uv[i], col);
        list->PopTextureID();
    }

    void Image(const sl::Image& im, const RectTransform& rt) {
        Color color = im.DrawColor();
        if (color.a <= 0) return;
        ImU32 col = ToImColor(color);
        Vec2 c[4];
        rt.CanvasCorners(c);
        ImTextureID tex = ImGui::GetIO().Fonts->TexID;
        Vec4 uvr{0, 0, 1, 1};
        bool textured = im.sprite && im.sprite->texture;
        if (textured) {
            tex = Textures().Get(im.sprite->texture);
            uvr = im.sprite->UvRect();
        }
        ImVec2 white = ImGui::GetIO().Fonts->TexUvWhitePixel;
        auto uvAt = [&](float u, float v) {
            if (!textured) return white;
            // Texture rows are uploaded bottom up, so v grows upwards as the canvas's y does.
            return ImVec2(uvr.x + (uvr.z - uvr.x) * u, uvr.y + (uvr.w - uvr.y) * v);
        };
        if (im.type == ImageType::Sliced && textured) {
            UiRect r = rt.rect();
            for (const SlicedPatch& q : SlicedPatches(*im.sprite, {r.width, r.height},
                                                      im.pixelsPerUnitMultiplier, im.fillCenter)) {
                const Vec4& a = q.rect;
                list->AddImageQuad(tex, Screen(At(c, a.x, a.y)), Screen(At(c, a.x, a.w)),
                                   Screen(At(c, a.z, a.w)), Screen(At(c, a.z, a.y)),
                                   {q.uv.x, q.uv.y}, {q.uv.x, q.uv.w}, {q.uv.z, q.uv.w},
                                   {q.uv.z, q.uv.y}, col);
            }
            return;
        }
        // The visible part of the rectangle in its own 0..1 coordinates.
        float u0 = 0, u1 = 1, v0 = 0, v1 = 1;
        float f = im.type == ImageType::Filled ? im.fillAmount() : 1;
        if (f <= 0) return;
        if (im.type == ImageType::Filled && im.fillMethod == FillMethod::Radial360 && f < 1) {
            Radial(im, c, f, tex, uvAt, col);
            return;
        }
        if (im.type == ImageType::Filled && im.fillMethod == FillMethod::Horizontal) {
            if (im.fillOrigin == 1)
                u0 = 1 - f;
            else
                u1 = f;
        } else if (im.type == ImageType::Filled && im.fillMethod == FillMethod::Vertical) {
            if (im.fillOrigin == 1)
                v0 = 1 - f;
            else
                v1 = f;
        }
        ImVec2 p[4] = {Screen(At(c, u0, v0)), Screen(At(c, u0, v1)), Screen(At(c, u1, v1)),
                       Screen(At(c, u1, v0))};
        if (!textured && Flat(p, col)) return;
        ImVec2 uv[4] = {uvAt(u0, v0), uvAt(u0, v1), uvAt(u1, v1), uvAt(u1, v0)};
        list->AddImageQuad(tex, p[0], p[1], p[2], p[3], uv[0], uv[1], uv[2], uv[3], col);
    }

    // An untextured, unturned rectangle large enough to be worth its own draw, filled flat;
    // false when it is to be drawn as ImGui's quad.
    bool Flat(const ImVec2 p[4], ImU32 col) {
        if (!renderer) return false;
        const ImVec2 lo{std::min(p[0].x, p[2].x), std::min(p[0].y, p[2].y)};
        const ImVec2 hi{std::max(p[0].x, p[2].x), std::max(p[0].y, p[2].y)};
        auto same = [](float a, float b) { return std::fabs(a - b) < 1e-3f; };
        const bool upright = (same(p[0].x, p[1].x) && same(p[2].x, p[3].x) &&
                              same(p[0].y, p[3].y) && same(p[1].y, p[2].y)) ||
                             (same(p[0].y, p[1].y) && same(p[2].y, p[3].y) &&
                              same(p[0].x, p[3].x) && same(p[1].x, p[2].x));
        if (!upright || (hi.x - lo.x) * (hi.y - lo.y) < kFlatRectShare * windowArea) return false;
        // The colour as ImGui's quad would have it: its 8-bit vertex colour times white.
        const ImVec4 c = ImGui::ColorConvertU32ToFloat4(col);
        FlatRects().push_back({renderer, lo, hi, {c.x, c.y, c.z, c.w}});
        list->AddCallback(FillFlatRect,
                          reinterpret_cast<void*>(static_cast<uintptr_t>(FlatRects().size() - 1)));
        list->AddCallback(ImDrawCallback_ResetRenderState, nullptr);
        return true;
    }

    // A camera's picture; nothing until the renderer has drawn the camera once.
    void Raw(const sl::RawImage& im, const RectTransform& rt) {
        if (!renderer || !im.texture) return;
        const GLuint id = renderer->TargetTexture(im.texture.get());
        if (!id) return;
        Color color = im.PictureColor();
        if (color.a <= 0) return;
        Vec2 c[4];
        rt.CanvasCorners(c);
        ImTextureID tex = reinterpret_cast<ImTextureID>(static_cast<intptr_t>(id));
        const Vec4 r = im.uvRect;  // v grows upwards, as the target's rows do
        list->AddImageQuad(tex, Screen(c[0]), Screen(c[1]), Screen(c[2]), Screen(c[3]),
                           ImVec2(r.x, r.y), ImVec2(r.x, r.w), ImVec2(r.z, r.w), ImVec2(r.z, r.y),
                           ToImColor(color));
    }

    template <class UvAt>
    void Radial(const sl::Image& im, const Vec2 c[4], float f, ImTextureID tex, UvAt uvAt,
                ImU32 col) {
        // A fan from the centre sweeping f of a full turn from the origin side.
        constexpr float kPi = std::numbers::pi_v<float>;
        const float startAngles[4] = {-kPi / 2, 0, kPi / 2, kPi};  // bottom, right, top, left
        float start = startAngles[std::clamp(im.fillOrigin, 0, 3)];
        float sweep = 2 * kPi * f * (im.fillClockwise ? -1.0f : 1.0f);
        // The rectangle's border is straight between its corners, so a fan through the start,
        // every corner passed and the end covers the wedge exactly.
        std::vector<float> angles{start};
        float dir = sweep < 0 ? -1.0f : 1.0f;
        for (int k = -8; k <= 8; ++k) {
            float corner = kPi / 4 + float(k) * kPi / 2;
            float along = (corner - start) * dir;
            if (along > 0 && along < std::fabs(sweep)) angles.push_back(corner);
        }
        std::sort(angles.begin() + 1, angles.end(),
                  [&](float x, float y) { return (x - start) * dir < (y - start) * dir; });
        angles.push_back(start + sweep);
        auto edge = [](float a) {
            // Ray from the centre of the unit square to its border.
            float dx = std::cos(a), dy = std::sin(a);
            float t = 0.5f / std::max(std::fabs(dx), std::fabs(dy));
            return Vec2(0.5f + dx * t, 0.5f + dy * t);
        };
        ImVec2 centerP = Screen(At(c, 0.5f, 0.5f)), centerUv = uvAt(0.5f, 0.5f);
        for (size_t i = 1; i < angles.size(); ++i) {
            Vec2 prev = edge(angles[i - 1]), next = edge(angles[i]);
            ImVec2 p[3] = {centerP, Screen(At(c, prev.x, prev.y)), Screen(At(c, next.x, next.y))};
            ImVec2 uv[3] = {centerUv, uvAt(prev.x, prev.y), uvAt(next.x, next.y)};
            Triangle(tex, p, uv, col);
        }
    }

    void Text(const sl::Text& t, const RectTransform& rt) {
        Color color = t.DrawColor();
        if (color.a <= 0 || t.text.empty()) return;
        // The text is laid out in the rectangle's own frame, unturned round its centre on the
        // screen, and its vertices are then turned by the rectangle's angle: a label on a
        // turned widget (or below one) reads along its widget.
        Vec2 c[4];
        rt.CanvasCorners(c);
        const ImVec2 s0 = Screen(c[0]), s1 = Screen(c[1]), s3 = Screen(c[3]);
        const ImVec2 centre = Screen(At(c, 0.5f, 0.5f));
        const float dx = s3.x - s0.x, dy = s3.y - s0.y;
        const float screenW = std::sqrt(dx * dx + dy * dy);
        const float screenH = std::hypot(s1.x - s0.x, s1.y - s0.y);
        const float angle = std::atan2(dy, dx);  // screen y points down
        const bool turned = std::fabs(angle) > 1e-4f;
        ImVec2 a{centre.x - screenW / 2, centre.y - screenH / 2},
            b{centre.x + screenW / 2, centre.y + screenH / 2};  // top left, bottom right
        const float height = std::hypot(c[1].x - c[0].x, c[1].y - c[0].y);
        float scaleY = screenH / std::max(1e-3f, height);
        float size = t.fontSize * (height > 0 ? scaleY : canvas->scaleFactor() * toDisplay.y);
        if (size < 1) return;
        const int firstVertex = list->VtxBuffer.Size;
        ImFont* font = LabelFont();
        float width = b.x - a.x;
        // Lay out lines (and wrap them to the rectangle when asked), then align each.
        std::vector<std::pair<const char*, const char*>> lines;
        const char* s = t.text.c_str();
        const char* end = s + t.text.size();
        while (s < end) {
            const char* nl = std::find(s, end, '\n');
            const char* lineEnd = nl;
            if (t.wrap && width > 0) {
                const char* cut = font->CalcWordWrapPositionA(size / font->FontSize, s, nl, width);
                if (cut > s && cut < nl) lineEnd = cut;
            }
            lines.emplace_back(s, lineEnd);
            s = (lineEnd == nl) ? nl + 1 : lineEnd;
            while (s < end && lineEnd != nl && *s == ' ') ++s;
        }
        float lineHeight = size;
        float total = lineHeight * float(lines.size());
        int align = int(t.alignment);
        int row = align / 3, column = align % 3;  // upper/middle/lower, left/centre/right
        float y = row == 0 ? a.y : row == 1 ? (a.y + b.y - total) * 0.5f : b.y - total;
        ImU32 col = ToImColor(color);
        for (auto [from, to] : lines) {
            float w = font->CalcTextSizeA(size, FLT_MAX, 0, from, to).x;
            float x = column == 0 ? a.x : column == 1 ? (a.x + b.x - w) * 0.5f : b.x - w;
            list->AddText(font, size, {x, y}, col, from, to);
            y += lineHeight;
        }
        if (turned) {
            const float cs = std::cos(angle), sn = std::sin(angle);
            for (int i = firstVertex; i < list->VtxBuffer.Size; ++i) {
                ImVec2& p = list->VtxBuffer[i].pos;
                const float px = p.x - centre.x, py = p.y - centre.y;
                p = {centre.x + px * cs - py * sn, centre.y + px * sn + py * cs};
            }
        }
    }

    void Tree(Transform& t, bool isRoot) {
        GameObject& obj = t.gameObject();
        if (!obj.activeInHierarchy() || obj.IsDestroyed()) return;
        if (!isRoot && obj.GetComponent<Canvas>()) return;  // drawn as a canvas of its own
        bool clipped = false;
        if (auto* mask = obj.GetComponent<RectMask>(); mask && mask->enabled()) {
            UiRect v = mask->VisibleCanvasRect();
            ImVec2 a = Screen({v.x, v.yMax()}), b = Screen({v.xMax(), v.y});
            list->PushClipRect(a, b, true);
            clipped = true;
        }
        if (auto* rt = obj.GetComponent<RectTransform>()) {
            if (auto* im = obj.GetComponent<sl::Image>(); im && im->enabled()) Image(*im, *rt);
            if (auto* raw = obj.GetComponent<sl::RawImage>(); raw && raw->enabled()) Raw(*raw, *rt);
            if (auto* tx = obj.GetComponent<sl::Text>(); tx && tx->enabled()) Text(*tx, *rt);
        }
        for (Transform* child : t.Children()) Tree(*child, false);
        if (clipped) list->PopClipRect();
    }
};

}  // namespace

void DrawUi(Engine& engine, int windowWidth, int windowHeight, GlRenderer* renderer) {
    if (windowWidth <= 0 || windowHeight <= 0) return;
    ImGuiIO& io = ImGui::GetIO();
    Painter painter{
        ImGui::GetBackgroundDrawList(),
        float(windowHeight),
        {io.DisplaySize.x / float(windowWidth), io.DisplaySize.y / float(windowHeight)}};
    painter.renderer = renderer;
    painter.windowArea = io.DisplaySize.x * io.DisplaySize.y;
    FlatRects().clear();
    Vec2 window{float(windowWidth), float(windowHeight)};
    for (Canvas* canvas : UiSystem::Canvases(engine)) {
        canvas->Layout(window);
        painter.canvas = canvas;
        painter.Tree(canvas->transform(), true);
    }
    Textures().CollectGarbage();
}

}  // namespace sl
