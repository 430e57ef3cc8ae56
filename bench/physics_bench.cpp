// Cost of a car step on our wheel colliders against Bullet's own raycast vehicle: the same
// 1,200 kg body, the same wheel layout, the same fixed step, on flat ground and on a
// 500,000-triangle mesh, for 1, 10 and 100 cars. Every car drives circles at a governed speed,
// so it stays on the ground however long the run. The two sides are timed in turns (ours, then
// Bullet's, then ours again, ...) until each has run for at least half a second, so that the
// load of a shared machine falls on both alike. Reported, never asserted. The last lines are
// the figures scripts read:
//   wheel/btRaycastVehicle step cost ratio, flat: X
//   wheel/btRaycastVehicle step cost ratio, mesh: Y
//   wheel/btRaycastVehicle step cost ratio, worst: Z
#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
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

// Cars stand 40 m apart: each drives a circle of about 15 m radius around its spot.
sl::Vec3 CarSpot(int i, int count) {
    int side = int(std::ceil(std::sqrt(float(count))));
    float x = (float(i % side) - float(side - 1) / 2) * 40.0f;
    float z = (float(i / side) - float(side - 1) / 2) * 40.0f;
    return {x, 0, z};
}

// The same driver for both kinds of car: a steady left-hand circle, gas below 8 m/s.
constexpr float kSteerDeg = -10.0f;
constexpr float kCruiseSpeed = 8.0f;    // m/s
constexpr float kDriveTorque = 400.0f;  // N·m per driven wheel
float DriveTorque(float speed) {
    return speed < kCruiseSpeed ? kDriveTorque : 0.0f;
}

// One side of the comparison: a world of cars that can take a step.
class Side {
  public:
    virtual ~Side() = default;
    virtual void Drive() = 0;  // inputs for the next step (not timed)
    virtual void Step() = 0;   // one physics step (timed)
    virtual double MeanSpeed() = 0;
    double seconds = 0;  // timed so far
    int64_t steps = 0;
};

// ---------------------------------------------------------------- our wheel colliders

class Ours : public Side {
  public:
    Ours(int cars, const GridMesh* mesh) : physics_(engine_.AddSystem<sl::PhysicsSystem>()) {
        auto& ground = engine_.CreateObject("Ground");
        if (mesh) {
            auto m = std::make_shared<sl::Mesh>();
            m->SetVertices(mesh->vertices);
            m->SetTriangles(mesh->indices);
            ground.AddComponent<sl::MeshCollider>().SetSharedMesh(m);
        } else {
            ground.transform().SetPosition({0, -0.5f, 0});
            ground.AddComponent<sl::BoxCollider>().SetSize({1000, 1, 1000});
        }
        for (int c = 0; c < cars; ++c) {
            sl::Vec3 spot = CarSpot(c, cars);
            spot.y = (mesh ? WaveHeight(spot.x, spot.z) : 0.0f) + 0.2f;
            auto& root = engine_.CreateObject("Car");
            root.transform().SetPosition(spot);
            auto& shell = root.AddComponent<sl::BoxCollider>();
            shell.SetSize({1.8f, 0.5f, 4.2f});
            shell.SetCenter({0, 0.6f, 0});
            auto& rb = root.AddComponent<sl::Rigidbody>();
            rb.SetMass(kMass);
            rb.SetCenterOfMass(kCom);
            bodies_.push_back(&rb);
            for (const sl::Vec3& mount : kMounts) {
                auto& o = engine_.CreateObject("Wheel", &root);
                o.transform().SetLocalPosition(mount);
                auto& w = o.AddComponent<sl::WheelCollider>();
                w.SetRadius(kRadius);
                w.SetMass(kMass / 15);
                w.SetSuspensionDistance(kTravel);
                w.SetSuspensionSpring({kSpring, kDamper, 0.5f});
                wheels_.push_back(&w);
            }
        }
        for (int s = 0; s < kSettleSteps; ++s) physics_.OnFixedStep(engine_, kDt);
    }
    void Drive() override {
        for (size_t c = 0; c < bodies_.size(); ++c) {
            float torque = DriveTorque(glm::length(bodies_[c]->velocity()));
            for (size_t k = 0; k < 4; ++k) {
                sl::WheelCollider& w = *wheels_[c * 4 + k];
                if (k < 2)
                    w.SetSteerAngle(kSteerDeg);
                else
                    w.SetMotorTorque(torque);
            }
        }
    }
    void Step() override { physics_.OnFixedStep(engine_, kDt); }
    double MeanSpeed() override {
        double v = 0;
        for (auto* rb : bodies_) v += glm::length(rb->velocity()) / double(bodies_.size());
        return v;
    }

  private:
    sl::Engine engine_;
    sl::PhysicsSystem& physics_;
    std::vector<sl::Rigidbody*> bodies_;
    std::vector<sl::WheelCollider*> wheels_;
};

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

class Theirs : public Side {
  public:
    Theirs(int cars, const GridMesh* mesh) {
        sc_.world.setGravity(btVector3(0, -9.81f, 0));
        btTransform groundPose = btTransform::getIdentity();
        if (mesh) {
            for (const sl::Vec3& v : mesh->vertices)
                sc_.vertices.insert(sc_.vertices.end(), {v.x, v.y, v.z});
            sc_.indices.assign(mesh->indices.begin(), mesh->indices.end());
            sc_.arrays = std::make_unique<btTriangleIndexVertexArray>(
                int(sc_.indices.size() / 3), sc_.indices.data(), int(3 * sizeof(int)),
                int(sc_.vertices.size() / 3), sc_.vertices.data(), int(3 * sizeof(float)));
            sc_.shapes.push_back(std::make_unique<btBvhTriangleMeshShape>(sc_.arrays.get(), true));
        } else {
            sc_.shapes.push_back(std::make_unique<btBoxShape>(btVector3(500, 0.5f, 500)));
            groundPose.setOrigin(btVector3(0, -0.5f, 0));
        }
        sc_.bodies.push_back(std::make_unique<btRigidBody>(
            btRigidBody::btRigidBodyConstructionInfo(0, nullptr, sc_.shapes.back().get())));
        sc_.bodies.back()->setWorldTransform(groundPose);
        sc_.world.addRigidBody(sc_.bodies.back().get());

        // The chassis: the same box, its origin at the same centre of mass.
        auto box = std::make_unique<btBoxShape>(btVector3(0.9f, 0.25f, 2.1f));
        auto chassisShape = std::make_unique<btCompoundShape>();
        chassisShape->addChildShape(
            btTransform(btQuaternion::getIdentity(), btVector3(0, 0.6f - kCom.y, -kCom.z)),
            box.get());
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
            btRigidBody::btRigidBodyConstructionInfo info(kMass, nullptr, chassisShape.get(),
                                                          inertia);
            auto body = std::make_unique<btRigidBody>(info);
            body->setWorldTransform(
                btTransform(btQuaternion::getIdentity(),
                            btVector3(spot.x + kCom.x, spot.y + kCom.y, spot.z + kCom.z)));
            body->setActivationState(DISABLE_DEACTIVATION);
            sc_.world.addRigidBody(body.get());
            auto raycaster = std::make_unique<btDefaultVehicleRaycaster>(&sc_.world);
            auto vehicle = std::make_unique<btRaycastVehicle>(tuning, body.get(), raycaster.get());
            vehicle->setCoordinateSystem(0, 1, 2);
            for (int w = 0; w < 4; ++w) {
                const sl::Vec3& m = kMounts[w];
                vehicle->addWheel(btVector3(m.x - kCom.x, m.y - kCom.y, m.z - kCom.z),
                                  btVector3(0, -1, 0), btVector3(-1, 0, 0), kTravel, kRadius,
                                  tuning, w < 2);
            }
            sc_.world.addVehicle(vehicle.get());
            sc_.bodies.push_back(std::move(body));
            sc_.raycasters.push_back(std::move(raycaster));
            sc_.vehicles.push_back(std::move(vehicle));
        }
        sc_.shapes.push_back(std::move(box));
        sc_.shapes.push_back(std::move(chassisShape));
        for (int s = 0; s < kSettleSteps; ++s) sc_.world.stepSimulation(kDt, 0, kDt);
    }
    void Drive() override {
        for (auto& v : sc_.vehicles) {
            // Bullet's steering is positive to the left, ours to the right.
            v->setSteeringValue(-kSteerDeg * 0.0174533f, 0);
            v->setSteeringValue(-kSteerDeg * 0.0174533f, 1);
            float force = DriveTorque(v->getRigidBody()->getLinearVelocity().length()) / kRadius;
            v->applyEngineForce(force, 2);
            v->applyEngineForce(force, 3);
        }
    }
    void Step() override { sc_.world.stepSimulation(kDt, 0, kDt); }
    double MeanSpeed() override {
        double v = 0;
        for (auto& veh : sc_.vehicles)
            v += veh->getRigidBody()->getLinearVelocity().length() / double(sc_.vehicles.size());
        return v;
    }

  private:
    BulletScene sc_;
};

// Steps of one side for about `chunk` seconds; the time of the steps alone is counted.
void RunChunk(Side& side, double chunk) {
    double spent = 0;
    while (spent < chunk) {
        side.Drive();
        auto t0 = Clock::now();
        side.Step();
        double dt = std::chrono::duration<double>(Clock::now() - t0).count();
        spent += dt;
        side.seconds += dt;
        ++side.steps;
    }
}

struct Result {
    double oursUs = 0, theirsUs = 0;  // per car step
    double oursSpeed = 0, theirsSpeed = 0;
    int64_t oursSteps = 0, theirsSteps = 0;
};

Result Compare(int cars, const GridMesh* ground) {
    Ours ours(cars, ground);
    Theirs theirs(cars, ground);
    constexpr double kEach = 0.5;    // s, the least each side is timed
    constexpr double kChunk = 0.05;  // s per turn
    while (ours.seconds < kEach || theirs.seconds < kEach) {
        RunChunk(ours, kChunk);
        RunChunk(theirs, kChunk);
    }
    Result r;
    r.oursUs = ours.seconds * 1e6 / double(ours.steps * cars);
    r.theirsUs = theirs.seconds * 1e6 / double(theirs.steps * cars);
    r.oursSpeed = ours.MeanSpeed();
    r.theirsSpeed = theirs.MeanSpeed();
    r.oursSteps = ours.steps;
    r.theirsSteps = theirs.steps;
    return r;
}

// Steps one side `n` times untimed: what a profiler looks at (callgrind
// --toggle-collect='*ProfiledSteps*').
[[gnu::noinline]] void ProfiledSteps(Side& side, int n) {
    for (int i = 0; i < n; ++i) {
        side.Drive();
        side.Step();
    }
}

}  // namespace

// With arguments ("flat" or "mesh", then a car count) only that case runs; with a third
// ("ours" or "bullet") and a fourth (steps), only that side steps that often, untimed.
int main(int argc, char** argv) {
    sl::Log::SetQuiet(true);
    GridMesh mesh;
    if (argc > 4) {
        int cars = std::max(1, std::atoi(argv[2]));
        const GridMesh* ground = std::strcmp(argv[1], "mesh") == 0 ? &mesh : nullptr;
        std::unique_ptr<Side> side;
        if (std::strcmp(argv[3], "ours") == 0)
            side = std::make_unique<Ours>(cars, ground);
        else
            side = std::make_unique<Theirs>(cars, ground);
        ProfiledSteps(*side, std::max(1, std::atoi(argv[4])));
        std::printf("mean speed %.2f m/s\n", side->MeanSpeed());
        return 0;
    }
    if (argc > 2) {
        int cars = std::max(1, std::atoi(argv[2]));
        Result r = Compare(cars, std::strcmp(argv[1], "mesh") == 0 ? &mesh : nullptr);
        std::printf("%s, %d cars: wheel %.2f us, btRV %.2f us per car step, ratio %.2f\n", argv[1],
                    cars, r.oursUs, r.theirsUs, r.oursUs / std::max(r.theirsUs, 1e-9));
        return 0;
    }
    std::printf("%-6s %-9s %12s %12s %7s %10s %10s %10s %10s\n", "cars", "ground", "wheel us/cs",
                "btRV us/cs", "ratio", "wheel m/s", "btRV m/s", "wheel st", "btRV st");
    double ratio1[2] = {0, 0}, worst = 0;
    const GridMesh* grounds[] = {nullptr, &mesh};
    for (int g = 0; g < 2; ++g) {
        for (int cars : {1, 10, 100}) {
            Result r = Compare(cars, grounds[g]);
            double ratio = r.oursUs / std::max(r.theirsUs, 1e-9);
            if (cars == 1) ratio1[g] = ratio;
            worst = std::max(worst, ratio);
            std::printf("%-6d %-9s %12.2f %12.2f %7.2f %10.2f %10.2f %10lld %10lld\n", cars,
                        g ? "mesh500k" : "flat", r.oursUs, r.theirsUs, ratio, r.oursSpeed,
                        r.theirsSpeed, static_cast<long long>(r.oursSteps),
                        static_cast<long long>(r.theirsSteps));
            std::fflush(stdout);
        }
    }
    std::printf(
        "(us/cs: microseconds per car step, each side timed for at least 0.5 s in turns)\n");
    std::printf("wheel/btRaycastVehicle step cost ratio, flat: %.2f\n", ratio1[0]);
    std::printf("wheel/btRaycastVehicle step cost ratio, mesh: %.2f\n", ratio1[1]);
    std::printf("wheel/btRaycastVehicle step cost ratio, worst: %.2f\n", worst);
    return 0;
}
