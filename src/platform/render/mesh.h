#pragma once
// A triangle mesh: vertices, normals, uvs and triangle indices, with the bounds the renderer
// and culling use. Procedural primitives are made here; the car body keeps its own copy so a
// dent in one car does not dent another.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/math_types.h"

namespace sl {

struct Bounds {
    Vec3 center{0, 0, 0};
    Vec3 extents{0, 0, 0};  // half size
    Vec3 Min() const { return center - extents; }
    Vec3 Max() const { return center + extents; }
    Vec3 Size() const { return extents * 2.0f; }
    bool Contains(const Vec3& p) const;
};

class Mesh {
  public:
    std::string name;
    // Closed and wound alike all over (a solid's surface): from outside, only the faces turned
    // towards the viewer can be seen, so the renderer skips the others. Box, Sphere and Cylinder
    // are closed; a mesh built by hand is not unless its maker says so.
    bool closed = false;

    const std::vector<Vec3>& vertices() const { return vertices_; }
    const std::vector<Vec3>& normals() const { return normals_; }
    const std::vector<Vec2>& uv() const { return uv_; }
    const std::vector<uint32_t>& triangles() const { return triangles_; }
    const Bounds& bounds() const { return bounds_; }
    int vertexCount() const { return int(vertices_.size()); }

    // Replacing the vertices keeps the triangles when the count is unchanged (a deformed body);
    // a different count clears the triangles, normals and uvs, which must then be set again.
    // Non-finite positions are refused with std::invalid_argument.
    void SetVertices(std::vector<Vec3> v);
    // Sizes must match the vertex count; indices must name existing vertices, three per
    // triangle. Anything else throws std::invalid_argument and leaves the mesh as it was.
    void SetNormals(std::vector<Vec3> n);
    void SetUv(std::vector<Vec2> uv);
    void SetTriangles(std::vector<uint32_t> t);

    // Smooth normals from the triangles (area weighted; a vertex no triangle with an area
    // touches keeps its normal), and bounds from the vertices.
    void RecalculateNormals();
    void RecalculateBounds();

    // Bumped on every change, so the renderer knows to upload again.
    uint64_t Version() const { return version_; }

    // Coarser stand-ins for when the mesh covers few pixels on screen, finest first: the
    // renderer draws the last one whose threshold the projected size (the bounds' diagonal,
    // in pixels) is below. Generated spheres and cylinders come with them; any change to the
    // vertices or triangles drops them, since they would no longer match.
    struct Lod {
        std::shared_ptr<Mesh> mesh;
        float belowPixels = 0;
    };
    const std::vector<Lod>& lods() const { return lods_; }
    // Picks the mesh to draw at a projected size of `pixels`: this one or a coarser stand-in.
    const std::shared_ptr<Mesh>& ForPixels(const std::shared_ptr<Mesh>& self, float pixels) const;

    // Primitives centred on the origin; uvs from 0 to 1 per face or around the side.
    static std::shared_ptr<Mesh> Box(Vec3 size = {1, 1, 1});
    static std::shared_ptr<Mesh> Plane(float width = 10, float depth = 10, int segments = 1);
    static std::shared_ptr<Mesh> Sphere(float radius = 0.5f, int slices = 24, int stacks = 16);
    // Axis along y, height from −h/2 to +h/2, with caps.
    static std::shared_ptr<Mesh> Cylinder(float radius = 0.5f, float height = 2, int slices = 24);

  private:
    std::vector<Vec3> vertices_, normals_;
    std::vector<Vec2> uv_;
    std::vector<uint32_t> triangles_;
    std::vector<Lod> lods_;
    Bounds bounds_;
    uint64_t version_ = 1;
};

}  // namespace sl
