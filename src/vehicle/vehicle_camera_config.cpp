// Sizing the chase camera to the car.
#include "vehicle/vehicle_camera_config.h"

#include <algorithm>
#include <cmath>

#include "platform/core/game_object.h"
#include "platform/render/mesh_renderer.h"
#include "state/the_manager.h"
#include "vehicle/vehicle_camera.h"

namespace sl {

// Measures the car's meshes once at start when automatic is set, and holds the resulting distance
// and height until SetCameraSettings copies them to a camera.
void VehicleCameraConfig::Start() {
    if (automatic) Measure();
}

void VehicleCameraConfig::Measure() {
    Transform& t = transform();
    const Quat saved = t.Rotation();
    // The corners are gathered in world space, so a turned car would yield a larger box. The saved
    // rotation is put back before either early return.
    t.SetRotation(QuatIdentity());
    Vec3 lo(INFINITY), hi(-INFINITY);
    bool any = false;
    for (MeshFilter* m : gameObject().GetComponentsInChildren<MeshFilter>()) {
        if (!m->sharedMesh || !m->gameObject().GetComponent<MeshRenderer>()) continue;
        const Bounds& b = m->sharedMesh->bounds();
        for (int i = 0; i < 8; ++i) {
            // The three low bits of i choose the signs: i = 5 gives +x, -y, +z.
            const Vec3 corner =
                b.center + b.extents * Vec3(i & 1 ? 1 : -1, i & 2 ? 1 : -1, i & 4 ? 1 : -1);
            const Vec3 w = m->transform().TransformPoint(corner);
            lo = glm::min(lo, w);
            hi = glm::max(hi, w);
            any = true;
        }
    }
    t.SetRotation(saved);
    // With no corner gathered, lo and hi are still infinite and must not be used.
    if (!any) return;
    const Vec3 ext = (hi - lo) * 0.5f;
    const float e = std::max({ext.x, ext.y, ext.z});
    if (!std::isfinite(e)) return;
    // A half-extent of 2.5 gives distance 3 and height 1.25; at 2 or less the height stays at 1.
    distance = e * 1.2f;
    height = std::max(e * 0.5f, 1.0f);
}

void VehicleCameraConfig::SetCameraSettings(VehicleCamera* camera) const {
    VehicleCamera* c = camera ? camera : TheManager::vehicleCamera.get();
    if (!c) return;
    c->TPSDistance = distance;
    c->TPSHeight = height;
}

void VehicleCameraConfig::VisitFields(FieldVisitor& v) const {
    v("automatic", automatic);
    v("distance", distance);
    v("height", height);
}

}  // namespace sl
