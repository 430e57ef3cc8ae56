#pragma once
// The "uikit" scene: every panel of the UI kit on one canvas, opened from a menu bar.
namespace sl {
class Engine;
void BuildUiKitScene(Engine& engine);
}  // namespace sl
