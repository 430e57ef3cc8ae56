// Denting and repairing the body's vertices.
#include "vehicle/body_damage.h"

#include <cmath>

namespace sl {

namespace {
bool Finite(const Vec3& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}
}  // namespace

// Each contact is applied to the vertices as the previous contact left them, so overlapping
// contacts add up and their order can matter. The cap against `original` bounds the sum.
void DentVertices(std::vector<Vec3>& vertices, const std::vector<Vec3>& original,
                  const std::vector<Vec3>& contactPoints, const BodyDamage& d, float c) {
    // Written as a negated comparison so that a NaN radius is refused along with zero and negative
    // ones; the radius is a divisor below.
    if (vertices.size() != original.size() || !(d.damageRadius > 0) || !std::isfinite(c)) return;
    for (const Vec3& p : contactPoints) {
        if (!Finite(p)) continue;
        for (size_t i = 0; i < vertices.size(); ++i) {
            Vec3& x = vertices[i];
            const float dist = glm::distance(x, p);
            if (!(dist < d.damageRadius)) continue;
            // The push fades linearly to nothing at the radius: with a radius of 0.5, a vertex 0.2
            // away gets (0.5 - 0.2) / 0.5 = 0.6 of the full dent.
            const Vec3 dent = d.localVector * ((d.damageRadius - dist) / d.damageRadius) * c;
            // The noise comes from the vertex's own position, so the same input always crumples
            // the same way. It is scaled to a fixed length, 1 / 500 = 0.002 at the default
            // strength.
            Vec3 n(std::sin(1000 * x.y), std::sin(1000 * x.z), std::sin(100 * x.x));
            const float nl = glm::length(n);
            n = nl < 0.00001f ? Vec3(0) : n / nl * (d.randomizeVertices / 500);
            Vec3 moved = x + d.rot * (dent + n);
            if (d.maximumDamage > 0) {
                // Pulls a vertex that went too far back onto a sphere around its undented
                // position, keeping its direction.
                const Vec3 off = moved - original[i];
                const float len = glm::length(off);
                if (len > d.maximumDamage) moved = original[i] + off / len * d.maximumDamage;
            }
            if (Finite(moved)) x = moved;
        }
    }
}

// Closes a fixed share of the remaining gap per call, so the dents shrink ever more slowly and the
// distance threshold decides when the repair is done.
bool RepairVertices(std::vector<Vec3>& vertices, const std::vector<Vec3>& original,
                    const BodyDamage& d, float frameSeconds) {
    if (vertices.size() != original.size()) {
        vertices = original;
        return true;
    }
    // At 1/60 s the share is 0.1, so a gap of 0.02 becomes 0.018. From 1/6 s upwards it is 1 and
    // the vertex lands on its original; a non-finite frame time does the same.
    const float k =
        std::isfinite(frameSeconds) ? std::fmin(std::fmax(frameSeconds * 6, 0.0f), 1.0f) : 1.0f;
    bool done = true;
    for (size_t i = 0; i < vertices.size(); ++i) {
        vertices[i] += (original[i] - vertices[i]) * k;
        if (glm::distance(vertices[i], original[i]) >= d.minimumVertDistanceForDamagedMesh)
            done = false;
    }
    return done;
}

// An empty array is refused even if the mesh is empty too.
bool DeformationFits(const std::vector<Vec3>& stored, const std::vector<Vec3>& original) {
    if (stored.size() != original.size() || stored.empty()) return false;
    for (const Vec3& v : stored)
        if (!Finite(v)) return false;
    return true;
}

}  // namespace sl
