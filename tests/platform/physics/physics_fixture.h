#pragma once
// Small scenes for the physics tests: an engine with a physics system, boxes, spheres and a
// ground, stepped on the fixed clock.
#include <gtest/gtest.h>

#include "platform/core/engine.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics_system.h"
#include "platform/physics/rigidbody.h"

namespace sl::test {

class PhysicsTest : public ::testing::Test {
  protected:
    PhysicsTest() : physics(engine.AddSystem<PhysicsSystem>()) {}

    // A static box whose top face is at y = topY.
    GameObject& Ground(float topY = 0, Vec3 size = {100, 1, 100}) {
        auto& o = engine.CreateObject("Ground");
        o.transform().SetPosition({0, topY - size.y / 2, 0});
        o.AddComponent<BoxCollider>().SetSize(size);
        return o;
    }

    // A box with a body; mass in kg.
    Rigidbody& BoxBody(const char* name, Vec3 position, Vec3 size = {1, 1, 1}, float mass = 1) {
        auto& o = engine.CreateObject(name);
        o.transform().SetPosition(position);
        o.AddComponent<BoxCollider>().SetSize(size);
        auto& rb = o.AddComponent<Rigidbody>();
        rb.SetMass(mass);
        return rb;
    }

    Rigidbody& SphereBody(const char* name, Vec3 position, float radius = 0.5f, float mass = 1) {
        auto& o = engine.CreateObject(name);
        o.transform().SetPosition(position);
        o.AddComponent<SphereCollider>().SetRadius(radius);
        auto& rb = o.AddComponent<Rigidbody>();
        rb.SetMass(mass);
        return rb;
    }

    // One fixed step per call.
    void Step(int steps = 1) {
        for (int i = 0; i < steps; ++i) engine.Frame(engine.time().fixedDeltaTime);
    }
    void Seconds(float s) { Step(int(s / engine.time().fixedDeltaTime + 0.5f)); }

    Engine engine;
    PhysicsSystem& physics;
};

}  // namespace sl::test
