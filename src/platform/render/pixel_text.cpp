/*
 * Turns a string into a texture by stamping ink squares onto a sheet already filled with paper.
 * DrawPixelText looks each character up in a constant glyph table and turns every marked cell into
 * a block of pixels. PixelFontHas asks the same lookup, so its answer agrees with what gets drawn.
 * Nothing is kept between calls.
 */
#include "platform/render/pixel_text.h"

#include <algorithm>
#include <array>
#include <cctype>

#include "platform/render/texture.h"

namespace sl {
namespace {

// Cells across and down a glyph. The drawing loop reads kW characters from each row string without
// looking for its end, so each string in the table must have at least five.
constexpr int kW = 5, kH = 7;

// Each glyph as seven rows of five cells, top row first; '#' is ink.
struct Glyph {
    // Stored as a capital where it is a letter: Find folds its argument before comparing, so a
    // lower-case entry would never match.
    char c;
    std::array<const char*, kH> rows;
};

constexpr Glyph kGlyphs[] = {
    {'A', {" ### ", "#   #", "#   #", "#####", "#   #", "#   #", "#   #"}},
    {'B', {"#### ", "#   #", "#   #", "#### ", "#   #", "#   #", "#### "}},
    {'C', {" ### ", "#   #", "#    ", "#    ", "#    ", "#   #", " ### "}},
    {'D', {"#### ", "#   #", "#   #", "#   #", "#   #", "#   #", "#### "}},
    {'E', {"#####", "#    ", "#    ", "#### ", "#    ", "#    ", "#####"}},
    {'F', {"#####", "#    ", "#    ", "#### ", "#    ", "#    ", "#    "}},
    {'G', {" ### ", "#   #", "#    ", "# ###", "#   #", "#   #", " ####"}},
    {'H', {"#   #", "#   #", "#   #", "#####", "#   #", "#   #", "#   #"}},
    {'I', {" ### ", "  #  ", "  #  ", "  #  ", "  #  ", "  #  ", " ### "}},
    {'J', {"  ###", "   # ", "   # ", "   # ", "   # ", "#  # ", " ##  "}},
    {'K', {"#   #", "#  # ", "# #  ", "##   ", "# #  ", "#  # ", "#   #"}},
    {'L', {"#    ", "#    ", "#    ", "#    ", "#    ", "#    ", "#####"}},
    {'M', {"#   #", "## ##", "# # #", "# # #", "#   #", "#   #", "#   #"}},
    {'N', {"#   #", "##  #", "# # #", "#  ##", "#   #", "#   #", "#   #"}},
    {'O', {" ### ", "#   #", "#   #", "#   #", "#   #", "#   #", " ### "}},
    {'P', {"#### ", "#   #", "#   #", "#### ", "#    ", "#    ", "#    "}},
    {'Q', {" ### ", "#   #", "#   #", "#   #", "# # #", "#  # ", " ## #"}},
    {'R', {"#### ", "#   #", "#   #", "#### ", "# #  ", "#  # ", "#   #"}},
    {'S', {" ####", "#    ", "#    ", " ### ", "    #", "    #", "#### "}},
    {'T', {"#####", "  #  ", "  #  ", "  #  ", "  #  ", "  #  ", "  #  "}},
    {'U', {"#   #", "#   #", "#   #", "#   #", "#   #", "#   #", " ### "}},
    {'V', {"#   #", "#   #", "#   #", "#   #", "#   #", " # # ", "  #  "}},
    {'W', {"#   #", "#   #", "#   #", "# # #", "# # #", "## ##", "#   #"}},
    {'X', {"#   #", "#   #", " # # ", "  #  ", " # # ", "#   #", "#   #"}},
    {'Y', {"#   #", "#   #", " # # ", "  #  ", "  #  ", "  #  ", "  #  "}},
    {'Z', {"#####", "    #", "   # ", "  #  ", " #   ", "#    ", "#####"}},
    {'0', {" ### ", "#   #", "#  ##", "# # #", "##  #", "#   #", " ### "}},
    {'1', {"  #  ", " ##  ", "  #  ", "  #  ", "  #  ", "  #  ", " ### "}},
    {'2', {" ### ", "#   #", "    #", "   # ", "  #  ", " #   ", "#####"}},
    {'3', {"#####", "   # ", "  #  ", "   # ", "    #", "#   #", " ### "}},
    {'4', {"   # ", "  ## ", " # # ", "#  # ", "#####", "   # ", "   # "}},
    {'5', {"#####", "#    ", "#### ", "    #", "    #", "#   #", " ### "}},
    {'6', {"  ## ", " #   ", "#    ", "#### ", "#   #", "#   #", " ### "}},
    {'7', {"#####", "    #", "   # ", "  #  ", " #   ", " #   ", " #   "}},
    {'8', {" ### ", "#   #", "#   #", " ### ", "#   #", "#   #", " ### "}},
    {'9', {" ### ", "#   #", "#   #", " ####", "    #", "   # ", " ##  "}},
    {'-', {"     ", "     ", "     ", " ### ", "     ", "     ", "     "}},
    {'.', {"     ", "     ", "     ", "     ", "     ", " ##  ", " ##  "}},
    {'!', {"  #  ", "  #  ", "  #  ", "  #  ", "  #  ", "     ", "  #  "}},
    {'&', {" ##  ", "#  # ", "# #  ", " #   ", "# # #", "#  # ", " ## #"}},
    {'\'', {"  #  ", "  #  ", " #   ", "     ", "     ", "     ", "     "}},
    {' ', {"     ", "     ", "     ", "     ", "     ", "     ", "     "}},
};

// The pointer leads into the constant table, so it stays valid and nobody frees it. Null means the
// font lacks the character.
const Glyph* Find(char c) {
    // toupper is undefined for negative values other than EOF, and bytes above 127 are negative
    // where char is signed, hence the cast.
    c = char(std::toupper(static_cast<unsigned char>(c)));
    for (const Glyph& g : kGlyphs)
        if (g.c == c) return &g;
    return nullptr;
}

}  // namespace

// A space counts as present, since it has a glyph with no ink.
bool PixelFontHas(char c) {
    return Find(c) != nullptr;
}

std::shared_ptr<Texture2D> DrawPixelText(const std::string& text, Color ink, Color paper,
                                         int scale) {
    // A scale of zero or less becomes 1, so the size below is never zero.
    scale = std::clamp(scale, 1, 64);
    // A letter is five cells and a one-cell gap; the margin is two cells all round.
    const int letters = std::max<int>(1, int(text.size()));
    const int margin = 2 * scale;
    // The last letter has no gap after it, so one cell is taken off. Two letters at scale 3 give 2
    // × 6 × 3 − 3 + 12 = 45 pixels. Empty text is measured as one letter and gives blank paper.
    // Wider results stop at 8192, within what Texture2D accepts.
    const int width = std::min(8192, letters * (kW + 1) * scale - scale + 2 * margin);
    const int height = kH * scale + 2 * margin;
    auto tex = std::make_shared<Texture2D>(width, height, paper);
    for (size_t i = 0; i < text.size(); ++i) {
        const Glyph* g = Find(text[i]);
        // The place comes from the index, so a skipped character still takes up its six cells. A
        // multi-byte UTF-8 character leaves one such gap for each byte.
        if (!g) continue;
        const int x0 = margin + int(i) * (kW + 1) * scale;
        for (int row = 0; row < kH; ++row)
            for (int col = 0; col < kW; ++col) {
                if (g->rows[size_t(row)][col] != '#') continue;
                // Texture rows run bottom up: the glyph's top row is the highest.
                const int y0 = margin + (kH - 1 - row) * scale;
                // One cell becomes a square of scale × scale pixels. At scale 2 the margin is 4,
                // so the top row fills y 16 and 17 and the bottom row y 4 and 5.
                for (int dy = 0; dy < scale; ++dy)
                    for (int dx = 0; dx < scale; ++dx) {
                        const int x = x0 + col * scale + dx;
                        // SetPixel throws outside the texture, and capped text runs past the right
                        // edge. No check is needed on y, because the height is never capped.
                        if (x < width) tex->SetPixel(x, y0 + dy, ink);
                    }
            }
    }
    tex->name = "PixelText/" + text;
    return tex;
}

}  // namespace sl
