#pragma once
// Draws every active canvas of the UI model through ImGui's draw lists (images with their
// sprite, colour and fill, texts, the tints of buttons, masks as clip rectangles), scaled from
// each canvas's reference resolution to the window. The shell calls it inside its ImGui frame.
namespace sl {
class Engine;
void DrawUi(Engine& engine, int windowWidth, int windowHeight);
}  // namespace sl
