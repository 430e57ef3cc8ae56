/*
 * Checks body damage from the collision to the repair. Made-up hits go into HandleCollision, the
 * dents are read back as vertex lists and compared with the original mesh, and onDamage collects
 * the strengths that were reported. The repaired and repairNow flags must agree with the state of
 * the mesh at each stage. The last part feeds stored vertices back in, as when saved damage is
 * restored.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "platform/core/engine.h"
#include "platform/render/mesh_renderer.h"
#include "state/the_manager.h"
#include "vehicle/vehicle_controller.h"

namespace sl {
namespace {

// Gives the largest distance between vertices with the same index, or 0 for empty lists. The
// second list must be at least as long as the first, since only the first one's size bounds the
// loop.
float MaxOffset(const std::vector<Vec3>& a, const std::vector<Vec3>& b) {
    float m = 0;
    for (size_t i = 0; i < a.size(); ++i) m = std::fmax(m, glm::distance(a[i], b[i]));
    return m;
}

class DamageRig : public ::testing::Test {
  protected:
    void SetUp() override {
        TheManager::menu = false;
        car = &engine.CreateObject("Car");
        vc = &car->AddComponent<VehicleController>();
        GameObject& bodyMesh = engine.CreateObject("Body", car);
        bodyMesh.AddComponent<MeshFilter>(Mesh::Plane(2, 4, 8));
        GameObject& wheel = engine.CreateObject("WheelFL", car);
        GameObject& rim = engine.CreateObject("Rim", &wheel);
        rim.AddComponent<MeshFilter>(Mesh::Cylinder(0.3f, 0.2f));
        // The wheel has to be known before SetUpDeformation collects the meshes; that is how the
        // rim below it can be left out.
        vc->FrontLeftWheelCollider = wheel.AddComponent<VehicleWheel>();
        vc->onDamage = [this](float s) { reported.push_back(s); };
        vc->SetUpDeformation();
    }
    // A head-on hit at the front edge of the body, which is 4 long and so ends at z = 2. Normal
    // and velocity are both at right angles to the up axis, so the strength equals the speed.
    CollisionHit FrontHit(float speedMs) {
        CollisionHit h;
        h.relativeVelocity = Vec3(0, 0, -speedMs);
        h.contacts.push_back({Vec3(0, 0, 2), Vec3(0, 0, 1)});
        return h;
    }
    Engine engine;
    GameObject* car = nullptr;
    VehicleController* vc = nullptr;
    std::vector<float> reported;
};

TEST_F(DamageRig, HitsDentTheBodyWithinTheLimitAndNeverTheWheels) {
    ASSERT_EQ(vc->deformableMeshFilters.size(), 1u);  // the rim under the wheel is left out
    vc->HandleCollision(FrontHit(4));                 // below the minimum: nothing
    EXPECT_TRUE(reported.empty());
    EXPECT_TRUE(vc->repaired);
    CollisionHit landing;
    // Faster than the minimum, yet its normal lies along the up axis, so its strength is 0 and
    // nothing is reported.
    landing.relativeVelocity = Vec3(0, -20, 0);
    landing.contacts.push_back({Vec3(0, 0, 0), Vec3(0, 1, 0)});
    vc->HandleCollision(landing);
    EXPECT_TRUE(reported.empty());

    // Repeated hits on one spot would add up without bound, so this shows that the limit holds for
    // the sum of the dents and not just for each hit. All 50 are still reported.
    for (int i = 0; i < 50; ++i) vc->HandleCollision(FrontHit(20));
    ASSERT_EQ(reported.size(), 50u);
    EXPECT_FLOAT_EQ(reported.front(), 20);
    EXPECT_FALSE(vc->repaired);
    const auto dented = vc->GetDeformedVertices();
    EXPECT_GT(MaxOffset(dented[0], vc->originalMeshData[0]), 0.01f);
    // The small margin covers rounding in the distance.
    EXPECT_LE(MaxOffset(dented[0], vc->originalMeshData[0]), vc->maximumDamage + 1e-5f);
}

TEST_F(DamageRig, RepairConvergesOnLongFramesAndStoredDentsMustFit) {
    vc->repairNow = true;
    vc->StepRepair(0.016f);  // an undented body: nothing to do
    EXPECT_TRUE(vc->repaired);
    vc->repairNow = false;

    vc->HandleCollision(FrontHit(20));
    const auto dented = vc->GetDeformedVertices();
    vc->repairNow = true;
    // A repair rate of 6 times a 1 s step would move each vertex six times its offset, far out on
    // the other side, so the share has to be held at the whole offset.
    for (int i = 0; i < 3 && !vc->repaired; ++i) vc->StepRepair(1.0f);  // 6 × 1 s would overshoot
    EXPECT_TRUE(vc->repaired);
    EXPECT_FALSE(vc->repairNow);
    // A stepped repair is allowed a tiny remainder; RePairCar at the end must restore the vertices
    // exactly.
    EXPECT_LT(MaxOffset(vc->GetDeformedVertices()[0], vc->originalMeshData[0]), 1e-5f);

    // Stored dents come back only when they fit the mesh.
    std::vector<std::vector<Vec3>> wrongCount = {std::vector<Vec3>(3, Vec3(1))};
    // The result is the number of meshes that took their vertices. Refused data must also leave
    // the repaired flag as it was.
    EXPECT_EQ(vc->SetVertices(wrongCount), 0);
    std::vector<std::vector<Vec3>> broken = dented;
    // One NaN coordinate is enough to refuse a list whose size fits.
    broken[0][0].x = NAN;
    EXPECT_EQ(vc->SetVertices(broken), 0);
    EXPECT_TRUE(vc->repaired);
    EXPECT_EQ(vc->SetVertices(dented), 1);
    EXPECT_FALSE(vc->repaired);
    EXPECT_EQ(vc->GetDeformedVertices(), dented);
    vc->RePairCar();
    EXPECT_EQ(vc->GetDeformedVertices()[0], vc->originalMeshData[0]);
}

}  // namespace
}  // namespace sl
