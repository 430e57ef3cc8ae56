// Fewer draw calls: static scenery merged per material, repeated meshes drawn instanced, and
// nothing drawn that the view cannot show.
#include <algorithm>
#include <cmath>
#include <limits>
#include <tuple>

#include "platform/desktop/draw_rules.h"
#include "platform/desktop/gl_renderer.h"
#include "platform/desktop/gl_scene.h"
#include "platform/desktop/gl_shaders.h"
#include "platform/render/frustum.h"
#include "platform/render/material.h"
#include "platform/render/mesh_combine.h"

namespace sl {

namespace {

// Static renderers are merged per patch of ground this wide, so that a camera (and the sun's
// shadow box) can still leave out the parts of a large scene it does not see.
constexpr float kBatchCellMetres = 80;
// An object smaller than this in the camera's picture casts no shadow: its shadow would be a
// few pixels, yet it would cost a draw in the shadow map.
constexpr float kMinCasterPixels = 6;

void PushInstance(std::vector<float>& out, const Mat4& model, bool withNormals) {
    out.insert(out.end(), &model[0][0], &model[0][0] + 16);
    if (withNormals) {
        const glm::mat3 n = glm::transpose(glm::inverse(glm::mat3(model)));
        out.insert(out.end(), &n[0][0], &n[0][0] + 9);
    } else {  // the shadow program reads positions only
        out.insert(out.end(), 9, 0.0f);
    }
}

// A mirrored object turns its faces' winding round; the renderer leaves those two-sided, as
// they always were, rather than cull the faces it would wrongly take for back faces.
bool Mirrored(const Mat4& model) {
    return glm::determinant(glm::mat3(model)) < 0;
}

// Distance from `eye` to the nearest point of the box (0 inside it).
float DistanceTo(const Vec3& eye, const Bounds& b) {
    return glm::length(glm::max(glm::abs(eye - b.center) - b.extents, Vec3(0)));
}

}  // namespace

void GlRenderer::RebuildStaticBatches(Scene& scene) {
    staticBatches_.clear();
    using Key = std::tuple<const Material*, int, bool, bool, long, long>;
    auto keyOf = [](const Scene::MeshEntry& e) {
        const Vec3 p(e.model[3]);
        return Key{e.material.get(),
                   e.layer,
                   e.castShadows,
                   e.mesh->closed && !Mirrored(e.model),
                   long(std::floor(p.x / kBatchCellMetres)),
                   long(std::floor(p.z / kBatchCellMetres))};
    };
    std::vector<const Scene::MeshEntry*> order;
    order.reserve(scene.statics.size());
    for (const auto& e : scene.statics) order.push_back(&e);
    std::stable_sort(order.begin(), order.end(),
                     [&](const auto* a, const auto* b) { return keyOf(*a) < keyOf(*b); });
    std::vector<PlacedMesh> parts;
    for (size_t i = 0; i < order.size();) {
        const Key key = keyOf(*order[i]);
        parts.clear();
        size_t j = i;
        for (; j < order.size() && keyOf(*order[j]) == key; ++j)
            parts.push_back({order[j]->mesh.get(), order[j]->model});
        StaticBatch b;
        b.mesh = CombineMeshes(parts);
        b.material = order[i]->material;
        b.layer = order[i]->layer;
        b.castShadows = order[i]->castShadows;
        b.cullBack = std::get<3>(key);
        b.mesh->closed = b.cullBack;
        b.parts = int(j - i);
        if (!b.mesh->triangles().empty()) staticBatches_.push_back(std::move(b));
        i = j;
    }
}

void GlRenderer::BuildDrawList(Scene& scene, const Mat4& viewProj, const Vec3& eye, int cullingMask,
                               bool shadowPass, std::vector<DrawRecord>& records,
                               std::vector<float>& instances) {
    records.clear();
    instances.clear();
    const bool withNormals = !shadowPass;
    PushInstance(instances, Mat4(1), withNormals);  // instance 0: what batches are drawn with
    const Frustum view = Frustum::FromViewProjection(viewProj);

    // The lowest bottom of what the sun's box holds but does not cast (see DropBaseCasters).
    float lowestNonCaster = std::numeric_limits<float>::infinity();
    for (const StaticBatch& b : staticBatches_) {
        if (!(cullingMask & (1 << b.layer))) continue;
        GpuMesh* m = Upload(b.mesh);
        if (!m || !m->indexCount) continue;
        if (!view.Intersects(m->bounds)) {  // already in world space
            ++stats_.culled;
            continue;
        }
        if (shadowPass && !b.castShadows) {
            lowestNonCaster = std::min(lowestNonCaster, m->bounds.Min().y);
            continue;
        }
        records.push_back(
            {m, b.material.get(), 0, 1, DistanceTo(eye, m->bounds), false, b.cullBack, m->bounds});
        if (!shadowPass) stats_.meshes += b.parts;
    }

    // Everything else: the opaque ones gathered by mesh and material (by mesh alone for the
    // shadow, which has no material) and patch of ground, each group drawn as one instanced
    // call. The patches keep each group's lights to those near it.
    struct Item {
        GpuMesh* mesh;
        const Material* material;
        bool cullBack;
        long cellX, cellZ;
        uint64_t reach;
        float distance;
        const Mat4* model;
        Bounds bounds;
    };
    // In a lit pass, objects are grouped by the lights and projectors that reach them too: a
    // group's draw then runs only those, not every one that reaches somewhere in its patch.
    const bool byReach = !shadowPass && !passUnlit_;
    std::vector<Item> items;
    items.reserve(scene.meshes.size());
    for (const Scene::MeshEntry& e : scene.meshes) {
        if (!(cullingMask & (1 << e.layer))) continue;
        GpuMesh* m = Upload(e.mesh);
        if (!m || !m->indexCount) continue;
        const Bounds world = TransformBounds(m->bounds, e.model);
        if (!view.Intersects(world)) {
            ++stats_.culled;
            continue;
        }
        if (shadowPass && !e.castShadows) {
            lowestNonCaster = std::min(lowestNonCaster, world.Min().y);
            continue;
        }
        if (smallCull_.minPixels > 0 && !shadowPass) {
            const float size = 2 * glm::length(world.extents);
            const float px =
                smallCull_.orthographic
                    ? size * smallCull_.perMetre
                    : size * smallCull_.perMetre / std::max(0.1f, glm::length(world.center - eye));
            if (px < smallCull_.minPixels) {
                ++stats_.culled;
                continue;
            }
        }
        if ((shadowPass || !e.mesh->lods().empty()) && lodView_.perMetre > 0) {
            // How large the object is in the camera's picture, for its stand-in and, in the
            // shadow pass, whether its shadow would be worth drawing at all.
            const float size = 2 * glm::length(world.extents);
            const float px = lodView_.orthographic
                                 ? size * lodView_.perMetre
                                 : size * lodView_.perMetre /
                                       std::max(0.1f, glm::length(world.center - lodView_.eye));
            if (shadowPass && px < kMinCasterPixels) {
                lowestNonCaster = std::min(lowestNonCaster, world.Min().y);
                continue;
            }
            const std::shared_ptr<Mesh>& pick = e.mesh->ForPixels(e.mesh, px);
            if (pick != e.mesh) {
                GpuMesh* coarse = Upload(pick);
                if (coarse && coarse->indexCount) m = coarse;
            }
        }
        if (!shadowPass) ++stats_.meshes;
        if (e.transparent && !shadowPass) {
            // Blended surfaces are drawn one by one, farthest first, by their centres.
            records.push_back({m, e.material.get(),
                               int(instances.size()) / GlShaders::kInstanceFloats, 1,
                               glm::length(Vec3(e.model[3]) - eye), true, false, world});
            PushInstance(instances, e.model, withNormals);
            continue;
        }
        items.push_back({m, shadowPass ? nullptr : e.material.get(),
                         m->closed && !Mirrored(e.model),
                         long(std::floor(world.center.x / kBatchCellMetres)),
                         long(std::floor(world.center.z / kBatchCellMetres)),
                         byReach ? ReachOf(world) : 0, DistanceTo(eye, world), &e.model, world});
    }
    auto group = [](const Item& a) {
        return std::tie(a.mesh, a.material, a.cullBack, a.cellX, a.cellZ, a.reach);
    };
    std::sort(items.begin(), items.end(), [&](const Item& a, const Item& b) {
        const auto ga = group(a), gb = group(b);
        return ga != gb ? ga < gb : a.distance < b.distance;
    });
    for (size_t i = 0; i < items.size();) {
        size_t j = i;
        const int first = int(instances.size()) / GlShaders::kInstanceFloats;
        Bounds all = items[i].bounds;
        for (; j < items.size() && group(items[j]) == group(items[i]); ++j) {
            PushInstance(instances, *items[j].model, withNormals);
            all = Union(all, items[j].bounds);
        }
        records.push_back({items[i].mesh, items[i].material, first, int(j - i), items[i].distance,
                           false, items[i].cullBack, all, 0,
                           byReach ? items[i].reach : ~uint64_t(0)});
        i = j;
    }

    if (shadowPass) DropBaseCasters(records, lowestNonCaster);

    // Opaque first, nearest first (what is drawn behind it then fails the depth test early);
    // blended surfaces after them, farthest first.
    std::stable_sort(records.begin(), records.end(), [](const DrawRecord& a, const DrawRecord& b) {
        if (a.transparent != b.transparent) return !a.transparent;
        return a.transparent ? a.distance > b.distance : a.distance < b.distance;
    });
}

void GlRenderer::DropBaseCasters(std::vector<DrawRecord>& records, float lowestNonCaster) const {
    // A ground plane would be drawn into the whole map for no shadow at all; without it the
    // ground finds the far depth in the map and is lit, as it would be by its own depth.
    std::vector<Bounds> boxes;
    boxes.reserve(records.size());
    for (const DrawRecord& r : records) boxes.push_back(r.bounds);
    const std::vector<bool> drop = ShadowlessBaseCasters(boxes, lowestNonCaster, sunAbove_);
    size_t kept = 0;
    for (size_t i = 0; i < records.size(); ++i)
        if (!drop[i]) records[kept++] = records[i];
    records.resize(kept);
}

void GlRenderer::DrawRecords(const std::vector<DrawRecord>& records, size_t begin, size_t end,
                             const std::vector<float>& instances, bool withMaterials) {
    if (begin >= end) return;
    glBindBuffer(GL_ARRAY_BUFFER, instanceVbo_);
    if (begin == 0)
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(instances.size() * sizeof(float)),
                     instances.data(), GL_STREAM_DRAW);
    const auto stride = GLsizei(GlShaders::kInstanceFloats * sizeof(float));
    GLuint vao = 0;
    bool blending = false, culling = false;
    glDisable(GL_CULL_FACE);
    glDisable(GL_BLEND);
    glDepthMask(GL_TRUE);
    // Materials bind their textures (and upload new ones) on unit 0 only.
    glActiveTexture(GL_TEXTURE0);
    boundTexture_ = 0;
    boundCube_ = 0;
    for (size_t k = begin; k < end; ++k) {
        const DrawRecord& r = records[k];
        // A software GL draws what it was given only when flushed: handing it the draws so
        // far every so often lets its threads fill pixels while this one goes on with the
        // rest, instead of all of them after the last.
        if (drawsSinceFlush_ >= kFlushDraws || trianglesSinceFlush_ >= kFlushTriangles) {
            glFlush();
            drawsSinceFlush_ = 0;
            trianglesSinceFlush_ = 0;
        }
        if (withMaterials && r.transparent && !blending) {
            glEnable(GL_BLEND);
            glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
            glDepthMask(GL_FALSE);
            blending = true;
        }
        if (withMaterials) {
            // The texture bindings are shared by every program.
            const GLuint tex = Upload(r.material->mainTexture());
            if (tex != boundTexture_) {
                glBindTexture(GL_TEXTURE_2D, tex);
                boundTexture_ = tex;
            }
            // A paint's reflection stays bound on unit 2 (an upload binds it there too).
            if (r.variant & GlShaders::kLitReflect) {
                glActiveTexture(GL_TEXTURE2);
                const GLuint cube = UploadCube(r.material->GetCubeTexture("_Cube"));
                if (cube != boundCube_) {
                    glBindTexture(GL_TEXTURE_CUBE_MAP, cube);
                    boundCube_ = cube;
                }
                glActiveTexture(GL_TEXTURE0);
            }
            ChooseLocal(r.bounds, r.reach);
            SplitByReach(r);
        }
        if (r.cullBack != culling) {
            culling = r.cullBack;
            if (culling)
                glEnable(GL_CULL_FACE);
            else
                glDisable(GL_CULL_FACE);
        }
        if (r.mesh->vao != vao) {
            vao = r.mesh->vao;
            glBindVertexArray(vao);
        }
        const size_t base = size_t(r.firstInstance) * size_t(stride);
        for (int i = 0; i < 4; ++i)
            glVertexAttribPointer(GLuint(GlShaders::kInstanceModelLocation + i), 4, GL_FLOAT,
                                  GL_FALSE, stride,
                                  reinterpret_cast<void*>(base + size_t(i) * 4 * sizeof(float)));
        for (int i = 0; i < 3; ++i)
            glVertexAttribPointer(
                GLuint(GlShaders::kInstanceNormalLocation + i), 3, GL_FLOAT, GL_FALSE, stride,
                reinterpret_cast<void*>(base + (16 + size_t(i) * 3) * sizeof(float)));
        if (!withMaterials) {
            glDrawElementsInstanced(GL_TRIANGLES, r.mesh->indexCount, GL_UNSIGNED_INT, nullptr,
                                    r.instanceCount);
            ++stats_.drawCalls;
            ++drawsSinceFlush_;
            trianglesSinceFlush_ += long(r.mesh->indexCount / 3) * r.instanceCount;
            continue;
        }
        for (DrawPiece& piece : pieces_) {
            localLights_.swap(piece.lights);
            localProjectors_.swap(piece.projectors);
            UseLit(GlShaders::LitVariant(r.variant, int(localLights_.size()),
                                         !localProjectors_.empty()));
            if (r.material != litNow_->material) {  // uniforms: each program keeps its own
                BindMaterial(r.material);
                litNow_->material = r.material;
            }
            SetLocalLights();
            if (piece.scissor)
                glScissor(piece.rect.x0, piece.rect.y0, piece.rect.x1 - piece.rect.x0,
                          piece.rect.y1 - piece.rect.y0);
            glDrawElementsInstanced(GL_TRIANGLES, r.mesh->indexCount, GL_UNSIGNED_INT, nullptr,
                                    r.instanceCount);
            ++stats_.drawCalls;
            trianglesSinceFlush_ += long(r.mesh->indexCount / 3) * r.instanceCount;
            ++drawsSinceFlush_;
        }
        if (pieces_.size() > 1 || pieces_.front().scissor)
            glScissor(viewport_.x0, viewport_.y0, viewport_.x1 - viewport_.x0,
                      viewport_.y1 - viewport_.y0);
    }
    glDisable(GL_CULL_FACE);
    glBindVertexArray(0);
}

}  // namespace sl
