#pragma once
// A scene for checking the UI drawing in a screenshot: a dark blue screen with one white image
// of 800 × 300 canvas units in the middle, filled from the left to 0.5 (assets/ui/uitest.json).
namespace sl {
class Engine;
void BuildUiTestScene(Engine& engine);
}  // namespace sl
