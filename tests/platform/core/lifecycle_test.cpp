/*
 * Drives an Engine frame by frame and checks when component hooks run, how long objects live, how
 * scenes replace each other, and how objects, actions and fields are found by name. Probe
 * components write each hook call to one shared log, and the tests compare that log as a whole or
 * by position. The fixture empties the log and supplies a new engine for each test. Most tests
 * build objects, call Frame to let the engine act, and then look at the log or at Ref handles. The
 * fixed-step count is also tested without an engine, as plain arithmetic on an accumulator.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "platform/core/engine.h"

namespace sl {
namespace {

// Shared by all Probe instances, so entries stand in the true order of calls across objects. Tests
// clear it midway when only later calls matter.
std::vector<std::string> gLog;

// Logs each hook as its id, a dot and the hook name, such as "a.Awake". Ids must differ within a
// test for the entries to be told apart.
struct Probe : Component {
    std::string id;
    explicit Probe(std::string i = "") : id(std::move(i)) {}
    void Awake() override { gLog.push_back(id + ".Awake"); }
    void OnEnable() override { gLog.push_back(id + ".OnEnable"); }
    void Start() override { gLog.push_back(id + ".Start"); }
    void Update() override { gLog.push_back(id + ".Update"); }
    void OnDisable() override { gLog.push_back(id + ".OnDisable"); }
    void OnDestroy() override { gLog.push_back(id + ".OnDestroy"); }
};

struct Quiet : Component {};  // no hooks at all

// Gives the first position of an entry, or SIZE_MAX if it was never logged. SIZE_MAX is above any
// real position, so a missing entry on the left of EXPECT_LT fails the check.
size_t IndexOf(const std::string& s) {
    for (size_t i = 0; i < gLog.size(); ++i)
        if (gLog[i] == s) return i;
    return SIZE_MAX;
}

class Lifecycle : public ::testing::Test {
  protected:
    // Clearing before the test, not after it, also removes anything logged while the previous
    // test's engine was being torn down.
    void SetUp() override { gLog.clear(); }
    Engine engine;
};

TEST_F(Lifecycle, SceneAwakesAllBeforeAnyStartAndStartsBeforeUpdate) {
    engine.scenes().Register("A", 0, [](Engine& e) {
        e.CreateObject("one").AddComponent<Probe>("a");
        e.CreateObject("two").AddComponent<Probe>("b");
    });
    engine.scenes().LoadSceneNow("A");
    // Comparing the whole log also proves that no Start has run yet: loading wakes and enables
    // each object in creation order and leaves Start to the first frame.
    EXPECT_EQ(gLog, (std::vector<std::string>{"a.Awake", "a.OnEnable", "b.Awake", "b.OnEnable"}));
    engine.Frame(1.0f / 60);
    EXPECT_LT(IndexOf("b.OnEnable"), IndexOf("a.Start"));
    EXPECT_LT(IndexOf("b.Start"), IndexOf("a.Update"));
    EXPECT_EQ(engine.scenes().ActiveSceneName(), "A");
}

// Awake and OnEnable run inside AddComponent, so the component is awake by the time the caller
// gets it back. Start waits for the next Frame and comes before the first Update.
TEST_F(Lifecycle, RuntimeComponentAwakesAtOnceAndStartsNextFrame) {
    GameObject& o = engine.CreateObject("o");
    o.AddComponent<Probe>("x");
    EXPECT_EQ(gLog, (std::vector<std::string>{"x.Awake", "x.OnEnable"}));
    engine.Frame(0.016f);
    EXPECT_EQ(gLog.back(), "x.Update");
    EXPECT_NE(IndexOf("x.Start"), SIZE_MAX);
}

TEST_F(Lifecycle, DisabledComponentAndInactiveObjectGetNoUpdate) {
    GameObject& o = engine.CreateObject("o");
    auto& p = o.AddComponent<Probe>("p");
    GameObject& child = engine.CreateObject("child", &o);
    child.AddComponent<Probe>("c");
    engine.Frame(0.016f);
    gLog.clear();
    // Disabling one component affects neither its object nor the object's children, so c goes on
    // updating.
    p.SetEnabled(false);
    EXPECT_EQ(gLog, (std::vector<std::string>{"p.OnDisable"}));
    engine.Frame(0.016f);
    EXPECT_EQ(IndexOf("p.Update"), SIZE_MAX);
    EXPECT_NE(IndexOf("c.Update"), SIZE_MAX);
    gLog.clear();
    // The child's own active flag is not touched. It becomes inactive through its parent, and its
    // component gets OnDisable for that reason.
    o.SetActive(false);
    EXPECT_FALSE(child.activeInHierarchy());
    EXPECT_EQ(gLog, (std::vector<std::string>{"c.OnDisable"}));  // p was already disabled
    engine.Frame(0.016f);
    EXPECT_EQ(IndexOf("c.Update"), SIZE_MAX);
}

TEST_F(Lifecycle, InactiveObjectWakesWhenFirstActivated) {
    GameObject& o = engine.CreateObject("o");
    // The object must be inactive before the component is added, otherwise Awake would run at
    // once. Here it is held back until the first activation.
    o.SetActive(false);
    o.AddComponent<Probe>("late");
    EXPECT_TRUE(gLog.empty());
    o.SetActive(true);
    EXPECT_EQ(gLog, (std::vector<std::string>{"late.Awake", "late.OnEnable"}));
}

TEST_F(Lifecycle, DestroyedObjectStopsAtOnceAndRefReadsNullAfterFrame) {
    GameObject& o = engine.CreateObject("victim");
    auto& p = o.AddComponent<Probe>("v");
    GameObject& child = engine.CreateObject("kid", &o);
    Ref<GameObject> ref(o);
    Ref<Probe> pref(p);
    Ref<GameObject> kid(child);
    engine.Frame(0.016f);
    gLog.clear();
    // Destroy takes effect in two stages. The object is marked and hidden from Find immediately,
    // while its memory and the Refs to it last until the coming Frame has run.
    engine.Destroy(o);
    EXPECT_TRUE(ref);  // still readable within the frame
    EXPECT_TRUE(o.IsDestroyed());
    EXPECT_EQ(engine.Find("victim"), nullptr);
    // After this frame the plain references o, p and child must not be used any more; only the Ref
    // handles can still be asked.
    engine.Frame(0.016f);
    EXPECT_EQ(IndexOf("v.Update"), SIZE_MAX);
    EXPECT_NE(IndexOf("v.OnDestroy"), SIZE_MAX);
    EXPECT_FALSE(ref);
    EXPECT_FALSE(pref);
    EXPECT_FALSE(kid);  // children go with their parent
}

TEST_F(Lifecycle, DelayedDestroyWaitsGameTime) {
    GameObject& o = engine.CreateObject("o");
    Ref<GameObject> ref(o);
    engine.Destroy(o, 0.5f);
    // Twenty frames make 0.40 s, short of the 0.5 s delay. The six after them bring the total to
    // 0.52 s and pass it.
    for (int i = 0; i < 20; ++i) engine.Frame(0.02f);
    EXPECT_TRUE(ref);
    for (int i = 0; i < 6; ++i) engine.Frame(0.02f);
    EXPECT_FALSE(ref);
}

TEST_F(Lifecycle, SceneLoadKeepsPersistentObjectsAndDropsTheRest) {
    engine.scenes().Register("A", 0, [](Engine& e) {
        GameObject& keep = e.CreateObject("keeper");
        e.DontDestroyOnLoad(keep);
        e.CreateObject("local");
    });
    engine.scenes().Register("B", 1, [](Engine& e) { e.CreateObject("bee"); });
    engine.scenes().LoadSceneNow("A");
    Ref<GameObject> keeper(engine.Find("keeper"));
    Ref<GameObject> local(engine.Find("local"));
    // Both must be found first, or the later check that local is gone would pass without proving
    // anything.
    ASSERT_TRUE(keeper && local);
    // LoadScene only queues the change and returns whether the scene is known, unlike
    // LoadSceneNow, which has switched by the time it returns.
    EXPECT_TRUE(engine.scenes().LoadScene(1));
    EXPECT_EQ(engine.scenes().ActiveSceneName(), "A");  // loads at the end of the frame
    engine.Frame(0.016f);
    EXPECT_EQ(engine.scenes().ActiveSceneName(), "B");
    EXPECT_TRUE(keeper);
    EXPECT_FALSE(local);
    EXPECT_NE(engine.Find("bee"), nullptr);
    EXPECT_FALSE(engine.scenes().LoadScene("Nowhere"));
}

TEST_F(Lifecycle, FindByNameTagPathAndType) {
    GameObject& a = engine.CreateObject("A");
    GameObject& b = engine.CreateObject("B", &a);
    GameObject& c = engine.CreateObject("C", &b);
    c.SetTag("Player");
    GameObject& d = engine.CreateObject("D");
    d.SetTag("Player");
    c.AddComponent<Quiet>();
    // A name with slashes is followed as a path from parent to child, while a bare name matches at
    // any depth. Transform's Find starts below its own object, so that path leaves out "A".
    EXPECT_EQ(engine.Find("A/B/C"), &c);
    EXPECT_EQ(engine.Find("C"), &c);
    EXPECT_EQ(engine.Find("A/X"), nullptr);
    EXPECT_EQ(a.transform().Find("B/C"), &c.transform());
    EXPECT_EQ(engine.FindGameObjectsWithTag("Player"), (std::vector<GameObject*>{&c, &d}));
    EXPECT_EQ(a.GetComponentInChildren<Quiet>(), c.GetComponent<Quiet>());
    EXPECT_EQ(c.GetComponent<Quiet>()->TypeName(), "Quiet");
    EXPECT_EQ(engine.FindComponentByName("Quiet"), c.GetComponent<Quiet>());
}

// Offers two actions, one without and one with an argument, but only one readable field: last is
// not passed to the visitor.
struct Counter : Component {
    int hits = 0;
    int last = 0;
    void Hit() { ++hits; }
    void Set(int v) { last = v; }
    void DescribeActions(ActionList& a) const override {
        a.Add("Hit", &Counter::Hit).Add("Set", &Counter::Set);
    }
    void VisitFields(FieldVisitor& v) const override { v("hits", hits); }
};

TEST_F(Lifecycle, ActionsAndFieldsByName) {
    auto& c = engine.CreateObject("counter").AddComponent<Counter>();
    EXPECT_TRUE(c.CallAction("Hit"));
    EXPECT_TRUE(c.CallAction("Set", {nlohmann::json(7)}));
    // An unknown action is reported by returning false, whereas a known action called without its
    // argument throws.
    EXPECT_FALSE(c.CallAction("Missing"));
    EXPECT_THROW(c.CallAction("Set"), std::invalid_argument);
    EXPECT_EQ(c.hits, 1);
    EXPECT_EQ(c.last, 7);
    FieldLookup f = ReadField("Counter.hits");
    ASSERT_TRUE(f.found) << f.error;
    // The int field arrives as int64_t, and std::get would throw if the variant held another type.
    EXPECT_EQ(std::get<int64_t>(f.value), 1);
    FieldLookup g = ReadField("counter.Counter.hits");  // object, then its component
    ASSERT_TRUE(g.found) << g.error;
    FieldLookup bad = ReadField("Counter.nope");
    EXPECT_FALSE(bad.found);
    EXPECT_NE(bad.error.find("nope"), std::string::npos);
}

// Each case feeds a number of equal frames to the step counter and compares the total. At scale
// 0.2, 60 frames of 1/60 s give 0.2 s of game time, which is 10 steps of 0.02 s. A single 0.5 s
// frame would need 25 steps and is held to 8.
TEST(FixedSteps, CountForFrameTimesAndScales) {
    struct Case {
        float frame, scale;
        int frames, expectSteps;
    };
    const Case cases[] = {
        {1.0f / 60, 1.0f, 60, 50},  // one second of game time at 0.02 s a step
        {1.0f / 60, 0.0f, 60, 0},   // paused
        {1.0f / 60, 0.2f, 60, 10}, {1.0f / 60, 0.3f, 60, 15},
        {0.02f, 1.0f, 10, 10},     {0.5f, 1.0f, 1, 8},  // capped at 8 a frame
    };
    for (const auto& c : cases) {
        // Must outlive the inner loop, since it carries the unused time from frame to frame. One
        // frame of 1/60 s is shorter than a step, so without the carry no step would ever run.
        double acc = 0;
        int total = 0;
        for (int i = 0; i < c.frames; ++i)
            total += Engine::FixedStepsFor(acc, c.frame, c.scale, 0.02f, 8);
        EXPECT_EQ(total, c.expectSteps) << "frame " << c.frame << " scale " << c.scale;
    }
}

struct FixedCounter : Component {
    int fixed = 0;
    float seenDt = 0;
    void FixedUpdate() override {
        ++fixed;
        // Records the deltaTime visible inside FixedUpdate, which has to be the fixed step and not
        // the frame's own time.
        seenDt = engine().time().deltaTime;
    }
};

TEST_F(Lifecycle, FixedUpdateSeesTheFixedStep) {
    auto& f = engine.CreateObject("f").AddComponent<FixedCounter>();
    engine.time().timeScale = 0.5f;
    // One real second at half speed is 0.5 s of game time, hence 25 steps of 0.02 s. The scale
    // changes how many steps run, not their length.
    for (int i = 0; i < 60; ++i) engine.Frame(1.0f / 60);
    EXPECT_EQ(f.fixed, 25);
    EXPECT_FLOAT_EQ(f.seenDt, 0.02f);
    EXPECT_NEAR(engine.time().time, 0.5, 1e-6);
    EXPECT_NEAR(engine.time().unscaledTime, 1.0, 1e-6);
}

}  // namespace
}  // namespace sl
