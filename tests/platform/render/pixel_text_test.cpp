#include "platform/render/pixel_text.h"

#include <gtest/gtest.h>

#include "platform/render/texture.h"

namespace sl {
namespace {

TEST(PixelText, LettersLandInTheirCellsAndUnknownOnesLeaveAGap) {
    const Color ink(0, 0, 0, 1), paper(1, 1, 1, 1);
    // "Hi?": two letters, lower case folded, and a mark the font does not have.
    auto t = DrawPixelText("Hi?", ink, paper, 2);
    ASSERT_EQ(t->width(), (3 * 6 - 1 + 4) * 2);
    ASSERT_EQ(t->height(), 11 * 2);
    auto inked = [&](int cellX, int cellY) {  // a cell counted from the glyphs' top left
        const int x = 4 + cellX * 2, y = t->height() - 1 - (4 + cellY * 2);
        return t->GetPixel(x, y).r < 0.5f;
    };
    // H: both sides down its height, the bar in its middle row only.
    for (int row = 0; row < 7; ++row) {
        EXPECT_TRUE(inked(0, row) && inked(4, row)) << row;
        EXPECT_EQ(inked(2, row), row == 3) << row;
    }
    EXPECT_FALSE(inked(5, 0));                        // the gap after a letter
    EXPECT_TRUE(inked(6 + 2, 0) && inked(6 + 2, 6));  // I's stem
    for (int row = 0; row < 7; ++row)
        for (int col = 0; col < 5; ++col) EXPECT_FALSE(inked(12 + col, row));  // '?' is a gap
    EXPECT_EQ(t->GetPixel(0, 0).r, 1);  // the margin is paper
    EXPECT_TRUE(PixelFontHas('g'));
    EXPECT_FALSE(PixelFontHas('?'));
}

}  // namespace
}  // namespace sl
