/*
 * Assembles a car's physical and drawn parts under its existing object and connects them to its
 * CarEngine. AttachRaceCarBody first shifts the car to its resting height, then adds the shell and
 * rigid body, the drawn boxes and the four wheels. The pointers gathered on the way go both into
 * the returned RaceCarBody and into the RaceCarWheels stored in car.physics, which is therefore
 * built last. The wheel arrays and the engine's skid effects all follow one index order.
 */
#include "race/race_car_body.h"

#include <memory>
#include <string>

#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/transform.h"
#include "platform/physics/collider.h"
#include "platform/physics/rigidbody.h"
#include "platform/physics/wheel_collider.h"
#include "platform/render/material.h"
#include "platform/render/mesh_renderer.h"
#include "race/car_engine.h"
#include "race/race_car_wheels.h"
#include "wheels/skid_effects.h"

namespace sl {
namespace {

// The order is the wheel index used throughout: the placement signs and the effect assignments in
// AttachRaceCarBody must agree with it.
const char* const kWheelNames[4] = {"Wheel FR", "Wheel FL", "Wheel RR", "Wheel RL"};

// Adds a mesh and a renderer but no collider, so these boxes leave the car's collision shape
// alone.
GameObject& DrawnBox(Engine& engine, const std::string& name, GameObject& parent, const Vec3& size,
                     const Vec3& localPosition, std::shared_ptr<Material> material) {
    GameObject& o = engine.CreateObject(name, &parent);
    o.transform().SetLocalPosition(localPosition);
    o.AddComponent<MeshFilter>(Mesh::Box(size));
    o.AddComponent<MeshRenderer>(std::move(material));
    return o;
}

}  // namespace

float RestContactDepth(const RaceCarBodyShape& shape, const CarEngineSettings& settings) {
    // At rest the spring sits at its target compression, so the wheel hangs that much of the
    // travel short of full extension below the mount.
    const float hang = settings._suspensionRange * (1 - settings._suspensionTarget);
    // With the default shape and settings the hang is 0.025 * 0.5 = 0.0125 m, giving -(0.5 -
    // 0.0125 - 0.34) = -0.1475: the contact points lie above the origin.
    return -(shape.mountHeight - hang - shape.wheelRadius);
}

RaceCarBody AttachRaceCarBody(Engine& engine, CarEngine& car, float massKg, const Color& colour,
                              const RaceCarBodyShape& shape) {
    GameObject& obj = car.gameObject();
    RaceCarBody out;
    Transform& t = obj.transform();
    // A negative depth lowers the car, by 0.1475 m with the defaults. The shift is relative to the
    // current position, so a second call would move the car again.
    t.SetPosition(t.Position() + kVecUp * RestContactDepth(shape, car));

    BoxCollider& shell = obj.AddComponent<BoxCollider>();
    shell.SetSize(shape.shellSize);
    shell.SetCenter(shape.shellCenter);
    out.body = &obj.AddComponent<Rigidbody>();
    out.body->SetMass(massKg);
    // The engine model reads its mass from io, so it has to match the rigid body's.
    car.io.mass = massKg;

    // An empty child marks the point in the car's axes; it is handed to RaceCarWheels below.
    GameObject& centre = engine.CreateObject("Centre Of Mass", &obj);
    centre.transform().SetLocalPosition(shape.centerOfMass);

    auto paint = std::make_shared<Material>("Standard", obj.name() + " Paint");
    paint->SetColor(colour);
    paint->SetFloat("_Metallic", 0.4f);
    auto glass = std::make_shared<Material>("Standard", "Race Glass");
    glass->SetColor(Color(0.08f, 0.1f, 0.14f));
    auto tyre = std::make_shared<Material>("Standard", "Race Tyre");
    tyre->SetColor(Color(0.06f, 0.06f, 0.06f));
    DrawnBox(engine, "Body", obj, shape.shellSize, shape.shellCenter, paint);
    // The offset of half the two heights rests the cabin on the shell: with the defaults its
    // centre is at 0.6 + 0.45 = 1.05 m and its underside at 0.85 m, the shell's top.
    const Vec3 cabin{shape.shellSize.x * 0.8f, shape.shellSize.y * 0.8f, shape.shellSize.z * 0.45f};
    DrawnBox(engine, "Cabin", obj, cabin,
             shape.shellCenter + Vec3(0, (shape.shellSize.y + cabin.y) * 0.5f, -0.2f), glass);

    auto wheelMesh = Mesh::Cylinder(shape.wheelRadius, shape.wheelWidth, 20);
    SkidLook look = DefaultSkidLook();
    look.tyreWidth = shape.wheelWidth;
    std::array<SkidEffects*, 4> effects{};
    for (size_t i = 0; i < 4; ++i) {
        // Even indices are right and indices below 2 are front, so wheel 3 lands at (-0.8, 0.5,
        // -1.3) with the default shape.
        const float side = (i % 2 == 0) ? 1.0f : -1.0f;  // right wheels first
        const float end = i < 2 ? 1.0f : -1.0f;
        GameObject& w = engine.CreateObject(kWheelNames[i], &obj);
        w.transform().SetLocalPosition(
            {side * shape.halfTrack, shape.mountHeight, end * shape.halfWheelbase});
        WheelCollider& collider = w.AddComponent<WheelCollider>();
        collider.SetRadius(shape.wheelRadius);
        out.wheels[i] = &collider;
        effects[i] = &AttachSkidEffects(engine, w, look);
        effects[i]->burstPerStep = 1;

        // The drawn wheel follows the collider's pose; its tyre turns the cylinder onto the axle.
        GameObject& mesh = engine.CreateObject(std::string(kWheelNames[i]) + " Mesh", &obj);
        // The quarter turn sits on a child because the parent's pose is overwritten to follow the
        // collider, which would wipe out a rotation stored there.
        GameObject& tyreObj = engine.CreateObject("Tyre", &mesh);
        tyreObj.transform().SetLocalRotation(AngleAxis(90, Vec3(0, 0, 1)));
        tyreObj.AddComponent<MeshFilter>(wheelMesh);
        tyreObj.AddComponent<MeshRenderer>(tyre);
        out.wheelMeshes[i] = &mesh;
    }
    // Assigned by index, so a change to the wheel order must be repeated here.
    car._wheelEffects_Fr = effects[0];
    car._wheelEffects_Fl = effects[1];
    car._wheelEffects_Rr = effects[2];
    car._wheelEffects_Rl = effects[3];
    car.physics = std::make_unique<RaceCarWheels>(*out.body, out.wheels, out.wheelMeshes, &centre);
    return out;
}

}  // namespace sl
