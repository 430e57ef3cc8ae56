/*
 * Shows a past run as a see-through car of boxes and cylinders that is placed pose by pose.
 * BuildGhostCar makes the parts as children of one root object and puts the GhostCar component on
 * that root, so moving the root carries the whole car. From then on the owner calls ShowAt with a
 * step; the shared track is read and not changed.
 */
#include "replay/ghost_car.h"

#include "platform/core/engine.h"
#include "platform/core/fields.h"
#include "platform/core/game_object.h"
#include "platform/core/transform.h"
#include "platform/render/material.h"
#include "platform/render/mesh.h"
#include "platform/render/mesh_renderer.h"

namespace sl {

// The step is noted even without a track, so VisitFields still reports what was asked for while
// the car stays where it is.
void GhostCar::ShowAt(double step) {
    shownStep = step;
    if (!track || track->empty()) return;
    const PoseTrack::Pose p = track->At(step);
    transform().SetPosition(p.position);
    transform().SetRotation(p.rotation);
}

void GhostCar::VisitFields(FieldVisitor& v) const {
    v("samples", int64_t(track ? track->samples.size() : 0));
    v("shownStep", shownStep);
}

GhostCar& BuildGhostCar(Engine& engine, const std::string& name,
                        std::shared_ptr<const PoseTrack> track, const GhostLook& look) {
    GameObject& obj = engine.CreateObject(name);
    // Drawn after the solid scene and blended over it; one material for every part, so the
    // ghost costs one batch.
    auto glass = std::make_shared<Material>("Transparent", "Ghost");
    glass->renderQueue = 3000;
    glass->SetColor(look.colour);
    auto part = [&](const char* partName, std::shared_ptr<Mesh> mesh, Vec3 position) {
        GameObject& o = engine.CreateObject(partName, &obj);
        o.transform().SetLocalPosition(position);
        o.AddComponent<MeshFilter>(std::move(mesh));
        MeshRenderer& r = o.AddComponent<MeshRenderer>(glass);
        r.shadowCastingMode = ShadowCasting::Off;  // a ghost throws no shadow
        r.receiveShadows = false;
        return &o;
    };
    part("Body", Mesh::Box(look.shellSize), look.shellCenter);
    const Vec3 cabin{look.shellSize.x * 0.8f, look.shellSize.y * 0.8f, look.shellSize.z * 0.45f};
    // Half of both heights lifts the cabin until its floor meets the shell's roof: with the
    // default look its centre is at 0.6 + (0.5 + 0.4) / 2 = 1.05 and its floor at 0.85, which is
    // 0.6 + 0.25.
    part("Cabin", Mesh::Box(cabin),
         look.shellCenter + Vec3(0, (look.shellSize.y + cabin.y) * 0.5f, -0.2f));
    auto wheel = Mesh::Cylinder(look.wheelRadius, look.wheelWidth, 16);
    for (int i = 0; i < 4; ++i) {
        // Wheels 0 and 1 are the pair at +z, 2 and 3 the pair at -z; the even ones sit at +x.
        const float side = i % 2 == 0 ? 1.0f : -1.0f;
        const float end = i < 2 ? 1.0f : -1.0f;
        GameObject* w = part("Wheel", wheel,
                             {side * look.halfTrack, look.wheelCentreY, end * look.halfWheelbase});
        w->transform().SetLocalRotation(AngleAxis(90, Vec3(0, 0, 1)));
    }
    GhostCar& ghost = obj.AddComponent<GhostCar>();
    ghost.track = std::move(track);
    ghost.ShowAt(0);
    return ghost;
}

}  // namespace sl
