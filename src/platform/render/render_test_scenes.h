#pragma once
// Scenes for looking at the renderer: what the desktop screenshot test and the desktop
// benchmark draw. They use nothing of the game.
namespace sl {

class Engine;

// A red cube straight ahead of the main camera on a plain grey background.
void BuildRenderTestScene(Engine& engine);
// A city block of `objectCount` lit boxes, spheres and cylinders under the sky at late
// afternoon, with street lamps, a smoking chimney, a sun flare and a blob-shadow projector.
void BuildRenderBenchScene(Engine& engine, int objectCount = 2000);
// Flat-coloured (unlit) boxes on grey where culling and merging could go wrong, seen by a camera
// at the origin looking along +z (60° vertical): at 10 m ahead the view spans ±5.77 m up and
// down and, at 16:9, ±10.26 m across.
//  - red, static, stretched 4 × 2 × 0.5: its centre (−11.26, 0, 10) lies left of the view, its
//    right metre inside it;
//  - green, five of one mesh (instanced): centres at y 6.2, above the view, their bottoms inside;
//  - blue, static, two merged, at (3, −1, 10) and (6, −1, 10); yellow, the same mesh not
//    static, at (−3, −1, 10).
void BuildRenderCullTestScene(Engine& engine);
// The off-screen cameras and flare occlusion, seen by a camera at the origin looking along +z
// (60° vertical) on grey:
//  - a second camera draws a magenta cube on green into a 64 × 64 target texture that a UI
//    picture shows in the bottom-left 160 × 90 of a 640 × 360 canvas;
//  - a blue wall (6 × 6 at (4, 0, 10)) hides a flare at (4, 0, 14); another flare at (−4, 0, 14)
//    stands in the open.
void BuildRenderTargetTestScene(Engine& engine);

// Decals: two unlit blue quads side by side at z 10, each wearing one texture (opaque white on
// its left half, clear black on its right). The left quad's material has an overlay colour
// (red), so it wears the texture as a decal: red on its left half, blue on its right. The right
// quad has none and multiplies: blue, then black.
void BuildRenderDecalTestScene(Engine& engine);

}  // namespace sl
