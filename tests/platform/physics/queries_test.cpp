/*
 * Checks what PhysicsSystem answers to rays, sphere casts and overlap queries, and how meshes,
 * terrain, materials and layers behave in the same world. Each `Queries` test gets its own engine
 * and physics system from the PhysicsTest fixture, places colliders at positions that make the
 * expected distances easy to work out, and then asks. Where objects move or bodies must settle,
 * the engine is stepped between the change and the question. The last test uses no fixture: it
 * runs whole simulations in engines of its own and compares their state hashes.
 */
#include <gtest/gtest.h>

#include "physics_fixture.h"
#include "platform/core/fields.h"
#include "platform/physics/mesh_collider.h"
#include "platform/physics/terrain_collider.h"

namespace sl::test {
namespace {

using Queries = PhysicsTest;

// Adds no Rigidbody, so the box stays where it is put. `size` is the full edge length: at z = 5
// with depth 1 the near face is at z = 4.5.
GameObject& StaticBox(Engine& e, const char* name, Vec3 pos, Vec3 size, int layer = 0) {
    auto& o = e.CreateObject(name);
    o.transform().SetPosition(pos);
    o.AddComponent<BoxCollider>().SetSize(size);
    o.SetLayer(layer);
    return o;
}

TEST_F(Queries, RaysHitTheNearestColliderOnTheLayersAsked) {
    StaticBox(engine, "Near", {0, 0, 5}, {2, 2, 1}, 8);
    StaticBox(engine, "Far", {0, 0, 10}, {2, 2, 1}, 9);
    auto& zone = StaticBox(engine, "Zone", {0, 0, 2}, {2, 2, 1}, 0);
    zone.GetComponent<BoxCollider>()->SetIsTrigger(true);

    RaycastHit hit;
    // The zone's near face at z = 1.5 is closer, but Ignore makes the ray pass through triggers,
    // so the box at 4.5 is the first hit.
    ASSERT_TRUE(physics.Raycast({0, 0, 0}, {0, 0, 1}, hit, 100, kAllLayers,
                                QueryTriggerInteraction::Ignore));
    EXPECT_EQ(hit.collider->gameObject().name(), "Near");
    // Exact on a box face, however often it is asked.
    EXPECT_EQ(hit.distance, 4.5f);
    EXPECT_EQ(hit.point, Vec3(0, 0, 4.5f));
    EXPECT_NEAR(hit.normal.z, -1, 1e-6f);

    // Bit n of the mask stands for layer n. Only layer 9 is asked for here, so the nearer box on
    // layer 8 is passed over.
    ASSERT_TRUE(physics.Raycast({0, 0, 0}, {0, 0, 1}, hit, 100, 1u << 9));
    EXPECT_EQ(hit.collider->gameObject().name(), "Far");
    EXPECT_FALSE(physics.Raycast({0, 0, 0}, {0, 0, 1}, 100, 1u << 3));
    EXPECT_FALSE(physics.Raycast({0, 0, 0}, {0, 0, 1}, 4, 1u << 8));  // too short
    // Triggers count when asked (and by default).
    ASSERT_TRUE(physics.Raycast({0, 0, 0}, {0, 0, 1}, hit));
    EXPECT_EQ(hit.collider->gameObject().name(), "Zone");
    // Changes the default for queries that name no trigger mode. The RaycastAll below passes
    // Collide, which overrides it, so the zone is listed again.
    physics.queriesHitTriggers = false;
    ASSERT_TRUE(physics.Raycast({0, 0, 0}, {0, 0, 1}, hit));
    EXPECT_EQ(hit.collider->gameObject().name(), "Near");

    auto all =
        physics.RaycastAll({0, 0, 0}, {0, 0, 1}, 100, kAllLayers, QueryTriggerInteraction::Collide);
    // The hits come nearest first: faces at 1.5, 4.5 and 9.5.
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(all[0].collider->gameObject().name(), "Zone");
    EXPECT_EQ(all[1].collider->gameObject().name(), "Near");
    EXPECT_EQ(all[2].collider->gameObject().name(), "Far");

    // A zero vector can't be normalized into a direction, so the call throws instead of reporting
    // a miss.
    EXPECT_THROW(physics.Raycast({0, 0, 0}, {0, 0, 0}), std::invalid_argument);
}

// Static geometry is looked at again only after a change somewhere above it: a move of a parent
// or a grandparent, a new parent, a new scale, each reaches the world by the next step, while
// steps in between (a body moving every step) leave it where it is.
TEST_F(Queries, StaticGeometryFollowsEveryChangeAboveIt) {
    auto& track = engine.CreateObject("Track");
    auto& walls = engine.CreateObject("Walls", &track);
    auto& wall = StaticBox(engine, "Wall", {0, 0, 5}, {2, 2, 1});
    wall.transform().SetParent(&walls.transform());
    BoxBody("Falling", {20, 0, 0}).SetVelocity({0, 0, 1});  // a body moving every step
    // The ray runs from the origin along z, so the distance is the z of the wall's near face. The
    // name check keeps a hit on something else from counting.
    auto wallAt = [&](float z) {
        RaycastHit hit;
        return physics.Raycast({0, 0, 0}, {0, 0, 1}, hit, 100) &&
               hit.collider->gameObject().name() == "Wall" && std::abs(hit.distance - z) < 1e-3f;
    };
    engine.Frame(0.02f);
    EXPECT_TRUE(wallAt(4.5f));
    // The wall's centre moves to 3 + 5 = 8, its face to 7.5.
    track.transform().SetPosition({0, 0, 3});  // the grandparent
    engine.Frame(0.02f);
    EXPECT_TRUE(wallAt(7.5f));
    for (int i = 0; i < 5; ++i) engine.Frame(0.02f);
    EXPECT_TRUE(wallAt(7.5f));
    auto& other = engine.CreateObject("Other");
    other.transform().SetPosition({0, 0, 10});
    // With `false` the local position is kept instead of the world position. The 3 m from Track
    // drop out and the wall stands at 10 + 5 = 15, its face at 14.5.
    walls.transform().SetParent(&other.transform(), false);  // the parent, under a new root
    engine.Frame(0.02f);
    EXPECT_TRUE(wallAt(14.5f));
    other.transform().SetPosition({0, 0, 20});  // the new root was never watched before
    engine.Frame(0.02f);
    EXPECT_TRUE(wallAt(24.5f));
    // The scale acts on the wall's offset and on its depth: 5 becomes 10 and 1 becomes 2. The
    // centre is at 20 + 10 = 30 and the face at 29.
    walls.transform().SetLocalScale({1, 1, 2});  // a thicker wall, twice as far
    engine.Frame(0.02f);
    EXPECT_TRUE(wallAt(29.0f));
}

TEST_F(Queries, RaysMeetSpheresAndCapsulesExactlyAndNotFromInside) {
    auto& ball = engine.CreateObject("Ball");
    ball.transform().SetPosition({0, 1, 0});
    ball.AddComponent<SphereCollider>().SetRadius(1);
    auto& log = engine.CreateObject("Log");  // a capsule lying along x
    log.transform().SetPosition({10, 0.5f, 0});
    auto& cap = log.AddComponent<CapsuleCollider>();
    cap.SetRadius(0.5f);
    // The height includes both rounded ends. With radius 0.5 the straight part is 4 - 2 * 0.5 = 3
    // long, from x = 8.5 to 11.5, and the tips are at 8 and 12.
    cap.SetHeight(4);
    cap.SetDirection(0);
    struct Case {
        Vec3 from, dir;
        const char* name;
        float distance;
    };
    // The last case lands 0.25 past the straight part, where the cap rises sqrt(0.25 - 0.0625) =
    // 0.433 above the axis at y = 0.5. The ray from y = 5 therefore travels 4.5 - 0.433 = 4.067.
    const Case cases[] = {
        {{0, 10, 0}, {0, -1, 0}, "Ball", 8},
        {{-5, 1, 0}, {1, 0, 0}, "Ball", 4},
        {{10, 5, 0}, {0, -1, 0}, "Log", 4},     // onto the straight part
        {{5, 0.5f, 0}, {1, 0, 0}, "Log", 3},    // into the rounded end at x = 8
        {{11.5f, 5, 0}, {0, -1, 0}, "Log", 4},  // still on the straight part (it ends at 11.5)
        {{11.75f, 5, 0}, {0, -1, 0}, "Log", 4.5f - std::sqrt(0.25f - 0.0625f)},  // on the cap
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.distance);
        RaycastHit hit;
        ASSERT_TRUE(physics.Raycast(c.from, c.dir, hit));
        EXPECT_EQ(hit.collider->gameObject().name(), c.name);
        EXPECT_NEAR(hit.distance, c.distance, 1e-5f);
    }
    // From inside nothing is hit; a ray a little short of the rounded end neither.
    EXPECT_FALSE(physics.Raycast({0, 1, 0}, {0, 1, 0}, 20));
    // At x = 11.9 the ray is 0.4 past the straight part, so the cap rises sqrt(0.25 - 0.16) = 0.3
    // to y = 0.8, which is 5 - 0.8 = 4.2 below the start. A reach of 4.15 misses and 4.25 hits.
    EXPECT_FALSE(physics.Raycast({11.9f, 5, 0}, {0, -1, 0}, 4.15f));  // the cap top is 4.2 down
    EXPECT_TRUE(physics.Raycast({11.9f, 5, 0}, {0, -1, 0}, 4.25f));
    EXPECT_FALSE(physics.Raycast({12.1f, 5, 0}, {0, -1, 0}, 10));  // past its end
}

TEST_F(Queries, ARayNamesTheChildColliderOfABodyAndItsBody) {
    physics.SetGravity({0, 0, 0});
    auto& car = engine.CreateObject("Car");
    // The body's object has no collider of its own; its shape comes from the two child boxes. A
    // hit must name the child in `collider` and this body in `rigidbody`.
    auto& rb = car.AddComponent<Rigidbody>();
    for (float z : {-2.0f, 2.0f}) {
        auto& part = engine.CreateObject(z < 0 ? "Tail" : "Nose", &car);
        part.transform().SetLocalPosition({0, 0, z});
        part.AddComponent<BoxCollider>();
    }
    Step();
    RaycastHit hit;
    ASSERT_TRUE(physics.Raycast({0, 5, 2}, {0, -1, 0}, hit));
    EXPECT_EQ(hit.collider->gameObject().name(), "Nose");
    EXPECT_EQ(hit.rigidbody, &rb);
    ASSERT_TRUE(physics.Raycast({0, 5, -2}, {0, -1, 0}, hit));
    EXPECT_EQ(hit.collider->gameObject().name(), "Tail");
    EXPECT_NEAR(hit.distance, 4.5f, 1e-5f);
}

TEST_F(Queries, SphereCastAndOverlapsFindWhatTheyTouch) {
    StaticBox(engine, "Wall", {0, 0, 10}, {4, 4, 1}, 8);
    StaticBox(engine, "Post", {3, 0, 0}, {1, 1, 1}, 9);
    RaycastHit hit;
    ASSERT_TRUE(physics.SphereCast({0, 0, 0}, 0.5f, {0, 0, 1}, hit, 50));
    EXPECT_EQ(hit.collider->gameObject().name(), "Wall");
    // The distance is how far the sphere's centre travels, so its radius is taken off: 9.5 - 0.5 =
    // 9.
    EXPECT_NEAR(hit.distance, 9.0f, 0.02f);  // the sphere's front touches at z = 9.5
    // A thin ray passes beside the post; a fat sphere does not.
    EXPECT_FALSE(physics.Raycast({2.2f, 0, -5}, {0, 0, 1}, 10));
    // The post begins at x = 2.5. The ray at 2.2 misses it by 0.3, while the sphere reaches to
    // 2.7. The wall, at z = 9.5, is beyond the ray's end at z = 5.
    EXPECT_TRUE(physics.SphereCast({2.2f, 0, -5}, 0.5f, {0, 0, 1}, hit, 10));

    auto near = physics.OverlapSphere({2, 0, 0}, 0.6f);
    ASSERT_EQ(near.size(), 1u);
    EXPECT_EQ(near[0]->gameObject().name(), "Post");
    EXPECT_TRUE(physics.OverlapSphere({2, 0, 0}, 0.6f, 1u << 8).empty());
    // The second vector holds half extents, so the box covers z from -1 to 11 and touches both
    // objects. Read as full sizes it would span only 2 to 8 and touch neither.
    auto boxed = physics.OverlapBox({0, 0, 5}, {4, 1, 6});
    ASSERT_EQ(boxed.size(), 2u);
    EXPECT_EQ(boxed[0]->gameObject().name(), "Wall");  // creation order
    EXPECT_EQ(boxed[1]->gameObject().name(), "Post");
}

TEST_F(Queries, ATriangleMeshIsSolidGroundAndReportsTheTriangle) {
    // Four cells a side make 16 squares of two triangles each, so valid indices run from 0 to 31.
    auto mesh = Mesh::Plane(20, 20, 4);  // 32 triangles in y = 0
    auto& o = engine.CreateObject("Road");
    o.AddComponent<MeshCollider>().SetSharedMesh(mesh);
    RaycastHit hit;
    ASSERT_TRUE(physics.Raycast({1, 5, 1}, {0, -1, 0}, hit));
    EXPECT_NEAR(hit.distance, 5, 1e-5f);
    EXPECT_GE(hit.triangleIndex, 0);
    EXPECT_LT(hit.triangleIndex, 32);
    Rigidbody& ball = SphereBody("Ball", {0, 2, 0});
    Seconds(2);
    // The ball's radius is 0.5, so at rest on y = 0 its centre is at 0.5.
    EXPECT_NEAR(ball.transform().Position().y, 0.5f, 0.03f);

    auto bad = std::make_shared<Mesh>();
    bad->SetVertices({{0, 0, 0}, {1, 0, 0}, {0, 0, 1}});
    bad->SetTriangles({0, 1, 2});
    auto& other = engine.CreateObject("Other").AddComponent<MeshCollider>();
    EXPECT_NO_THROW(other.SetSharedMesh(bad));
}

std::shared_ptr<TerrainData> TwoTextureHill() {
    auto data = std::make_shared<TerrainData>();
    data->heightmapResolution = 3;
    data->heights = {0, 0, 0, 0, 1, 0, 0, 0, 0};  // a peak in the middle
    // Heights are fractions of the y size, so the peak of 1 stands 4 m high. Three samples across
    // 20 m are 10 m apart.
    data->size = {20, 4, 20};
    // Two by two cells with two layers need 8 weights, the weights of one cell next to each other.
    data->alphamapResolution = 2;
    data->layers = 2;
    // Cells: (x0,z0) asphalt, (x1,z0) grass, (x0,z1) half and half, (x1,z1) grass.
    data->alphamaps = {1, 0, 0, 1, 0.5f, 0.5f, 0, 1};
    data->layerNames = {"asphalt", "grass"};
    return data;
}

TEST_F(Queries, ATerrainGivesHeightsAndTextureWeightsWhereAsked) {
    auto& o = engine.CreateObject("Terrain");
    // The terrain's origin is a corner, so this shift puts the peak at the world origin.
    o.transform().SetPosition({-10, 0, -10});
    auto& terrain = o.AddComponent<TerrainCollider>();
    terrain.SetTerrainData(TwoTextureHill());
    EXPECT_NEAR(terrain.SampleHeight({0, 0, 0}), 4, 1e-5f);
    // Halfway between the edge at height 0 and the peak at 4, so interpolation gives 2.
    EXPECT_NEAR(terrain.SampleHeight({-5, 0, 0}), 2, 1e-5f);
    EXPECT_EQ(terrain.GetTextureWeights({-5, 0, -5}), (std::vector<float>{1, 0}));
    EXPECT_EQ(terrain.GetTextureWeights({5, 0, -5}), (std::vector<float>{0, 1}));
    EXPECT_EQ(terrain.GetTextureWeights({-5, 0, 5}), (std::vector<float>{0.5f, 0.5f}));
    EXPECT_EQ(terrain.DominantTexture({5, 0, 5}), 1);
    // Outside the terrain the edge cell answers.
    EXPECT_EQ(terrain.GetTextureWeights({-50, 0, -50}), (std::vector<float>{1, 0}));
    // The collision shape stands where the heights say.
    RaycastHit hit;
    ASSERT_TRUE(physics.Raycast({0, 10, 0}, {0, -1, 0}, hit));
    EXPECT_NEAR(hit.point.y, 4, 1e-3f);
    EXPECT_EQ(hit.collider, &terrain);
    ASSERT_TRUE(physics.Raycast({-5, 10, -10}, {0, -1, 0}, hit));
    EXPECT_NEAR(hit.point.y, 0, 1e-3f);

    auto bad = std::make_shared<TerrainData>(*TwoTextureHill());
    // Leaves 7 weights where 2 * 2 * 2 = 8 are needed. The data is a copy, so the terrain in use
    // isn't touched.
    bad->alphamaps.pop_back();
    try {
        terrain.SetTerrainData(bad);
        ADD_FAILURE() << "short alphamaps accepted";
    } catch (const std::invalid_argument& e) {
        EXPECT_NE(std::string(e.what()).find("alphamaps"), std::string::npos);
    }
}

TEST_F(Queries, PhysicMaterialsSetFrictionAndBounceAndAreToldApartByIdentity) {
    auto ice = std::make_shared<PhysicMaterial>();
    ice->dynamicFriction = ice->staticFriction = 0;
    // Minimum lets the ice's zero win over whatever friction the other collider has; Maximum does
    // the same for the rubber's bounce.
    ice->frictionCombine = PhysicMaterialCombine::Minimum;
    auto rubber = std::make_shared<PhysicMaterial>();
    rubber->bounciness = 0.9f;
    rubber->bounceCombine = PhysicMaterialCombine::Maximum;
    auto sameValues = std::make_shared<PhysicMaterial>(*ice);

    auto& rink = StaticBox(engine, "Rink", {0, -0.5f, 0}, {100, 1, 100});
    rink.GetComponent<BoxCollider>()->SetSharedMaterial(ice);
    auto& floor = StaticBox(engine, "Floor", {200, -0.5f, 0}, {100, 1, 100});
    (void)floor;
    Rigidbody& slider = BoxBody("Slider", {0, 0.5f, 0});
    Rigidbody& stopper = BoxBody("Stopper", {200, 0.5f, 0});
    Rigidbody& ball = SphereBody("Ball", {200, 5, 30});
    ball.gameObject().GetComponent<SphereCollider>()->SetSharedMaterial(rubber);
    Step(5);
    slider.SetVelocity({5, 0, 0});
    stopper.SetVelocity({5, 0, 0});
    Seconds(1);
    EXPECT_NEAR(slider.velocity().x, 5, 0.05f);  // no friction on ice
    EXPECT_LT(stopper.velocity().x, 0.5f);       // stopped by the floor
    // The rubber ball bounces back up after landing.
    float highest = 0;
    bool landed = false;
    for (int i = 0; i < 150; ++i) {
        Step();
        float y = ball.transform().Position().y;
        if (y < 0.6f) landed = true;
        // Heights count only after the landing. The ball starts at y = 5, so its fall alone could
        // otherwise satisfy the 2.0 asked below.
        if (landed) highest = std::max(highest, y);
    }
    EXPECT_GT(highest, 2.0f);
    // Identity, not values, tells materials apart.
    EXPECT_NE(rink.GetComponent<BoxCollider>()->sharedMaterial(), sameValues);
    EXPECT_EQ(rink.GetComponent<BoxCollider>()->sharedMaterial(), ice);
}

TEST_F(Queries, LayerNamesAndMasks) {
    EXPECT_EQ(LayerMask::NameToLayer("Default"), 0);
    EXPECT_EQ(LayerMask::NameToLayer("no such layer"), -1);
    EXPECT_EQ(LayerMask::LayerToName(9), "");  // the game names its own layers
    EXPECT_TRUE(LayerMask::SetLayerName(20, "Pickups"));
    EXPECT_EQ(LayerMask::NameToLayer("Pickups"), 20);
    EXPECT_EQ(LayerMask::GetMask({"Default", "Pickups"}).value, (1u << 0) | (1u << 20));
    EXPECT_FALSE(LayerMask::SetLayerName(3, "Mine"));  // built-in range
    // Layers run from 0 to 31, one for each bit of the 32-bit mask.
    EXPECT_THROW(physics.IgnoreLayerCollision(0, 32), std::invalid_argument);
}

TEST(PhysicsState, TheHashIsEqualForEqualRunsAndDiffersWhenAnInputChanges) {
    // Every call builds a new engine, so no state carries over and `push` is the only difference
    // between runs.
    auto run = [](float push) {
        Engine e;
        auto& physics = e.AddSystem<PhysicsSystem>();
        auto& g = e.CreateObject("Ground");
        g.transform().SetPosition({0, -0.5f, 0});
        g.AddComponent<BoxCollider>().SetSize({100, 1, 100});
        for (int i = 0; i < 6; ++i) {
            auto& o = e.CreateObject("Crate");
            // Two rows of three unit crates. Columns 0.9 apart overlap by 0.1, so the solver has
            // to push them apart; the upper row starts 0.05 above the lower.
            o.transform().SetPosition({float(i % 3) * 0.9f, 0.5f + float(i / 3) * 1.05f, 0});
            o.AddComponent<BoxCollider>();
            o.AddComponent<Rigidbody>().SetMass(10);
        }
        for (int i = 0; i < 100; ++i) {
            if (i == 20)
                e.FindObjectOfType<Rigidbody>()->AddForce({push, 0, 0}, ForceMode::Impulse);
            e.Frame(1.0f / 60);
        }
        // Scenarios read it as a field.
        FieldLookup f = ReadField("Physics.stateHash");
        EXPECT_TRUE(f.found) << f.error;
        EXPECT_EQ(std::get<std::string>(f.value), physics.StateHashHex());
        // Only the six crates count; the ground has a collider but no Rigidbody.
        EXPECT_EQ(std::get<int64_t>(ReadField("Physics.bodyCount").value), 6);
        return physics.StateHashHex();
    };
    std::string a = run(30), b = run(30), c = run(30.5f);
    EXPECT_EQ(a, b);
    EXPECT_NE(a, c);
    // Sixteen hex digits spell out a 64-bit hash.
    EXPECT_EQ(a.size(), 16u);
}

}  // namespace
}  // namespace sl::test
