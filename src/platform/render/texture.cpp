/*
 * Keeps images as RGBA bytes with rows running bottom up, and converts to and from float colours
 * only when pixels are read or written. The methods that change pixels also raise a version
 * number, and a cube texture adds up those of its six faces, so a change can be noticed by
 * comparing numbers. PNG and cube files come in through loaders that return null and fill in an
 * error text; the functions registered with Resources log that text. The stb image code is
 * compiled into this file, so its implementation macros must not be defined in a second one.
 */
#include "platform/render/texture.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <nlohmann/json.hpp>
#include <stdexcept>

#include "platform/core/log.h"
#include "platform/core/resources.h"

#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STBI_ONLY_PNG
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wsign-compare"
#include <stb_image.h>
#include <stb_image_write.h>
#pragma GCC diagnostic pop

namespace sl {

namespace {
// Rounds to the nearest step, so 0.5 becomes 128 and not 127. Values outside 0 to 1 are clamped
// first, as they would wrap round in a byte. A byte sent through ToFloat and back is unchanged.
uint8_t ToByte(float v) {
    return uint8_t(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
}
float ToFloat(uint8_t b) {
    return float(b) / 255.0f;
}
}  // namespace

// The size is checked before any memory is taken; the largest texture allowed needs 1 GiB. The
// resize must come before Fill, which only writes over bytes already there.
Texture2D::Texture2D(int width, int height, Color fill) : width_(width), height_(height) {
    if (width <= 0 || height <= 0 || width > 16384 || height > 16384)
        throw std::invalid_argument("texture size " + std::to_string(width) + "x" +
                                    std::to_string(height) + " is out of range (1..16384)");
    pixels_.resize(size_t(width) * size_t(height) * 4);
    Fill(fill);
}

// Throws outside the texture whatever the wrap mode; wrapping is left to GetPixelBilinear. In a
// texture 8 wide, pixel (3, 2) starts at byte (2 × 8 + 3) × 4 = 76.
Color Texture2D::GetPixel(int x, int y) const {
    if (x < 0 || y < 0 || x >= width_ || y >= height_)
        throw std::out_of_range("pixel (" + std::to_string(x) + ", " + std::to_string(y) +
                                ") is outside texture '" + name + "'");
    const uint8_t* p = &pixels_[(size_t(y) * size_t(width_) + size_t(x)) * 4];
    return {ToFloat(p[0]), ToFloat(p[1]), ToFloat(p[2]), ToFloat(p[3])};
}

// Raises the version once for each pixel. For a whole image, SetPixels or Fill raises it once.
void Texture2D::SetPixel(int x, int y, Color c) {
    if (x < 0 || y < 0 || x >= width_ || y >= height_)
        throw std::out_of_range("pixel (" + std::to_string(x) + ", " + std::to_string(y) +
                                ") is outside texture '" + name + "'");
    uint8_t* p = &pixels_[(size_t(y) * size_t(width_) + size_t(x)) * 4];
    p[0] = ToByte(c.r);
    p[1] = ToByte(c.g);
    p[2] = ToByte(c.b);
    p[3] = ToByte(c.a);
    ++version_;
}

// Pixel centres lie at half steps, hence the −0.5. In a texture 4 wide, u 0.5 gives fx 1.5, an
// equal mix of columns 1 and 2. At u 0 it gives −0.5: clamping reads column 0 twice, while
// repeating mixes columns 3 and 0.
Color Texture2D::GetPixelBilinear(float u, float v) const {
    auto wrap = [this](int i, int n) {
        if (wrapMode == WrapMode::Clamp) return std::clamp(i, 0, n - 1);
        // The remainder keeps the sign of i, so −1 in a width of 4 gives −1 and needs the added 4
        // to become column 3.
        int m = i % n;
        return m < 0 ? m + n : m;
    };
    float fx = u * float(width_) - 0.5f, fy = v * float(height_) - 0.5f;
    // floor, not a plain cast: a cast would turn −0.5 into 0 and make the blend weight negative.
    int x0 = int(std::floor(fx)), y0 = int(std::floor(fy));
    float tx = fx - float(x0), ty = fy - float(y0);
    auto at = [&](int x, int y) { return GetPixel(wrap(x, width_), wrap(y, height_)); };
    Color a = at(x0, y0), b = at(x0 + 1, y0), c = at(x0, y0 + 1), d = at(x0 + 1, y0 + 1);
    auto mix = [](Color p, Color q, float t) {
        return Color{p.r + (q.r - p.r) * t, p.g + (q.g - p.g) * t, p.b + (q.b - p.b) * t,
                     p.a + (q.a - p.a) * t};
    };
    return mix(mix(a, b, tx), mix(c, d, tx), ty);
}

// The colour is converted once and copied. The byte count is always a multiple of four, since
// SetPixels accepts no other size.
void Texture2D::Fill(Color c) {
    const uint8_t px[4] = {ToByte(c.r), ToByte(c.g), ToByte(c.b), ToByte(c.a)};
    for (size_t i = 0; i < pixels_.size(); i += 4) std::memcpy(&pixels_[i], px, 4);
    ++version_;
}

// Takes a whole image in the same layout, bottom row first. On a wrong size it throws before
// anything changes, so the old pixels and version stay.
void Texture2D::SetPixels(std::vector<uint8_t> rgba) {
    if (rgba.size() != pixels_.size())
        throw std::invalid_argument("texture '" + name + "' takes " +
                                    std::to_string(pixels_.size()) + " bytes, got " +
                                    std::to_string(rgba.size()));
    pixels_ = std::move(rgba);
    ++version_;
}

std::shared_ptr<Texture2D> Texture2D::Solid(Color c, int size) {
    auto t = std::make_shared<Texture2D>(size, size, c);
    t->name = "solid";
    return t;
}

std::shared_ptr<Texture2D> Texture2D::Checker(Color a, Color b, int size, int cells) {
    auto t = std::make_shared<Texture2D>(size, size, a);
    t->name = "checker";
    // Both limits keep the division valid: no cells counts as one, and more cells than pixels
    // gives squares of one pixel. Size 10 with 4 cells gives squares of 2, so five fit across.
    const int cell = std::max(1, size / std::max(1, cells));
    // Two rows are made pixel by pixel (one starting on each colour) and copied down the
    // texture: scenes make several of these at load, in runs that may never draw them.
    const uint8_t pb[4] = {ToByte(b.r), ToByte(b.g), ToByte(b.b), ToByte(b.a)};
    const size_t rowBytes = size_t(size) * 4;
    std::vector<uint8_t>& px = t->pixels_;
    // The first row of the second band. With a single cell there is no such band, and the min
    // keeps the pointer inside the buffer though nothing is then copied from it.
    uint8_t* shifted = px.data() + size_t(std::min(cell, size - 1)) * rowBytes;
    // The constructor has already filled everything with `a`, so only the odd squares need
    // writing.
    for (int x = 0; x < size; ++x)
        if ((x / cell) % 2) std::memcpy(px.data() + size_t(x) * 4, pb, 4);
    if (cell < size)  // the first row of the second band, still all `a`
        for (int x = 0; x < size; ++x)
            if ((x / cell) % 2 == 0) std::memcpy(shifted + size_t(x) * 4, pb, 4);
    for (int y = 1; y < size; ++y) {
        // With squares of 16, rows 1 to 15 copy row 0, rows 17 to 31 copy row 16, and row 32 goes
        // back to row 0. Row 16 is its own source and is left alone, as memcpy must not be given
        // overlapping memory.
        const uint8_t* from = (y / cell) % 2 ? shifted : px.data();
        uint8_t* to = px.data() + size_t(y) * rowBytes;
        if (to != from) std::memcpy(to, from, rowBytes);
    }
    // The rows were written straight into the buffer, past SetPixel, so the version is raised by
    // hand.
    ++t->version_;
    return t;
}

std::shared_ptr<Texture2D> Texture2D::VerticalGradient(Color bottom, Color top, int w, int h) {
    auto t = std::make_shared<Texture2D>(w, h, bottom);
    t->name = "gradient";
    // Repeating would blend the top row into the bottom one at the edges.
    t->wrapMode = WrapMode::Clamp;
    for (int y = 0; y < h; ++y) {
        // Runs from 0 on the bottom row to 1 on the top row. A single row would divide by zero, so
        // it takes the bottom colour.
        float k = h > 1 ? float(y) / float(h - 1) : 0.0f;
        Color c{bottom.r + (top.r - bottom.r) * k, bottom.g + (top.g - bottom.g) * k,
                bottom.b + (top.b - bottom.b) * k, bottom.a + (top.a - bottom.a) * k};
        for (int x = 0; x < w; ++x) t->SetPixel(x, y, c);
    }
    return t;
}

// A size out of range throws from the first face's constructor.
CubeTexture::CubeTexture(int size, Color fill) : size_(size) {
    for (int i = 0; i < 6; ++i) faces_.emplace_back(size, size, fill);
}

Texture2D& CubeTexture::Face(int index) {
    if (index < 0 || index >= 6) throw std::out_of_range("cube face " + std::to_string(index));
    return faces_[size_t(index)];
}
const Texture2D& CubeTexture::Face(int index) const {
    if (index < 0 || index >= 6) throw std::out_of_range("cube face " + std::to_string(index));
    return faces_[size_t(index)];
}

// Face versions only count up, so a write to one face raises the sum.
uint64_t CubeTexture::Version() const {
    uint64_t v = 0;
    for (const Texture2D& f : faces_) v += f.Version();
    return v;
}

// Maps a place on a face, s and t from 0 to 1, to a direction from the cube's centre. Faces go +x,
// −x, +y, −y, +z, −z. Face 0 at s 0, t 0 gives (1, 1, 1), so the result is not of unit length. On
// the four side faces t 0 is the edge towards +y.
Vec3 CubeTexture::FaceDirection(int face, float s, float t) {
    const float sc = 2 * s - 1, tc = 2 * t - 1;
    switch (face) {
        case 0:
            return {1, -tc, -sc};
        case 1:
            return {-1, -tc, sc};
        case 2:
            return {sc, 1, tc};
        case 3:
            return {sc, -1, -tc};
        case 4:
            return {sc, -tc, 1};
        case 5:
            return {-sc, -tc, -1};
        default:
            throw std::out_of_range("cube face " + std::to_string(face));
    }
}

std::shared_ptr<CubeTexture> CubeTexture::FromDirections(int size,
                                                         const std::function<Color(Vec3)>& colour) {
    auto cube = std::make_shared<CubeTexture>(size);
    for (int f = 0; f < 6; ++f) {
        Texture2D& face = cube->Face(f);
        face.wrapMode = WrapMode::Clamp;
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x) {
                // The added half samples pixel centres: a face of size 2 is read at 0.25 and 0.75,
                // never on the seam between faces.
                const Vec3 d = FaceDirection(f, (float(x) + 0.5f) / float(size),
                                             (float(y) + 0.5f) / float(size));
                // The callback gets a unit vector. The length cannot be zero, because one
                // component is always 1 or −1.
                face.SetPixel(x, y, colour(d / std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z)));
            }
    }
    return cube;
}

// All six faces must load and fit; the first failure returns null with the reason in `error`, and
// no partly filled cube gets out.
std::shared_ptr<CubeTexture> LoadCubeTexture(const std::filesystem::path& file,
                                             std::string& error) {
    nlohmann::json doc;
    try {
        std::ifstream in(file);
        if (!in) {
            error = "cannot read cube texture " + file.string();
            return nullptr;
        }
        doc = nlohmann::json::parse(in);
    } catch (const std::exception& e) {
        error = "cube texture " + file.string() + ": not JSON: " + e.what();
        return nullptr;
    }
    // The order must match the face numbers of FaceDirection, as the index picks both the key and
    // the face.
    static const char* const kFaces[6] = {"px", "nx", "py", "ny", "pz", "nz"};
    std::shared_ptr<CubeTexture> cube;
    for (int f = 0; f < 6; ++f) {
        const char* key = kFaces[f];
        // contains comes before the lookup because doc[key] would add a missing key as null.
        if (!doc.is_object() || !doc.contains(key) || !doc[key].is_string()) {
            error = "cube texture " + file.string() + ": \"" + key + "\" names no face file";
            return nullptr;
        }
        // Face names are taken relative to the cube file's own folder.
        const std::filesystem::path face = file.parent_path() / doc[key].get<std::string>();
        auto tex = LoadPng(face, error);
        if (!tex) {
            // LoadPng has already put its reason in `error`; the new text is built around it
            // before it is replaced.
            error = "cube texture " + file.string() + ": face \"" + key + "\": " + error;
            return nullptr;
        }
        if (tex->width() != tex->height() || (cube && tex->width() != cube->size())) {
            error = "cube texture " + file.string() + ": face \"" + key + "\" (" +
                    face.filename().string() + ") is " + std::to_string(tex->width()) + "x" +
                    std::to_string(tex->height()) + "; the faces are square and of one size";
            return nullptr;
        }
        // The size is known only once the first face is loaded; later faces are compared with it
        // above, so SetPixels always gets the byte count it wants.
        if (!cube) cube = std::make_shared<CubeTexture>(tex->width());
        cube->Face(f).SetPixels(tex->Pixels());
        cube->Face(f).wrapMode = WrapMode::Clamp;
    }
    cube->name = file.stem().string();
    return cube;
}

std::shared_ptr<Sprite> Sprite::FromTexture(std::shared_ptr<Texture2D> tex, std::string name) {
    auto s = std::make_shared<Sprite>();
    // The texture's name and size are read before the pointer is moved away below. A null texture
    // gives a sprite that keeps its default rect.
    s->name = name.empty() && tex ? tex->name : std::move(name);
    if (tex) s->rect = {0, 0, float(tex->width()), float(tex->height())};
    s->texture = std::move(tex);
    return s;
}

// Turns x, y, width and height in pixels into two corners from 0 to 1. A rect of (16, 0, 16, 32)
// on a 64 × 32 texture gives (0.25, 0, 0.5, 1). Without a texture there is nothing to divide by,
// so the whole range is returned.
Vec4 Sprite::UvRect() const {
    if (!texture) return {0, 0, 1, 1};
    float w = float(texture->width()), h = float(texture->height());
    return {rect.x / w, rect.y / h, (rect.x + rect.z) / w, (rect.y + rect.w) / h};
}

std::shared_ptr<Texture2D> LoadPng(const std::filesystem::path& file, std::string& error) {
    int w = 0, h = 0, n = 0;
    stbi_set_flip_vertically_on_load(1);  // our rows run bottom up
    // The final 4 asks for RGBA whatever the file holds; `n` receives the file's own channel count
    // and is not used.
    unsigned char* data = stbi_load(file.string().c_str(), &w, &h, &n, 4);
    if (!data) {
        error = "cannot read image " + file.string() + ": " + stbi_failure_reason();
        return nullptr;
    }
    auto tex = std::make_shared<Texture2D>(w, h);
    tex->name = file.stem().string();
    // The bytes are copied into a vector of our own, so stb's buffer can be freed straight after.
    tex->SetPixels(std::vector<uint8_t>(data, data + size_t(w) * size_t(h) * 4));
    stbi_image_free(data);
    return tex;
}

bool SavePng(const std::filesystem::path& file, int width, int height,
             const std::vector<uint8_t>& rgbaBottomUp, std::string& error) {
    // The writer reads width × height × 4 bytes without knowing the buffer's length, so a mismatch
    // is refused here.
    if (width <= 0 || height <= 0 || rgbaBottomUp.size() != size_t(width) * size_t(height) * 4) {
        error = "cannot write " + file.string() + ": pixel data does not match " +
                std::to_string(width) + "x" + std::to_string(height);
        return false;
    }
    // PNG rows run top down, so ours are flipped on writing, the reverse of what LoadPng does.
    stbi_flip_vertically_on_write(1);
    if (!stbi_write_png(file.string().c_str(), width, height, 4, rgbaBottomUp.data(), width * 4)) {
        error = "cannot write " + file.string();
        return false;
    }
    return true;
}

void RegisterImageLoaders(Resources& resources) {
    auto load = [](const std::filesystem::path& file) {
        std::string error;
        auto tex = LoadPng(file, error);
        if (!tex) Log::Error(error);
        return tex;
    };
    resources.RegisterLoader<Texture2D>({".png"}, load);
    // `load` is captured by copy because this function has returned by the time a file is loaded.
    // A sprite decodes the PNG itself and does not ask Resources for the texture.
    resources.RegisterLoader<Sprite>({".png"}, [load](const std::filesystem::path& file) {
        auto tex = load(file);
        return tex ? Sprite::FromTexture(tex) : nullptr;
    });
    resources.RegisterLoader<CubeTexture>({".cube"}, [](const std::filesystem::path& file) {
        std::string error;
        auto cube = LoadCubeTexture(file, error);
        if (!cube) Log::Error(error);
        return cube;
    });
}

}  // namespace sl
