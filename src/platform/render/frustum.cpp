#include "platform/render/frustum.h"

#include <cmath>

namespace sl {

Frustum Frustum::FromViewProjection(const Mat4& m) {
    // Rows of the matrix (glm is column-major): a clip-space point is inside when
    // −w ≤ x, y, z ≤ w, which is one plane per side in world space.
    auto row = [&m](int i) { return Vec4(m[0][i], m[1][i], m[2][i], m[3][i]); };
    const Vec4 x = row(0), y = row(1), z = row(2), w = row(3);
    Frustum f;
    f.planes_ = {w + x, w - x, w + y, w - y, w + z, w - z};
    for (Vec4& p : f.planes_) {
        const float len = glm::length(Vec3(p));
        if (len > 0) p /= len;
    }
    return f;
}

bool Frustum::Intersects(const Bounds& box) const {
    for (const Vec4& p : planes_) {
        const Vec3 n(p);
        const float reach = glm::dot(glm::abs(n), box.extents);
        if (glm::dot(n, box.center) + p.w + reach < 0) return false;
    }
    return true;
}

Bounds TransformBounds(const Bounds& local, const Mat4& model) {
    Bounds out;
    out.center = Vec3(model * Vec4(local.center, 1));
    // Each world axis reaches as far as the turned and scaled local half sizes add up to.
    const glm::mat3 a(model);
    for (int i = 0; i < 3; ++i)
        out.extents[i] = std::abs(a[0][i]) * local.extents.x + std::abs(a[1][i]) * local.extents.y +
                         std::abs(a[2][i]) * local.extents.z;
    return out;
}

Bounds Union(const Bounds& a, const Bounds& b) {
    const Vec3 lo = glm::min(a.Min(), b.Min()), hi = glm::max(a.Max(), b.Max());
    return {(lo + hi) * 0.5f, (hi - lo) * 0.5f};
}

}  // namespace sl
