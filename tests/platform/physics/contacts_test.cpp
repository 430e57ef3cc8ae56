#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "physics_fixture.h"

namespace sl::test {
namespace {

// Records every trigger and collision callback its object receives.
struct Probe : Component {
    std::vector<std::string> log;
    std::vector<Collision> hits;
    std::vector<std::string>* sink = nullptr;  // outlives the probe when set
    void Note(std::string s) {
        if (sink) sink->push_back(s);
        log.push_back(std::move(s));
    }
    void OnTriggerEnter(Collider& o) override { Note("enter " + o.gameObject().name()); }
    void OnTriggerStay(Collider& o) override { Note("stay " + o.gameObject().name()); }
    void OnTriggerExit(Collider& o) override { Note("exit " + o.gameObject().name()); }
    void OnCollisionEnter(const Collision& c) override {
        Note("hit " + c.gameObject->name());
        hits.push_back(c);
    }
    void OnCollisionStay(const Collision& c) override { Note("touch " + c.gameObject->name()); }
    void OnCollisionExit(const Collision& c) override { Note("part " + c.gameObject->name()); }
    int Count(const std::string& what) const {
        return int(std::count(log.begin(), log.end(), what));
    }
};

class Contacts : public PhysicsTest {
  protected:
    // A static trigger box of 2 m at `position`.
    Probe& Zone(Vec3 position, const char* name = "Zone") {
        auto& o = engine.CreateObject(name);
        o.transform().SetPosition(position);
        auto& box = o.AddComponent<BoxCollider>();
        box.SetSize({2, 2, 2});
        box.SetIsTrigger(true);
        return o.AddComponent<Probe>();
    }
};

TEST_F(Contacts, ABodyMovingThroughATriggerEntersStaysAndExitsOnce) {
    physics.SetGravity({0, 0, 0});
    Probe& zone = Zone({0, 0, 0});
    Rigidbody& ball = SphereBody("Ball", {-5, 0, 0}, 0.25f);
    Probe& ballProbe = ball.gameObject().AddComponent<Probe>();
    ball.SetVelocity({5, 0, 0});
    Seconds(2.4f);
    EXPECT_EQ(zone.Count("enter Ball"), 1);
    EXPECT_EQ(zone.Count("exit Ball"), 1);
    EXPECT_GT(zone.Count("stay Ball"), 5);
    EXPECT_EQ(ballProbe.Count("enter Zone"), 1);
    EXPECT_EQ(ballProbe.Count("exit Zone"), 1);
    // Order: enter, stays, exit.
    EXPECT_EQ(zone.log.front(), "enter Ball");
    EXPECT_EQ(zone.log.back(), "exit Ball");
    // A trigger pushes nothing.
    EXPECT_NEAR(ball.velocity().x, 5, 1e-5f);
}

// However Bullet came to list its pairs (here the reverse of the order the bodies were made),
// a step's callbacks go out pair by pair in the order the colliders were made, the exits after
// the enters and stays; and a pair of resting boxes reports its four corners and their push
// every step.
TEST_F(Contacts, AStepsCallbacksGoOutInCreationOrderWithTheExitsLast) {
    physics.SetGravity({0, 0, 0});
    std::vector<std::string> order;
    Rigidbody* balls[3] = {&SphereBody("B1", {-20, 0, 0}, 0.25f),
                           &SphereBody("B2", {-20, 0, 5}, 0.25f),
                           &SphereBody("B3", {-20, 0, 10}, 0.25f)};
    Probe& zone = Zone({0, 0, 0});
    zone.sink = &order;
    for (int i = 2; i >= 0; --i) {
        balls[i]->transform().SetPosition({0, 0, 0.3f * float(i)});
        Step();
    }
    order.clear();
    Step();
    EXPECT_EQ(order, (std::vector<std::string>{"stay B1", "stay B2", "stay B3"}));
    order.clear();
    balls[0]->transform().SetPosition({-20, 0, 0});
    Step();
    EXPECT_EQ(order, (std::vector<std::string>{"stay B2", "stay B3", "exit B1"}));
    order.clear();
    balls[0]->transform().SetPosition({0, 0, 0});
    balls[2]->transform().SetPosition({-20, 0, 10});
    Step();
    EXPECT_EQ(order, (std::vector<std::string>{"enter B1", "stay B2", "exit B3"}));

    physics.SetGravity({0, -9.81f, 0});
    Ground(-10);
    Rigidbody& crate = BoxBody("Crate", {30, -9.5f, 0}, {1, 1, 1}, 10);
    Probe& crateProbe = crate.gameObject().AddComponent<Probe>();
    Seconds(1);
    const int touches = crateProbe.Count("touch Ground");
    struct Last : Component {
        Collision seen;
        void OnCollisionStay(const Collision& c) override { seen = c; }
    };
    Last& last = crate.gameObject().AddComponent<Last>();
    Step();
    EXPECT_EQ(crateProbe.Count("touch Ground"), touches + 1);
    ASSERT_EQ(last.seen.contacts.size(), 4u);
    for (const ContactPoint& cp : last.seen.contacts) {
        EXPECT_NEAR(cp.normal.y, 1, 1e-4f);  // from the ground up into the crate
        EXPECT_NEAR(cp.point.y, -10, 0.02f);
        EXPECT_EQ(cp.thisCollider, crate.GetComponent<BoxCollider>());
    }
    // What holds the crate up over a step: its weight times the step, upwards.
    EXPECT_NEAR(last.seen.impulse.y, 10 * 9.81f * engine.time().fixedDeltaTime, 0.05f);
}

TEST_F(Contacts, TeleportingABodyIntoATriggerEntersAtTheNextStep) {
    physics.SetGravity({0, 0, 0});
    Probe& zone = Zone({20, 0, 0});
    Rigidbody& ball = SphereBody("Ball", {0, 0, 0}, 0.25f);
    Step(3);
    ball.transform().SetPosition({20, 0, 0});
    Step();
    EXPECT_EQ(zone.log, std::vector<std::string>{"enter Ball"});
    ball.transform().SetPosition({0, 0, 0});
    Step();
    EXPECT_EQ(zone.log.back(), "exit Ball");
}

TEST_F(Contacts, ATriggerCreatedOrEnabledAroundABodyEntersAndDisablingItExits) {
    physics.SetGravity({0, 0, 0});
    Rigidbody& ball = SphereBody("Ball", {3, 0, 0}, 0.25f);
    Probe& ballProbe = ball.gameObject().AddComponent<Probe>();
    Step(3);
    Probe& zone = Zone({3, 0, 0});
    Step();
    EXPECT_EQ(zone.log, std::vector<std::string>{"enter Ball"});
    auto* box = zone.gameObject().GetComponent<BoxCollider>();
    box->SetEnabled(false);
    // The body hears at once that the trigger went.
    EXPECT_EQ(ballProbe.log.back(), "exit Zone");
    Step(2);
    EXPECT_EQ(zone.Count("stay Ball"), 0);
    box->SetEnabled(true);
    Step();
    EXPECT_EQ(zone.log.back(), "enter Ball");
    EXPECT_EQ(zone.Count("enter Ball"), 2);
    // Deactivating the ball's object ends the pair too; activating it enters again.
    ball.gameObject().SetActive(false);
    EXPECT_EQ(zone.log.back(), "exit Ball");
    Step(2);
    ball.gameObject().SetActive(true);
    Step();
    EXPECT_EQ(zone.log.back(), "enter Ball");
    EXPECT_EQ(zone.Count("enter Ball"), 3);
}

TEST_F(Contacts, ADestroyedObjectStopsTriggeringAtOnce) {
    physics.SetGravity({0, 0, 0});
    Probe& zone = Zone({0, 0, 0});
    Rigidbody& ball = SphereBody("Ball", {0, 0, 0}, 0.25f);
    std::vector<std::string> ballLog;  // the ball's probe is freed with it
    ball.gameObject().AddComponent<Probe>().sink = &ballLog;
    Step(2);
    ASSERT_EQ(zone.Count("enter Ball"), 1);
    size_t ballHeard = ballLog.size();
    engine.Destroy(ball.gameObject());
    // The zone is told now; the destroyed ball hears nothing more.
    EXPECT_EQ(zone.log.back(), "exit Ball");
    size_t zoneHeard = zone.log.size();
    Step(3);
    EXPECT_EQ(zone.log.size(), zoneHeard);
    EXPECT_EQ(ballLog.size(), ballHeard);
}

TEST_F(Contacts, DestroyingTheOtherSideInsideACallbackEndsItsPairWithoutFurtherCalls) {
    physics.SetGravity({0, 0, 0});
    struct Pickup : Component {
        int* entered = nullptr;  // the pickup is freed once it has gone
        void OnTriggerEnter(Collider&) override {
            ++*entered;
            engine().Destroy(gameObject());
        }
    };
    int entered = 0;
    auto& p = engine.CreateObject("Cash");
    auto& box = p.AddComponent<BoxCollider>();
    box.SetIsTrigger(true);
    p.AddComponent<Pickup>().entered = &entered;
    Rigidbody& car = SphereBody("Car", {0, 0, 0});
    Probe& carProbe = car.gameObject().AddComponent<Probe>();
    Step();
    EXPECT_EQ(entered, 1);
    // The car still heard the enter (same step), then the exit when the pickup went.
    EXPECT_EQ(carProbe.Count("enter Cash"), 1);
    EXPECT_EQ(carProbe.Count("exit Cash"), 1);
    Step(2);
    EXPECT_EQ(carProbe.log.size(), 2u);
}

// A callback that loads another scene at once frees every collider of this one while the
// step's other events are still to go out: those reach no one, and nothing reads freed memory
// (the sanitizer build checks).
TEST_F(Contacts, ASceneLoadedFromACallbackEndsTheStepsOtherEvents) {
    struct Loader : Component {
        int entered = 0;
        void OnTriggerEnter(Collider&) override {
            if (entered++ == 0) engine().scenes().LoadSceneNow("Elsewhere");
        }
    };
    engine.scenes().Register("Elsewhere", 1, [](Engine& e) { e.CreateObject("Empty"); });
    physics.SetGravity({0, 0, 0});
    SphereBody("B1", {0, 0, 0}, 0.25f).gameObject().AddComponent<Loader>();
    SphereBody("B2", {0, 0, 0.3f}, 0.25f).gameObject().AddComponent<Loader>();
    SphereBody("B3", {0, 0, 0.6f}, 0.25f).gameObject().AddComponent<Loader>();
    Zone({0, 0, 0});
    Step();
    EXPECT_EQ(engine.scenes().ActiveSceneName(), "Elsewhere");
    EXPECT_EQ(engine.Find("B2"), nullptr);
    Step(3);
    EXPECT_EQ(physics.BodyCount(), 0);
}

TEST_F(Contacts, AHeadOnImpactReportsTheRelativeVelocityAndNormalFromEachSide) {
    physics.SetGravity({0, 0, 0});
    Rigidbody& a = BoxBody("A", {-2, 0, 0});
    Rigidbody& b = BoxBody("B", {2, 0, 0});
    Probe& pa = a.gameObject().AddComponent<Probe>();
    Probe& pb = b.gameObject().AddComponent<Probe>();
    a.SetVelocity({10, 0, 0});
    b.SetVelocity({-10, 0, 0});
    Seconds(0.3f);
    ASSERT_EQ(pa.hits.size(), 1u);
    ASSERT_EQ(pb.hits.size(), 1u);
    const Collision& ca = pa.hits[0];
    EXPECT_EQ(ca.gameObject, &b.gameObject());
    EXPECT_EQ(ca.rigidbody, &b);
    ASSERT_FALSE(ca.contacts.empty());
    // From A: the other side comes at it with 20 m/s, the normal points from B to A.
    EXPECT_NEAR(ca.relativeVelocity.x, -20, 1e-3f);
    EXPECT_NEAR(glm::length(ca.relativeVelocity), 20, 1e-3f);
    EXPECT_NEAR(ca.contacts[0].normal.x, -1, 1e-3f);
    EXPECT_NEAR(ca.contacts[0].point.x, 0, 0.3f);
    EXPECT_GT(glm::dot(ca.relativeVelocity, ca.contacts[0].normal), 0);
    EXPECT_LT(ca.impulse.x, 0);  // pushed back the way it came
    const Collision& cb = pb.hits[0];
    EXPECT_NEAR(cb.relativeVelocity.x, 20, 1e-3f);
    EXPECT_NEAR(cb.contacts[0].normal.x, 1, 1e-3f);
    // The boxes bounce apart or stop; they no longer approach.
    EXPECT_LE(a.velocity().x - b.velocity().x, 1e-3f);
}

TEST_F(Contacts, CollisionsReachTheBodysObjectAndNameTheChildColliderHit) {
    Ground(0);
    auto& car = engine.CreateObject("Car");
    car.transform().SetPosition({0, 3, 0});
    auto& rb = car.AddComponent<Rigidbody>();
    Probe& carProbe = car.AddComponent<Probe>();
    auto& nose = engine.CreateObject("Nose", &car);
    nose.transform().SetLocalPosition({0, -1, 2});
    nose.AddComponent<BoxCollider>();
    Probe& noseProbe = nose.AddComponent<Probe>();
    auto& tail = engine.CreateObject("Tail", &car);
    tail.transform().SetLocalPosition({0, 0, -2});
    tail.AddComponent<BoxCollider>();
    Seconds(1.5f);
    (void)rb;
    // The nose (lower) lands first; both it and the car object hear of it.
    ASSERT_FALSE(noseProbe.hits.empty());
    EXPECT_EQ(noseProbe.hits[0].thisCollider, nose.GetComponent<BoxCollider>());
    EXPECT_EQ(noseProbe.hits[0].gameObject->name(), "Ground");
    ASSERT_FALSE(carProbe.hits.empty());
    EXPECT_EQ(carProbe.hits[0].thisCollider, nose.GetComponent<BoxCollider>());
    // The tail comes down later; the car object hears that too, with the tail as its side.
    bool tailHit = false;
    for (const Collision& c : carProbe.hits)
        tailHit |= c.thisCollider == tail.GetComponent<BoxCollider>();
    EXPECT_TRUE(tailHit);
}

TEST_F(Contacts, IgnoredLayerPairsNeitherCollideNorTrigger) {
    physics.IgnoreLayerCollision(8, 12);
    Ground(0).SetLayer(12);
    Rigidbody& ball = SphereBody("Ball", {0, 1, 0});
    ball.gameObject().SetLayer(8);
    Probe& zone = Zone({0, -3, 0});
    zone.gameObject().SetLayer(12);
    Seconds(1.5f);
    EXPECT_LT(ball.transform().Position().y, -2);  // fell through the ground
    EXPECT_EQ(zone.log.size(), 0u);
    EXPECT_TRUE(physics.GetIgnoreLayerCollision(12, 8));

    // Moving a resting crate onto an ignored layer lets it fall; the rule back lets the next
    // one rest.
    auto& floor = Ground(-20);
    floor.SetLayer(12);
    Rigidbody& crate = BoxBody("Crate", {30, -19.5f, 0});
    Seconds(1);
    EXPECT_NEAR(crate.transform().Position().y, -19.5f, 0.03f);
    crate.gameObject().SetLayer(8);
    Seconds(1);
    EXPECT_LT(crate.transform().Position().y, -20.5f);
    physics.IgnoreLayerCollision(8, 12, false);
    Rigidbody& second = BoxBody("Second", {-30, -19.5f, 0});
    second.gameObject().SetLayer(8);
    Seconds(1);
    EXPECT_NEAR(second.transform().Position().y, -19.5f, 0.03f);
}

}  // namespace
}  // namespace sl::test
