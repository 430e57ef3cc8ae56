// Which variant of the lit program a draw takes: the light loop runs over the smallest fixed
// count that holds the draw's lights, and projectors have variants of their own.
#include <gtest/gtest.h>

#ifdef SL_HAVE_DESKTOP
#include <set>

#include "platform/desktop/gl_shaders.h"

namespace sl {
namespace {

using namespace GlShaders;

int LoopLength(int variant) {
    return kLightBucketSize[(variant / kLitFeatures) % kLightBuckets];
}

TEST(LitVariants, TheLightLoopHoldsEveryLightAndNoMoreThanTheNextFixedCount) {
    const struct {
        int lights, loop;
    } cases[] = {{0, 0}, {1, 1}, {2, 2}, {3, 4}, {4, 4}, {5, 8}, {8, 8}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.lights);
        const int v = LitVariant(kLitLit | kLitShadows, c.lights, false);
        EXPECT_EQ(LoopLength(v), c.loop);
        EXPECT_EQ(v % kLitFeatures, kLitLit | kLitShadows);  // the features stay as asked
        EXPECT_LT(v, kLitVariants);
    }
}

TEST(LitVariants, EveryCombinationHasAVariantOfItsOwn) {
    std::set<int> seen;
    for (int f = 0; f < kLitFeatures; ++f)
        for (int bucket = 0; bucket < kLightBuckets; ++bucket)
            for (bool projectors : {false, true}) {
                const int v = LitVariant(f, kLightBucketSize[bucket], projectors);
                ASSERT_GE(v, 0);
                ASSERT_LT(v, kLitVariants);
                EXPECT_TRUE(seen.insert(v).second) << "features " << f << ", bucket " << bucket;
            }
    EXPECT_EQ(int(seen.size()), kLitVariants);
    // With projectors and without, the same lights: two programs.
    EXPECT_NE(LitVariant(kLitLit, 2, true), LitVariant(kLitLit, 2, false));
}

}  // namespace
}  // namespace sl
#endif
