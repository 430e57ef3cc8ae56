// Priced demand in the stand-in networks: a load fills only when the sampled bid reaches the
// unit's floor, and the fill pays the bid.
#include <gtest/gtest.h>

#include "platform/core/engine.h"
#include "platform/sdk/ad_sandbox.h"

namespace sl {
namespace {

TEST(AdFloors, HigherFloorsFillLessAndEveryFillPaysAtLeastItsFloor) {
    Engine engine(EngineOptions{SL_TEST_ASSETS, 1});
    SandboxProfile p;
    p.seed = 11;
    AdSandbox sb(engine, p);
    struct Case {
        double floor;
        double lo, hi;  // expected share of fills for bids around 4 (log-normal, 0.5)
    };
    const Case cases[] = {{0, 0.99, 1.0}, {2, 0.85, 0.97}, {5, 0.25, 0.42}, {20, 0, 0.01}};
    for (const Case& c : cases) {
        SandboxUnitProfile u;
        u.fillRate = 1;
        u.ecpm = 4;
        u.ecpmSpread = 0.5;
        u.floor = c.floor;
        int fills = 0;
        const int n = 4000;
        for (int i = 0; i < n; ++i) {
            double revenue = -1;
            if (sb.NextLoadOutcome(u, 1000 + i, &revenue) == LoadOutcome::Fill) {
                ++fills;
                EXPECT_GE(revenue * 1000, c.floor);
            }
        }
        double share = double(fills) / n;
        EXPECT_GE(share, c.lo) << c.floor;
        EXPECT_LE(share, c.hi) << c.floor;
    }
    // Without a price the fixed revenue is paid, and the script still comes first.
    SandboxUnitProfile fixed;
    fixed.revenue = 0.007;
    fixed.script = {LoadOutcome::NoFill};
    double revenue = 0;
    EXPECT_EQ(sb.NextLoadOutcome(fixed, 0, &revenue), LoadOutcome::NoFill);
    EXPECT_EQ(sb.NextLoadOutcome(fixed, 1, &revenue), LoadOutcome::Fill);
    EXPECT_DOUBLE_EQ(revenue, 0.007);
}

}  // namespace
}  // namespace sl
