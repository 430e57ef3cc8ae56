/*
 * Holds independent scene components: two spinners, a terrain builder and a subtraction request
 * that is only logged. The terrain's Start and its rebuild flag both go through Rebuild, which has
 * Build make the mesh and then hands it to the object's MeshFilter, adding one if needed.
 */
#include "freeroam/scenery_helpers.h"

#include <algorithm>

#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/render/mesh.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/texture.h"

namespace sl {

void RotateGameObject::LateUpdate() {
    const Time& t = engine().time();
    const float dt = useUnscaledTime ? t.unscaledDeltaTime : t.deltaTime;
    gameObject().transform().Rotate({rot_speed_x * dt, rot_speed_y * dt, rot_speed_z * dt},
                                    local ? Space::Self : Space::World);
}

void BasicTurner::FixedUpdate() {
    gameObject().transform().Rotate({speed, 0, 0});
}

std::shared_ptr<Mesh> HeightMapTerrain::Build(const Texture2D* picture, float maxHeight,
                                              Vec3 origin) {
    if (!picture) return nullptr;
    const int a = picture->width(), b = picture->height();
    std::vector<Vec3> verts(size_t(a) * size_t(b));
    std::vector<Vec2> uvs(verts.size());
    for (int j = 0; j < b; ++j)
        for (int i = 0; i < a; ++i) {
            // Vertices are stored row by row: in a picture 4 wide, pixel (1, 2) is vertex 9. The
            // index loop below relies on this order.
            const size_t k = size_t(i + j * a);
            const float h = maxHeight * std::clamp(picture->GetPixel(i, j).r, 0.0f, 1.0f);
            // The picture's rows step along x and its columns along z, one unit per pixel.
            verts[k] = {origin.x - float(a) * 0.5f + float(j), h,
                        origin.z - float(b) * 0.5f + float(i)};
            uvs[k] = {float(i) / float(a), float(j) / float(a)};
        }
    std::vector<uint32_t> tris;
    // The max keeps an empty picture from wrapping to a huge size; a 3 by 3 picture has 4 cells
    // and 24 indices.
    tris.reserve(size_t(std::max(0, a - 1)) * size_t(std::max(0, b - 1)) * 6);
    for (int j = 0; j + 1 < b; ++j)
        for (int i = 0; i + 1 < a; ++i) {
            const uint32_t d = uint32_t(i + j * a), e = d + uint32_t(a);
            // Both triangles wind the same way so that the whole surface faces up. In a picture 3
            // wide the first cell gives 3, 0, 4 and 0, 1, 4.
            for (uint32_t v : {e, d, e + 1, d, d + 1, e + 1}) tris.push_back(v);
        }
    auto mesh = std::make_shared<Mesh>();
    mesh->name = "HeightMapTerrain";
    mesh->SetVertices(std::move(verts));
    mesh->SetUv(std::move(uvs));
    mesh->SetTriangles(std::move(tris));
    mesh->RecalculateNormals();
    mesh->RecalculateBounds();
    return mesh;
}

void HeightMapTerrain::Rebuild() {
    auto mesh = Build(HeightMap.get(), MaxHeight, gameObject().transform().Position());
    // Without a picture the former mesh and VertCount stay as they were.
    if (!mesh) return;
    VertCount = mesh->vertexCount();
    MeshFilter* f = gameObject().GetComponent<MeshFilter>();
    if (!f) f = &gameObject().AddComponent<MeshFilter>();
    f->sharedMesh = std::move(mesh);
}

void HeightMapTerrain::Start() {
    Rebuild();
}

void HeightMapTerrain::Update() {
    if (!RebuildTerrain) return;
    RebuildTerrain = false;
    Rebuild();
}

void RuntimeCSG::Start() {
    const bool cube = engine().Find("Cube") != nullptr, sphere = engine().Find("Sphere") != nullptr;
    Log::Info(std::string("RuntimeCSG: solid-geometry subtraction is not available; \"Cube\" (") +
              (cube ? "found" : "not found") + ") minus \"Sphere\" (" +
              (sphere ? "found" : "not found") + ") is not made and both are left as they are");
}

}  // namespace sl
