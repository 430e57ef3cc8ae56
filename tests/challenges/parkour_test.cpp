// The parkour: returning to the last checkpoint, skipping one for a diamond, a fall, the
// course kept for a retry.
#include "challenge_fixture.h"
#include "platform/physics/rigidbody.h"

namespace sl {
namespace {

class ParkourTest : public ChallengeSceneTest {
  protected:
    Vec3 CarAt() { return mc->playerVehicle->gameObject().transform().Position(); }
};

TEST_F(ParkourTest, AReturnBeforeAnyCheckpointPutsTheCarThreeMetresAboveTheStart) {
    prefs().setInt("FirstParkua", 1);
    Load();
    StartRun("Parkour", "1");
    EXPECT_TRUE(TheManager::dontApplyDownforce);
    const Vec3 start = run().eventProperties.starterSpec->course.start.position;
    mc->playerVehicle->gameObject().transform().SetPosition(start + Vec3(40, -3, 7));
    mc->ReturnParkour();
    EXPECT_NEAR(CarAt().x, start.x, 0.05f);
    EXPECT_NEAR(CarAt().z, start.z, 0.05f);
    EXPECT_NEAR(CarAt().y, start.y + 3, 0.3f);
    // After a checkpoint the return goes there.
    GameObject* live = run().Current()->LiveCheckpoint();
    const Vec3 cp = live->transform().Position();
    ReachCheckpoint();
    mc->ReturnParkour();
    EXPECT_NEAR(CarAt().x, cp.x, 0.05f);
    EXPECT_NEAR(CarAt().y, cp.y + 3, 0.3f);
}

TEST_F(ParkourTest, ADiamondSkipsTheLiveCheckpointAndSkippingTheFinishWins) {
    prefs().setInt("FirstParkua", 1);
    Load();
    StartRun("Parkour", "0");
    TheManager::AddDiamond(-TheManager::diamond);
    mc->NextParkourCheckpoint();  // no diamond: nothing
    EXPECT_EQ(Field("currentCheckpointNumber"), 0);
    TheManager::AddDiamond(5);
    const int count = Field("checkpointCount");
    ASSERT_GE(count, 2);
    const Vec3 cp = run().Current()->LiveCheckpoint()->transform().Position();
    mc->NextParkourCheckpoint();
    EXPECT_EQ(Field("currentCheckpointNumber"), 1);
    EXPECT_EQ(TheManager::diamond, 4);
    EXPECT_EQ(prefs().getInt("Diamond"), 4);
    EXPECT_NEAR(CarAt().x, cp.x, 0.05f);  // put on the checkpoint it skipped
    for (int i = 1; i < count; ++i) mc->NextParkourCheckpoint();
    EXPECT_EQ(state(), "won");
    EXPECT_EQ(prefs().getInt("ParkourLevel0"), 1);
    EXPECT_FALSE(TheManager::dontApplyDownforce);
    // The win put the car beside the starter; the skip leaves it there, off the course.
    EXPECT_LT(CarAt().x, cp.x);
}

TEST_F(ParkourTest, AFallShowsTheReturnHintAndAFallZoneOutsideARunDoesNothing) {
    prefs().setInt("FirstParkua", 1);
    Load();
    mc->FalledFromParkour();
    EXPECT_EQ(state(), "free roam");
    StartRun("Parkour", "0");
    EXPECT_EQ(Field("returnAdvisorShown"), 0);
    mc->CallByName("FalledFromParkour");
    EXPECT_EQ(Field("returnAdvisorShown"), 1);
    mc->ReturnParkour();
    EXPECT_EQ(Field("returnAdvisorShown"), 0);
}

TEST_F(ParkourTest, ARetryKeepsTheCourseAndACancelRemovesIt) {
    prefs().setInt("FirstParkua", 1);
    Load();
    StartRun("Parkour", "0");
    GameObject* course = engine.Find("ParkourCourse_0_0");
    ASSERT_NE(course, nullptr);
    mc->FailedEvent();  // a parkour has no failure of its own; the lost screen still retries
    Run(2.5f);
    mc->RetryButton();
    Run(0.5f + 1.1f);
    EXPECT_EQ(engine.Find("ParkourCourse_0_0"), course);
    Run(3.6f);
    EXPECT_EQ(state(), "running");
    mc->CancelEvent();
    Run(0.1f);
    EXPECT_EQ(engine.Find("ParkourCourse_0_0"), nullptr);
    EXPECT_FALSE(TheManager::dontApplyDownforce);
}

}  // namespace
}  // namespace sl
