#pragma once
// GLSL sources of the renderer's programs (OpenGL 3.3 core).
namespace sl::GlShaders {

extern const char* const kLitVertex;
extern const char* const kLitFragment;  // no #version line: variants put theirs first
inline constexpr int kMaxLights = 8;
// Feature bits of the lit program's variants.
// kLitReflect (a reflection cube on a lit material) is built with kLitLit only.
inline constexpr int kLitLit = 1, kLitHasTex = 2, kLitShadows = 4, kLitReflect = 8,
                     kLitFeatures = 16;
// Lit variants also differ in how many point and spot lights their loop runs over (a fixed
// count, so that a draw near two lamps does not pay for eight) and in whether they take
// projectors at all: variant = features + kLitFeatures × (bucket + kLightBuckets × projectors).
inline constexpr int kLightBuckets = 5;
inline constexpr int kLightBucketSize[kLightBuckets] = {0, 1, 2, 4, 8};
inline constexpr int kLitVariants = kLitFeatures * kLightBuckets * 2;
// The variant of `features` for `lights` lights (at most kMaxLights) and any projectors.
int LitVariant(int features, int lights, bool projectors);
static_assert(kLightBucketSize[kLightBuckets - 1] == kMaxLights);
extern const char* const kShadowVertex;
extern const char* const kShadowFragment;
extern const char* const kSkyVertex;
extern const char* const kSkyFragment;
extern const char* const kSpriteVertex;  // particles and flares: position, uv, colour
extern const char* const kSpriteFragment;
extern const char* const kPostVertex;    // full-screen passes
extern const char* const kFillFragment;  // one flat colour (the UI's large rectangles)
extern const char* const kCopyFragment;
extern const char* const kBlurFragment;

// Per-instance vertex data of the lit and shadow programs: the model matrix from location 3 (four
// columns), then the normal matrix from location 7 (three columns).
inline constexpr int kInstanceModelLocation = 3;
inline constexpr int kInstanceNormalLocation = 7;
inline constexpr int kInstanceFloats = 16 + 9;
inline constexpr int kMaxProjectors = 4;

}  // namespace sl::GlShaders
