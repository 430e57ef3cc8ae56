#pragma once
// Words drawn into a texture with a small built-in block font (5 × 7 cells a letter), for signs
// and boards in the 3D world: capitals, digits, space and a few marks. Other characters draw as
// a gap, so a sign never shows a wrong letter.
#include <memory>
#include <string>

#include "platform/core/math_types.h"

namespace sl {

class Texture2D;

// The text on `paper`, each font cell `scale` pixels, with a margin of two cells round it: a
// texture (5 + 1) × letters − 1 + 4 cells wide and 11 cells high. Lower-case letters are drawn
// as capitals.
std::shared_ptr<Texture2D> DrawPixelText(const std::string& text, Color ink, Color paper,
                                         int scale);

// Whether the font has a glyph for `c` (after folding to capitals).
bool PixelFontHas(char c);

}  // namespace sl
