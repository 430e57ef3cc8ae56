// The vehicle component's collision damage and body deformation.
#include <cmath>

#include "platform/audio/audio_source.h"
#include "platform/core/engine.h"
#include "platform/core/random.h"
#include "platform/physics/collision.h"
#include "platform/render/mesh_renderer.h"
#include "vehicle/vehicle_camera.h"
#include "vehicle/vehicle_controller.h"
#include "vehicle/vehicle_physics.h"
#include "wheels/hit_sound.h"

namespace sl {

namespace {
// Turns collisions into lasting dents in the car's body meshes and takes them out again, at once
// or over several frames. Set-up records each mesh's undented vertices, and dents, repairs and
// restored dents are all worked out against that record. The mesh list and the record are
// parallel, joined by index, so set-up has to run before the others have anything to work on. Two
// flags carry the repair state: a damaging hit clears repaired, and the frame step acts only while
// repairNow is set and repaired is not.
bool Under(const Transform& t, const GameObject* root) {
    // The walk begins at the transform itself, so a mesh sitting directly on the wheel object
    // counts as part of the wheel, as does one nested several levels below it.
    for (const Transform* p = &t; p; p = p->Parent())
        if (&p->gameObject() == root) return true;
    return false;
}
}  // namespace

void VehicleController::SetUpDeformation() {
    // A list filled beforehand is kept as it is; the search runs only for an empty one.
    if (deformableMeshFilters.empty()) {
        // Wheels, tyres and rims never dent.
        const GameObject* wheels[] = {
            FrontLeftWheelCollider ? &FrontLeftWheelCollider->gameObject() : nullptr,
            FrontRightWheelCollider ? &FrontRightWheelCollider->gameObject() : nullptr,
            RearLeftWheelCollider ? &RearLeftWheelCollider->gameObject() : nullptr,
            RearRightWheelCollider ? &RearRightWheelCollider->gameObject() : nullptr};
        for (MeshFilter* m : gameObject().GetComponentsInChildren<MeshFilter>(true)) {
            bool wheel = false;
            for (const GameObject* w : wheels) wheel = wheel || (w && Under(m->transform(), w));
            if (!wheel) deformableMeshFilters.push_back(*m);
        }
    }
    // The current vertices become the undented shape, so this must run before the first dent. A
    // missing mesh still adds an empty entry, which keeps both lists in step by index.
    originalMeshData.clear();
    for (const auto& ref : deformableMeshFilters) {
        MeshFilter* m = ref.get();
        originalMeshData.push_back(m && m->sharedMesh ? m->mesh()->vertices()
                                                      : std::vector<Vec3>{});
    }
}

void VehicleController::HandleCollision(const CollisionHit& hit) {
    // Written as a negated comparison so that a velocity that is not a number is turned away too.
    // The front contact is read further down, hence the test for an empty list.
    if (hit.contacts.empty() || !(glm::length(hit.relativeVelocity) >= minimumCollisionForce))
        return;
    const VehicleSettings& st = Settings();
    const GameObject* parent = transform().Parent() ? &transform().Parent()->gameObject() : nullptr;
    // Touching the object the car is parented to makes no crash sound, though it can still dent
    // the body.
    if (!st.crashClips.empty() && hit.other != parent) {
        const std::string& path =
            st.crashClips[size_t(GlobalRandom().Range(0, int(st.crashClips.size())))];
        PlayHitSound(gameObject(), engine().resources().load<AudioClip>(path),
                     HitSoundShape{st.maxCrashSoundVolume, 1, 5, 20});
    }
    if (useDamage) {
        const HitStrength h =
            MeasureHit(hit.relativeVelocity, hit.contacts.front().normal, transform().Up());
        // This second test uses the measured strength, which takes the contact normal and the
        // car's up direction into account, so a hit can pass the raw speed test, make its sound
        // and still leave no dent.
        if (h.strength >= minimumCollisionForce) {
            if (onDamage) onDamage(h.strength);
            repaired = false;
            // The hit is turned into the car's own axes before DentVertices uses it. A
            // damageMultiplier of 50 leaves its size unchanged, and 100 doubles it.
            localVector =
                glm::inverse(transform().Rotation()) * h.weighed * (damageMultiplier / 50);
            for (size_t i = 0; i < deformableMeshFilters.size() && i < originalMeshData.size();
                 ++i) {
                MeshFilter* m = deformableMeshFilters[i].get();
                if (!m || !m->sharedMesh) continue;
                std::vector<Vec3> contacts;
                // Contact points arrive in world space while vertices are in mesh space, so they
                // are converted separately for each mesh.
                for (const auto& c : hit.contacts)
                    contacts.push_back(m->transform().InverseTransformPoint(c.point));
                std::vector<Vec3> v = m->mesh()->vertices();
                DentVertices(v, originalMeshData[i], contacts, *this, h.c);
                m->mesh()->SetVertices(std::move(v));
                m->mesh()->RecalculateNormals();
                m->mesh()->RecalculateBounds();
            }
        }
    }
    // The camera hears of every hit that passed the first speed test, even with useDamage off.
    if (!AIController)
        if (VehicleCamera* c = FollowingCamera()) c->Collision(hit);
}

void VehicleController::OnCollisionEnter(const Collision& c) {
    HandleCollision(ToCollisionHit(c));
}

void VehicleController::StepRepair(float frameSeconds) {
    if (!useDamage || repaired || !repairNow) return;
    // Assumes the repair is finished until a mesh reports otherwise; one unfinished mesh is enough
    // to keep the repair going next frame.
    repaired = true;
    for (size_t i = 0; i < deformableMeshFilters.size() && i < originalMeshData.size(); ++i) {
        MeshFilter* m = deformableMeshFilters[i].get();
        if (!m || !m->sharedMesh) continue;
        std::vector<Vec3> v = m->mesh()->vertices();
        if (!RepairVertices(v, originalMeshData[i], *this, frameSeconds)) repaired = false;
        m->mesh()->SetVertices(std::move(v));
        m->mesh()->RecalculateNormals();
        m->mesh()->RecalculateBounds();
    }
    if (repaired) repairNow = false;
}

std::vector<std::vector<Vec3>> VehicleController::GetDeformedVertices() const {
    std::vector<std::vector<Vec3>> out;
    for (const auto& ref : deformableMeshFilters) {
        MeshFilter* m = ref.get();
        out.push_back(m && m->sharedMesh ? m->sharedMesh->vertices() : std::vector<Vec3>{});
    }
    return out;
}

int VehicleController::SetVertices(const std::vector<std::vector<Vec3>>& stored) {
    int taken = 0;
    for (size_t i = 0; i < deformableMeshFilters.size() && i < stored.size(); ++i) {
        MeshFilter* m = deformableMeshFilters[i].get();
        // Without a recorded undented shape there is nothing to check the stored vertices against,
        // so the mesh is passed over.
        if (!m || !m->sharedMesh || i >= originalMeshData.size()) continue;
        if (!DeformationFits(stored[i], originalMeshData[i])) continue;
        m->mesh()->SetVertices(stored[i]);
        m->mesh()->RecalculateNormals();
        m->mesh()->RecalculateBounds();
        // Stored vertices equal to the undented shape count as taken but leave the repaired flag
        // alone; real dents clear it so that a later repair will work on them.
        if (stored[i] != originalMeshData[i]) repaired = false;
        ++taken;
    }
    return taken;
}

void VehicleController::RePairCar() {
    for (size_t i = 0; i < deformableMeshFilters.size() && i < originalMeshData.size(); ++i) {
        MeshFilter* m = deformableMeshFilters[i].get();
        // An empty record means the mesh was absent at set-up, and writing it back would wipe out
        // the vertices of a mesh assigned since.
        if (!m || !m->sharedMesh || originalMeshData[i].empty()) continue;
        m->mesh()->SetVertices(originalMeshData[i]);
        m->mesh()->RecalculateNormals();
        m->mesh()->RecalculateBounds();
    }
    // Both flags are settled here, so a gradual repair under way ends as well.
    repaired = true;
    repairNow = false;
}

}  // namespace sl
