// Cost of a car step on our wheel colliders against Bullet's own raycast vehicle: the same
// 1,200 kg body, the same wheel layout, the same fixed step, on flat ground and on a
// 500,000-triangle mesh, for 1, 10 and 100 cars. Reported, never asserted. The last line is
// the figure scripts read:
//   wheel/btRaycastVehicle step cost ratio: X      (one car on flat ground, p50 against p50)
#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/physics/collider.h"
#include "platform/physics/mesh_collider.h"
#include "platform/physics/physics_system.h"
#include "platform/physics/rigidbody.h"
#include "platform/physics/wheel_collider.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr float kDt = 0.02f;
constexpr float kMass = 1200;     // kg
constexpr float kRadius = 0.35f;  // m
constexpr float kTravel = 0.2f;   // m, suspension distance
constexpr float kSpring = 35000;  // N/m
constexpr float kDamper = 4500;   // N·s/m
const sl::Vec3 kCom{0, 0.35f, 0.1f};
const sl::Vec3 kMounts[4] = {
    {-0.8f, 0.3f, 1.3f}, {0.8f, 0.3f, 1.3f}, {-0.8f, 0.3f, -1.3f}, {0.8f, 0.3f, -1.3f}};
constexpr int kSettleSteps = 50;
constexpr int kMeasuredSteps = 400;

// Ground height of the test mesh (m): gentle waves the suspensions must follow.
float WaveHeight(float x, float z) {
    return 0.3f * std::sin(x * 0.05f) * std::cos(z * 0.07f);
}

// A square grid of 500 × 500 quads, 1 m each: 500,000 triangles centred on the origin.
struct GridMesh {
    static constexpr int kQuads = 500;
    std::vector<sl::Vec3> vertices;
    std::vector<uint32_t> indices;
    GridMesh() {
        const int n = kQuads + 1;
        for (int j = 0; j < n; ++j)
            for (int i = 0; i < n; ++i) {
                float x = float(i) - kQuads / 2.0f, z = float(j) - kQuads / 2.0f;
                vertices.push_back({x, WaveHeight(x, z), z});
            }
        for (int j = 0; j < kQuads; ++j)
            for (int i = 0; i < kQuads; ++i) {
                uint32_t a = uint32_t(j * n + i), b = a + 1, c = a + uint32_t(n), d = c + 1;
                indices.insert(indices.end(), {a, c, b, b, c, d});
            }
    }
};

sl::Vec3 CarSpot(int i, int count) {
    int side = int(std::ceil(std::sqrt(float(count))));
    float x = (float(i % side) - float(side - 1) / 2) * 8.0f;
    float z = (float(i / side) - float(side - 1) / 2) * 12.0f - 60.0f;
    return {x, 0, z};
}

struct Stats {
    double p50 = 0, p99 = 0;  // µs per car step
    double speed = 0;         // m/s, mean over the cars at the end: both kinds did drive
};

Stats Summarise(std::vector<double>& stepMicros, int cars) {
    std::sort(stepMicros.begin(), stepMicros.end());
    auto at = [&](double q) {
        size_t k = std::min(stepMicros.size() - 1, size_t(q * double(stepMicros.size() - 1) + 0.5));
        return stepMicros[k] / cars;
    };
    return {at(0.5), at(0.99)};
}

// Gas and steering the same for both kinds of car: a gentle slalom at part throttle.
float DriveTorque(int step) {
    return step < kSettleSteps ? 0.0f : 400.0f;
}  // N·m per wheel
float DriveSteer(int step) {
    return 10.0f * std::sin(float(step) * kDt * 0.8f);
}  // degrees

// ---------------------------------------------------------------- our wheel colliders

Stats RunOurs(int cars, const GridMesh* mesh) {
    sl::Engine engine;
    auto& physics = engine.AddSystem<sl::PhysicsSystem>();
    auto& ground = engine.CreateObject("Ground");
    if (mesh) {
        auto m = std::make_shared<sl::Mesh>();
        m->SetVertices(mesh->vertices);
        m->SetTriangles(mesh->indices);
        ground.AddComponent<sl::MeshCollider>().SetSharedMesh(m);
    } else {
        ground.transform().SetPosition({0, -0.5f, 0});
        ground.AddComponent<sl::BoxCollider>().SetSize({1000, 1, 1000});
    }
    std::vector<sl::WheelCollider*> wheels;
    for (int c = 0; c < cars; ++c) {
        sl::Vec3 spot = CarSpot(c, cars);
        spot.y = (mesh ? WaveHeight(spot.x, spot.z) : 0.0f) + 0.2f;
        auto& root = engine.CreateObject("Car");
        root.transform().SetPosition(spot);
        auto& shell = root.AddComponent<sl::BoxCollider>();
        shell.SetSize({1.8f, 0.5f, 4.2f});
        shell.SetCenter({0, 0.6f, 0});
        auto& rb = root.AddComponent<sl::Rigidbody>();
        rb.SetMass(kMass);
        rb.SetCenterOfMass(kCom);
        for (const sl::Vec3& mount : kMounts) {
            auto& o = engine.CreateObject("Wheel", &root);
            o.transform().SetLocalPosition(mount);
            auto& w = o.AddComponent<sl::WheelCollider>();
            w.SetRadius(kRadius);
            w.SetMass(kMass / 15);
            w.SetSuspensionDistance(kTravel);
            w.SetSuspensionSpring({kSpring, kDamper, 0.5f});
            wheels.push_back(&w);
        }
    }
    std::vector<double> micros;
    for (int s = 0; s < kSettleSteps + kMeasuredSteps; ++s) {
        for (size_t i = 0; i < wheels.size(); ++i) {
            bool front = (i % 4) < 2;
            if (front)
                wheels[i]->SetSteerAngle(DriveSteer(s));
            else
                wheels[i]->SetMotorTorque(DriveTorque(s));
        }
        auto t0 = Clock::now();
        physics.OnFixedStep(engine, kDt);
        auto t1 = Clock::now();
        if (s >= kSettleSteps)
            micros.push_back(std::chrono::duration<double, std::micro>(t1 - t0).count());
    }
    Stats st = Summarise(micros, cars);
    for (auto* rb : engine.FindObjectsOfType<sl::Rigidbody>())
        st.speed += glm::length(rb->velocity()) / cars;
    return st;
}

// ---------------------------------------------------------------- Bullet's raycast vehicle

struct BulletScene {
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
    std::vector<std::unique_ptr<btCollisionShape>> shapes;
    std::unique_ptr<btTriangleIndexVertexArray> arrays;
    std::vector<int> indices;
    std::vector<float> vertices;
    std::vector<std::unique_ptr<btRigidBody>> bodies;
    std::vector<std::unique_ptr<btDefaultVehicleRaycaster>> raycasters;
    std::vector<std::unique_ptr<btRaycastVehicle>> vehicles;
    ~BulletScene() {
        for (auto& v : vehicles) world.removeVehicle(v.get());
        for (auto& b : bodies) world.removeRigidBody(b.get());
    }
};

Stats RunBullet(int cars, const GridMesh* mesh) {
    BulletScene sc;
    sc.world.setGravity(btVector3(0, -9.81f, 0));
    btTransform groundPose = btTransform::getIdentity();
    if (mesh) {
        for (const sl::Vec3& v : mesh->vertices)
            sc.vertices.insert(sc.vertices.end(), {v.x, v.y, v.z});
        sc.indices.assign(mesh->indices.begin(), mesh->indices.end());
        sc.arrays = std::make_unique<btTriangleIndexVertexArray>(
            int(sc.indices.size() / 3), sc.indices.data(), int(3 * sizeof(int)),
            int(sc.vertices.size() / 3), sc.vertices.data(), int(3 * sizeof(float)));
        sc.shapes.push_back(std::make_unique<btBvhTriangleMeshShape>(sc.arrays.get(), true));
    } else {
        sc.shapes.push_back(std::make_unique<btBoxShape>(btVector3(500, 0.5f, 500)));
        groundPose.setOrigin(btVector3(0, -0.5f, 0));
    }
    sc.bodies.push_back(std::make_unique<btRigidBody>(
        btRigidBody::btRigidBodyConstructionInfo(0, nullptr, sc.shapes.back().get())));
    sc.bodies.back()->setWorldTransform(groundPose);
    sc.world.addRigidBody(sc.bodies.back().get());

    // The chassis: the same box, its origin at the same centre of mass.
    auto box = std::make_unique<btBoxShape>(btVector3(0.9f, 0.25f, 2.1f));
    auto chassisShape = std::make_unique<btCompoundShape>();
    chassisShape->addChildShape(
        btTransform(btQuaternion::getIdentity(), btVector3(0, 0.6f - kCom.y, -kCom.z)), box.get());
    btVector3 inertia;
    chassisShape->calculateLocalInertia(kMass, inertia);
    btRaycastVehicle::btVehicleTuning tuning;
    // Bullet scales its suspension by the chassis mass: per-kilogram values.
    tuning.m_suspensionStiffness = kSpring / kMass;
    tuning.m_suspensionDamping = kDamper / kMass;
    tuning.m_suspensionCompression = kDamper / kMass;
    tuning.m_maxSuspensionTravelCm = kTravel * 100;
    tuning.m_maxSuspensionForce = 50000;
    tuning.m_frictionSlip = 1.0f;
    for (int c = 0; c < cars; ++c) {
        sl::Vec3 spot = CarSpot(c, cars);
        spot.y = (mesh ? WaveHeight(spot.x, spot.z) : 0.0f) + 0.2f;
        btRigidBody::btRigidBodyConstructionInfo info(kMass, nullptr, chassisShape.get(), inertia);
        auto body = std::make_unique<btRigidBody>(info);
        body->setWorldTransform(
            btTransform(btQuaternion::getIdentity(),
                        btVector3(spot.x + kCom.x, spot.y + kCom.y, spot.z + kCom.z)));
        body->setActivationState(DISABLE_DEACTIVATION);
        sc.world.addRigidBody(body.get());
        auto raycaster = std::make_unique<btDefaultVehicleRaycaster>(&sc.world);
        auto vehicle = std::make_unique<btRaycastVehicle>(tuning, body.get(), raycaster.get());
        vehicle->setCoordinateSystem(0, 1, 2);
        for (int w = 0; w < 4; ++w) {
            const sl::Vec3& m = kMounts[w];
            vehicle->addWheel(btVector3(m.x - kCom.x, m.y - kCom.y, m.z - kCom.z),
                              btVector3(0, -1, 0), btVector3(-1, 0, 0), kTravel, kRadius, tuning,
                              w < 2);
        }
        sc.world.addVehicle(vehicle.get());
        sc.bodies.push_back(std::move(body));
        sc.raycasters.push_back(std::move(raycaster));
        sc.vehicles.push_back(std::move(vehicle));
    }
    std::vector<double> micros;
    for (int s = 0; s < kSettleSteps + kMeasuredSteps; ++s) {
        for (auto& v : sc.vehicles) {
            v->setSteeringValue(DriveSteer(s) * 0.0174533f, 0);
            v->setSteeringValue(DriveSteer(s) * 0.0174533f, 1);
            v->applyEngineForce(DriveTorque(s) / kRadius, 2);
            v->applyEngineForce(DriveTorque(s) / kRadius, 3);
        }
        auto t0 = Clock::now();
        sc.world.stepSimulation(kDt, 0, kDt);
        auto t1 = Clock::now();
        if (s >= kSettleSteps)
            micros.push_back(std::chrono::duration<double, std::micro>(t1 - t0).count());
    }
    sc.shapes.push_back(std::move(box));
    sc.shapes.push_back(std::move(chassisShape));
    Stats st = Summarise(micros, cars);
    for (auto& v : sc.vehicles) st.speed += v->getRigidBody()->getLinearVelocity().length() / cars;
    return st;
}

}  // namespace

int main() {
    sl::Log::SetQuiet(true);
    GridMesh mesh;
    std::printf("%-6s %-8s %13s %13s %13s %13s %7s %11s %11s\n", "cars", "ground", "wheel p50 us",
                "wheel p99 us", "btRV p50 us", "btRV p99 us", "ratio", "wheel m/s", "btRV m/s");
    double headline = 0;
    const GridMesh* grounds[] = {nullptr, &mesh};
    for (const GridMesh* ground : grounds) {
        for (int cars : {1, 10, 100}) {
            Stats ours = RunOurs(cars, ground);
            Stats theirs = RunBullet(cars, ground);
            double ratio = ours.p50 / std::max(theirs.p50, 1e-9);
            if (!ground && cars == 1) headline = ratio;
            std::printf("%-6d %-8s %13.2f %13.2f %13.2f %13.2f %7.2f %11.2f %11.2f\n", cars,
                        ground ? "mesh500k" : "flat", ours.p50, ours.p99, theirs.p50, theirs.p99,
                        ratio, ours.speed, theirs.speed);
        }
    }
    std::printf("wheel/btRaycastVehicle step cost ratio: %.2f\n", headline);
    return 0;
}
