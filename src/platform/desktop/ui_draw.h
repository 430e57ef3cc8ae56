#pragma once
// Draws every active canvas of the UI model through ImGui's draw lists (images with their
// sprite, colour and fill, texts, the tints of buttons, masks as clip rectangles, and the
// pictures cameras drew into their target textures), scaled from each canvas's reference
// resolution to the window. The shell calls it inside its ImGui frame, after the scene. With a
// renderer, large flat rectangles are filled by it in their place among the widgets.
namespace sl {
class Engine;
class GlRenderer;
void DrawUi(Engine& engine, int windowWidth, int windowHeight, GlRenderer* renderer = nullptr);
}  // namespace sl
