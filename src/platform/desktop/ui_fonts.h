#pragma once
// The typeface the game's labels are drawn in. The shell calls LoadUiFonts once after creating
// the ImGui context and before its first frame (the font atlas cannot change inside a frame);
// without it, or when no typeface file is found, labels use ImGui's built-in font.
namespace sl {
// Labels are rasterised this large and drawn scaled down, so big HUD numbers stay crisp.
inline constexpr float kUiFontPixels = 64.0f;
// True when a scalable typeface was loaded for the UI.
bool LoadUiFonts();
}  // namespace sl
