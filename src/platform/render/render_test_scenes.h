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

}  // namespace sl
