#pragma once
// Textures, cube textures and sprites: plain pixel data the renderer uploads when it first
// meets them (and again when `Version()` changes). Procedural textures are made in code; PNG
// files load through LoadPng.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/math_types.h"

namespace sl {

enum class FilterMode { Point, Bilinear };
enum class WrapMode { Repeat, Clamp };

// RGBA, 8 bits per channel, rows from the bottom up (as the GPU reads them).
class Texture2D {
  public:
    Texture2D(int width, int height, Color fill = Color::White());

    int width() const { return width_; }
    int height() const { return height_; }
    std::string name;
    FilterMode filterMode = FilterMode::Bilinear;
    WrapMode wrapMode = WrapMode::Repeat;

    // Coordinates outside the texture are refused with std::out_of_range.
    Color GetPixel(int x, int y) const;
    void SetPixel(int x, int y, Color c);
    // Bilinear sample at uv in [0, 1] (wrapped or clamped by wrapMode).
    Color GetPixelBilinear(float u, float v) const;
    void Fill(Color c);
    const std::vector<uint8_t>& Pixels() const { return pixels_; }
    // Takes RGBA8 bytes, rows bottom up; the size must be width × height × 4.
    void SetPixels(std::vector<uint8_t> rgba);
    // Bumped by every change, so the renderer knows to upload again.
    uint64_t Version() const { return version_; }

    // Procedural helpers.
    static std::shared_ptr<Texture2D> Solid(Color c, int size = 4);
    static std::shared_ptr<Texture2D> Checker(Color a, Color b, int size = 64, int cells = 8);
    static std::shared_ptr<Texture2D> VerticalGradient(Color bottom, Color top, int w = 4,
                                                       int h = 64);

  private:
    int width_, height_;
    std::vector<uint8_t> pixels_;
    uint64_t version_ = 1;
};

// Six faces in the order +x, −x, +y, −y, +z, −z, laid out as the GPU reads a cube map: a
// direction's largest component picks the face, the other two the pixel (FaceDirection).
class CubeTexture {
  public:
    explicit CubeTexture(int size, Color fill = Color::White());
    int size() const { return size_; }
    std::string name;
    Texture2D& Face(int index);  // 0..5; anything else throws std::out_of_range
    const Texture2D& Face(int index) const;
    // Bumped by a change of any face.
    uint64_t Version() const;

    // The direction (not normalised) that pixel centre (s, t) of a face looks along, s and t in
    // 0..1 with t = 0 the face's first row. Unlike a Texture2D, a face's first row is its top:
    // on the four side faces it looks up.
    static Vec3 FaceDirection(int face, float s, float t);
    // A cube whose every pixel is `colour(direction)` (direction normalised): an environment
    // drawn in code.
    static std::shared_ptr<CubeTexture> FromDirections(int size,
                                                       const std::function<Color(Vec3)>& colour);

  private:
    int size_;
    std::vector<Texture2D> faces_;
};

// A rectangle of a texture, in texture pixels, with a pivot in [0, 1] of the rectangle.
struct Sprite {
    std::string name;
    std::shared_ptr<Texture2D> texture;
    Vec4 rect{0, 0, 0, 0};  // x, y, width, height in pixels
    Vec2 pivot{0.5f, 0.5f};
    float pixelsPerUnit = 100;
    // The 9-slice border in pixels (left, bottom, right, top): what a sliced image keeps at
    // its size in the corners and stretches along the edges. Zero: no slicing.
    Vec4 border{0, 0, 0, 0};

    // The whole texture as a sprite.
    static std::shared_ptr<Sprite> FromTexture(std::shared_ptr<Texture2D> tex,
                                               std::string name = {});
    // uv rectangle (x0, y0, x1, y1) in [0, 1].
    Vec4 UvRect() const;
};

// Reads a PNG (or any format the image reader knows) into a texture. Null with a message in
// `error` naming the file when it cannot be read.
std::shared_ptr<Texture2D> LoadPng(const std::filesystem::path& file, std::string& error);
// Writes RGBA8 pixels, rows bottom up, as a PNG. False with a message when it cannot.
bool SavePng(const std::filesystem::path& file, int width, int height,
             const std::vector<uint8_t>& rgbaBottomUp, std::string& error);

// Reads a cube texture from a small JSON file naming its six square PNG faces of one size,
// relative to the file: {"px": "a.png", "nx": ..., "py": ..., "ny": ..., "pz": ..., "nz": ...}.
// Null with a message in `error` naming the file and the face when it cannot be read.
std::shared_ptr<CubeTexture> LoadCubeTexture(const std::filesystem::path& file, std::string& error);

class Resources;
// Lets `resources.load<Texture2D>("Misc/MainBuildingAtlasDay")` and `load<Sprite>(...)` read PNG
// files under the data folder, and `load<CubeTexture>(...)` ".cube" files. A file that cannot be
// read is logged with its path and loads as null, as a missing one does.
void RegisterImageLoaders(Resources& resources);

}  // namespace sl
