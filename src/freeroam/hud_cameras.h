#pragma once
// The HUD's two live pictures: the minimap, drawn by a camera high above the car looking down
// (the car's heading up), and the rear-view mirror, drawn by a camera on the roof looking back.
// Each draws into a small target texture that an image in the HUD shows; on the desktop the
// renderer draws them before the main view, headless they are only state.
#include "platform/core/object.h"

namespace sl {

class Engine;
class GameObject;
class GpsCam;
class MirrorCam;

struct HudCameras {
    Ref<GpsCam> map;
    Ref<MirrorCam> mirror;
};

// Sizes of the two pictures, in pixels: small, so that they cost little to draw.
inline constexpr int kMiniMapPixels = 256;
inline constexpr int kMirrorWidth = 384, kMirrorHeight = 108;
// The map shows this many metres from its centre to its top and bottom edges.
inline constexpr float kMiniMapHalfMetres = 100;

// Builds both cameras for `car` and hands their pictures to the HUD widgets "MiniMap/Picture"
// and "Mirror/Picture" under `hud`.
HudCameras AttachHudCameras(Engine& engine, GameObject& hud, GameObject& car);

}  // namespace sl
