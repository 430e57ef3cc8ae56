#include "freeroam/hud_cameras.h"

#include <memory>

#include "freeroam/camera_rigs.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/render/camera.h"
#include "platform/render/material.h"
#include "platform/ui/layout.h"
#include "platform/ui/raw_image.h"
#include "state/game_layers.h"
#include "state/the_manager.h"
#include "vehicle/vehicle_camera.h"

namespace sl {

namespace {

// An anchor on the car that a rig camera copies every frame.
GameObject& Anchor(Engine& e, GameObject& car, const char* name, Vec3 at, Vec3 euler) {
    GameObject& a = e.CreateObject(name, &car);
    a.transform().SetLocalPosition(at);
    a.transform().SetLocalEulerAngles(euler);
    return a;
}

RawImage& Picture(GameObject& hud, const char* path, const std::shared_ptr<RenderTexture>& tex,
                  const std::shared_ptr<Material>& tint) {
    GameObject& o = FindWidgetObject(hud, path);
    RawImage& img = o.AddComponent<RawImage>();
    img.texture = tex;
    img.material = tint;
    return img;
}

}  // namespace

HudCameras AttachHudCameras(Engine& e, GameObject& hud, GameObject& car) {
    HudCameras out;
    {
        auto tex = std::make_shared<RenderTexture>();
        tex->name = "MiniMap";
        tex->width = tex->height = kMiniMapPixels;
        tex->unlit = true;         // the same map by day and by night
        tex->updateInterval = 4;   // a map moves slowly: every fourth frame, on even frames
        tex->minObjectPixels = 3;  // about 2.6 m: cars stay, wheels and pickups go
        auto tint = std::make_shared<Material>("Unlit/Texture", "MiniMapMaterial");
        GameObject& anchor = Anchor(e, car, "MiniMapAnchor", {0, 160, 0}, {90, 0, 0});
        GameObject& o = e.CreateObject("MiniMapCamera");
        Camera& cam = o.AddComponent<Camera>();
        cam.orthographic = true;
        cam.orthographicSize = kMiniMapHalfMetres;
        cam.nearClipPlane = 1;
        cam.farClipPlane = 320;
        cam.depth = -10;
        cam.clearFlags = CameraClearFlags::SolidColor;
        cam.backgroundColor = Color(0.2f, 0.3f, 0.2f, 1);
        cam.cullingMask = ~((1 << kLayerTrigger) | (1 << 5));  // no trigger volumes, no UI
        cam.targetTexture = tex;
        GpsCam& gps = o.AddComponent<GpsCam>();
        gps.MiniMapMaterial = tint;
        gps.mapTarget = anchor;
        Picture(hud, "MiniMap/Picture", tex, tint);
        out.map = gps;
    }
    {
        auto tex = std::make_shared<RenderTexture>();
        tex->name = "RearView";
        tex->width = kMirrorWidth;
        tex->height = kMirrorHeight;
        // At half the frame rate, on the odd frames the map never takes: the two never add up.
        tex->updateInterval = 2;
        tex->updateOffset = 1;
        tex->minObjectPixels = 2;  // a mirror this small shows no lamp, cone or pickup anyway
        auto tint = std::make_shared<Material>("Unlit/Texture", "RearViewMaterial");
        // On the roof, looking back and a little down; the car itself is left out of the view.
        GameObject& anchor = Anchor(e, car, "MirrorAnchor", {0, 1.6f, -0.4f}, {4, 180, 0});
        GameObject& o = e.CreateObject("MirrorCamera");
        Camera& cam = o.AddComponent<Camera>();
        cam.fieldOfView = 32;
        cam.nearClipPlane = 0.5f;
        cam.farClipPlane = 200;
        cam.depth = -9;
        cam.cullingMask = ~((1 << kLayerPlayer) | (1 << kLayerCar) | (1 << kLayerWheels) |
                            (1 << kLayerTrigger) | (1 << 5));
        cam.targetTexture = tex;
        MirrorCam& mirror = o.AddComponent<MirrorCam>();
        mirror.RearViewMaterial = tint;
        mirror.mirrorTarget = anchor;
        RawImage& img = Picture(hud, "Mirror/Picture", tex, tint);
        img.uvRect = {1, 0, 0, 1};  // a mirror shows the world the other way round
        out.mirror = mirror;
    }
    // The look round the car on the chase camera's rig.
    if (VehicleCamera* vcam = TheManager::vehicleCamera.get()) {
        GameObject& rigObj = vcam->gameObject();
        CFMMouseOrbit& orbit = rigObj.AddComponent<CFMMouseOrbit>();
        orbit.SetEnabled(false);
        orbit.dragButton.clear();  // enabled only while the look control is held
        OrbitLook& look = rigObj.AddComponent<OrbitLook>();
        look.rig = *vcam;
        look.orbit = orbit;
    }
    return out;
}

}  // namespace sl
