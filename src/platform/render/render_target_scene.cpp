// The scene the render-target screenshot test draws (described in render_test_scenes.h).
#include <memory>

#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/render/camera.h"
#include "platform/render/lens_flare.h"
#include "platform/render/material.h"
#include "platform/render/mesh.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/render_test_scenes.h"
#include "platform/ui/canvas.h"
#include "platform/ui/raw_image.h"
#include "platform/ui/rect_transform.h"

namespace sl {

// Two cameras share one world and are kept apart by their layer masks. The target camera's output
// reaches the screen only through the UI picture.
void BuildRenderTargetTestScene(Engine& engine) {
    constexpr int kHidden = 20;  // the layer only the target camera sees
    auto flat = [](const char* name, Color c) {
        auto m = std::make_shared<Material>("Unlit", name);
        m->SetColor(c);
        return m;
    };
    // Returns the object so that the caller can still change it, as the target cube does with its
    // layer.
    auto object = [&](const char* name, Vec3 at, Vec3 size,
                      std::shared_ptr<Material> m) -> GameObject& {
        GameObject& o = engine.CreateObject(name);
        o.transform().SetPosition(at);
        o.AddComponent<MeshFilter>(Mesh::Box(size));
        o.AddComponent<MeshRenderer>(std::move(m));
        return o;
    };

    GameObject& camObj = engine.CreateObject("Main Camera");
    camObj.SetTag("MainCamera");
    Camera& cam = camObj.AddComponent<Camera>();
    cam.clearFlags = CameraClearFlags::SolidColor;
    cam.backgroundColor = Color(0.5f, 0.5f, 0.5f, 1);
    cam.fieldOfView = 60;
    // All layers but kHidden, the exact opposite of the target camera's mask.
    cam.cullingMask = ~(1 << kHidden);

    // The wall covers x 1 to 7. The line from the camera to the flare at x 4, z 14 crosses z 10 at
    // x 2.86 and is blocked; its mirror image crosses at −2.86 and is clear.
    object("Wall", {4, 0, 10}, {6, 6, 0.5f}, flat("blue", Color(0, 0, 1)));
    for (float x : {-4.0f, 4.0f}) {
        GameObject& f = engine.CreateObject(x < 0 ? "Open Flare" : "Hidden Flare");
        f.transform().SetPosition({x, 0, 14});
        LensFlare& lf = f.AddComponent<LensFlare>();
        lf.brightness = 1;
        lf.fadeSpeed = 4;
    }

    GameObject& hidden = object("Target Cube", {100, 0, 4}, {2, 2, 2}, flat("magenta", {1, 0, 1}));
    hidden.SetLayer(kHidden);
    // One texture object goes to both the camera and the picture; two separate ones would leave
    // the picture without the camera's image.
    auto tex = std::make_shared<RenderTexture>();
    tex->name = "TestTarget";
    tex->width = tex->height = 64;
    GameObject& targetObj = engine.CreateObject("Target Camera");
    targetObj.transform().SetPosition({100, 0, 0});
    Camera& target = targetObj.AddComponent<Camera>();
    target.clearFlags = CameraClearFlags::SolidColor;
    target.backgroundColor = Color(0, 1, 0, 1);
    target.cullingMask = 1 << kHidden;
    target.targetTexture = tex;

    GameObject& canvasObj = engine.CreateObject("Canvas");
    Canvas& canvas = canvasObj.AddComponent<Canvas>();
    canvas.referenceResolution = {640, 360};
    GameObject& pic = engine.CreateObject("Picture", &canvasObj);
    RawImage& img = pic.AddComponent<RawImage>();
    img.texture = tex;
    // With anchors and pivot all at the corner, the offset of zero puts the picture's own corner
    // there. Its size is a quarter of the canvas each way, so the square target is stretched to
    // 16:9.
    RectTransform& r = EnsureRect(pic);
    r.SetAnchors({0, 0}, {0, 0});
    r.SetPivot({0, 0});
    r.SetSizeDelta({160, 90});
    r.SetAnchoredPosition({0, 0});
}

}  // namespace sl
