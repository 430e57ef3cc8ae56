// A car's dents through the store: saved, restored when the car starts again, repaired; stored
// dents that do not fit are ignored, and a showroom car keeps its own body.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <nlohmann/json.hpp>

#include "car/car_assembly.h"
#include "car/car_catalogue.h"
#include "car/car_deformation.h"
#include "car/car_paint.h"
#include "car/stock_car_properties.h"
#include "car_fixture.h"
#include "platform/core/log.h"
#include "platform/render/mesh_renderer.h"
#include "ui/scene_opener_button.h"
#include "vehicle/vehicle_camera.h"
#include "vehicle/vehicle_controller.h"

namespace sl {
namespace {

std::vector<std::vector<Vec3>> Meshes(const VehicleController& vc) {
    return vc.GetDeformedVertices();
}

// The farthest any vertex of `a` lies from its place in `b` (m); infinite when the shapes differ
// in their counts.
float MaxOffset(const std::vector<std::vector<Vec3>>& a, const std::vector<std::vector<Vec3>>& b) {
    if (a.size() != b.size()) return INFINITY;
    float worst = 0;
    for (size_t i = 0; i < a.size(); ++i) {
        if (a[i].size() != b[i].size()) return INFINITY;
        for (size_t k = 0; k < a[i].size(); ++k)
            worst = std::fmax(worst, glm::length(a[i][k] - b[i][k]));
    }
    return worst;
}

// A hard hit on the front bumper.
void HitTheFront(VehicleController& vc) {
    CollisionHit hit;
    hit.relativeVelocity = vc.transform().TransformDirection({0, 0, -15});
    const Vec3 nose =
        vc.transform().TransformPoint({0, 0.35f, TheManager::scp->shape.lengthM / 2 + 0.1f});
    hit.contacts.push_back({nose, vc.transform().TransformDirection({0, 0, -1})});
    vc.HandleCollision(hit);
}

struct DentedCar : CarWorld {
    DentedCar() {
        EXPECT_TRUE(CreateCarForGamePlay(*spawn));
        Seconds(0.1f);  // the vehicle component takes stock of its undented body
        original = Meshes(*TheManager::vehicleController);
        HitTheFront(*TheManager::vehicleController);
        dented = Meshes(*TheManager::vehicleController);
    }
    // The car goes, the scene builds it again.
    void Rebuild() {
        engine.Destroy(*TheManager::carObject);
        engine.Destroy(TheManager::vehicleCamera->gameObject());
        Seconds(0.02f);
        EXPECT_TRUE(CreateCarForGamePlay(*spawn));
        Seconds(0.02f);
    }
    std::vector<std::vector<Vec3>> original, dented;
};

// Leaving free roam for the garage by its button takes the dents along in the store.
TEST(CarDeformation, BackToGarageButtonSavesTheDents) {
    DentedCar w;
    ASSERT_FALSE(w.prefs().hasKey("dataMesh_0130"));
    GameObject& b = w.engine.CreateObject("BackToGarage");
    SceneOpenerButton& opener = b.AddComponent<SceneOpenerButton>();
    opener.sceneName = "MainGarage";
    opener.OnClick();
    w.Seconds(1.1f);  // the button waits a second of real time first
    ASSERT_TRUE(w.prefs().hasKey("dataMesh_0130"));
    EXPECT_EQ(MaxOffset({*VerticesFromJson(w.prefs().getString("dataMesh_0130"))}, {w.dented[0]}),
              0.0f);
}

TEST(CarDeformation, SavedDentsComeBackAndTheRepairIsStored) {
    DentedCar w;
    ASSERT_EQ(w.dented.size(), 6u);
    ASSERT_GT(MaxOffset(w.dented, w.original), 0.01f) << "the hit left no dent";
    SaveCurrentCarDeformation();
    for (int i = 0; i < 6; ++i)
        ASSERT_TRUE(w.prefs().hasKey("dataMesh_" + std::to_string(i) + "130")) << i;
    EXPECT_EQ(MaxOffset({*VerticesFromJson(w.prefs().getString("dataMesh_0130"))}, {w.dented[0]}),
              0);

    w.Rebuild();
    VehicleController& vc = *TheManager::vehicleController;
    EXPECT_EQ(MaxOffset(Meshes(vc), w.dented), 0);
    EXPECT_EQ(vc.gameObject().GetComponent<CarBodyStore>()->restoredMeshes, 6);
    // The undented shape is the template's, not the restored dents.
    EXPECT_EQ(MaxOffset(vc.originalMeshData, w.original), 0);

    RepairCarDeformation(w.prefs(), vc, "130");
    EXPECT_EQ(MaxOffset(Meshes(vc), w.original), 0);
    EXPECT_EQ(MaxOffset({*VerticesFromJson(w.prefs().getString("dataMesh_0130"))}, {w.original[0]}),
              0);
}

// The stored text is the document the JSON library would write for the points, to the byte,
// for every kind of coordinate; it reads back to the same floats.
TEST(CarDeformation, StoredPointsAreTheJsonLibrarysTextAndReadBackExactly) {
    std::vector<Vec3> points = {{0, -0.0f, 1},
                                {0.1f, -2.5e-7f, 1e15f},
                                {1e16f, 123456.79f, -0.333333343f},
                                {1e-5f, 0.0001f, 3.4028235e38f},
                                {std::nanf(""), INFINITY, -1.17549435e-38f}};
    for (int i = 0; i < 200; ++i)
        points.push_back({std::sin(float(i)) * 3.7f, float(i) / 7.0f, -std::exp(float(i % 40))});
    nlohmann::json expected = nlohmann::json::array();
    for (const Vec3& v : points) expected.push_back({v.x, v.y, v.z});
    EXPECT_EQ(VerticesToJson(points), expected.dump());
    EXPECT_EQ(VerticesToJson({}), "[]");
    points.erase(points.begin() + 4);  // the point that is not finite does not read back
    auto back = VerticesFromJson(VerticesToJson(points));
    ASSERT_TRUE(back);
    ASSERT_EQ(back->size(), points.size());
    for (size_t i = 0; i < points.size(); ++i)
        for (int k = 0; k < 3; ++k)
            EXPECT_EQ(std::bit_cast<uint32_t>((*back)[i][k]), std::bit_cast<uint32_t>(points[i][k]))
                << i << " " << k;
}

TEST(CarDeformation, GradualRepairRestoresHitPointsAndBody) {
    DentedCar w;
    TheManager::scp->hp = 20;
    RepairCarBody();
    EXPECT_FLOAT_EQ(TheManager::scp->hp, 100);
    EXPECT_FLOAT_EQ(w.prefs().getFloat("130HP"), 100);
    ASSERT_GT(MaxOffset(w.dented, w.original), 0.01f);
    w.Seconds(10);
    // The repair ends once every vertex is within the repaired distance of its place.
    EXPECT_LE(MaxOffset(Meshes(*TheManager::vehicleController), w.original), 0.0025f);
}

TEST(CarDeformation, DentsThatDoNotFitAreIgnored) {
    DentedCar w;
    SaveCurrentCarDeformation();
    w.prefs().setString("dataMesh_0130", VerticesToJson({{0, 0, 0}, {1, 1, 1}, {2, 2, 2}}));
    w.prefs().setString("dataMesh_1130", "[[0, 0, 0], [1, 2");
    w.prefs().setString("dataMesh_2130", "[[0, 0, \"x\"]]");
    LogCapture log;
    w.Rebuild();
    const auto now = Meshes(*TheManager::vehicleController);
    for (size_t i : {0, 1, 2}) EXPECT_EQ(MaxOffset({now[i]}, {w.original[i]}), 0) << i;
    EXPECT_EQ(MaxOffset({now[4]}, {w.dented[4]}), 0);  // the bumper's own entry still fits
    EXPECT_GT(MaxOffset({now[4]}, {w.original[4]}), 0.01f);
    EXPECT_TRUE(log.Contains("dataMesh_0130"));
    EXPECT_TRUE(log.Contains("dataMesh_1130"));
    EXPECT_FALSE(VerticesFromJson("{\"x\": 1}"));
    EXPECT_FALSE(VerticesFromJson("[[1e999, 0, 0]]"));
}

TEST(CarDeformation, ShowroomCarKeepsItsOwnBody) {
    DentedCar w;
    SaveCurrentCarDeformation();
    // Another car on show while "130" is the current car: it takes nothing of 130's dents.
    auto tmpl = w.engine.resources().load<Template>(CarTemplatePath("140"));
    ASSERT_TRUE(tmpl);
    GameObject& other = w.engine.Instantiate(*tmpl, nullptr, {10, 0.05f, 0}, QuatIdentity());
    w.Seconds(0.02f);
    VehicleController& vc = *other.GetComponent<VehicleController>();
    EXPECT_EQ(MaxOffset(Meshes(vc), vc.originalMeshData), 0);
    EXPECT_EQ(other.GetComponent<CarBodyStore>()->restoredMeshes, 0);
}

TEST(CarDeformation, BadlyDamagedCarSmokes) {
    for (float hp : {20.0f, 80.0f}) {
        CarWorld w;
        w.prefs().setFloat("130HP", hp);
        ASSERT_TRUE(CreateCarForGamePlay(*w.spawn));
        w.Seconds(0.02f);
        Transform* smoke = TheManager::carObject->transform().Find("DamageSmoke");
        ASSERT_TRUE(smoke);
        EXPECT_EQ(smoke->gameObject().activeSelf(), hp < 30) << hp;
    }
}

}  // namespace
}  // namespace sl
