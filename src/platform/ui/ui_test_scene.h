#pragma once
// A scene for checking the UI drawing in a screenshot (assets/ui/uitest.json): a dark blue
// screen with one white image of 800 × 300 canvas units in the middle, filled from the left to
// 0.5, a sliced frame at the bottom left and a label turned on end at the right.
namespace sl {
class Engine;
class Resources;
// The frame sprite the layout slices.
void RegisterUiTestSprites(Resources& resources);
void BuildUiTestScene(Engine& engine);
}  // namespace sl
