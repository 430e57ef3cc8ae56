/*
 * Spreads one graphics level over the far plane, the fog, the sun's shadows, the stored render
 * level and the car's shadow projector. ApplyGraphicsQuality first saves the current fog in a
 * FogKeeper and then overwrites it, so that the keeper can put it back when it is destroyed. The
 * car has to be registered in TheManager::carKeeper by then, otherwise its projector is left as it
 * is.
 */
#include "freeroam/graphics_quality.h"

#include <algorithm>

#include "car/car_keepers.h"
#include "platform/core/component.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/render/camera.h"
#include "platform/render/light.h"
#include "platform/render/projector.h"
#include "platform/render/render_settings.h"
#include "state/the_manager.h"

namespace sl {

namespace {
constexpr float kFogStart = 80;
}

float FarPlaneForLevel(int level) {
    switch (level) {
        case 0:
            return 250;
        case 2:
            return 400;
        default:
            return 350;
    }
}

void SetViewDistance(Engine& engine, Camera& camera, float far) {
    camera.farClipPlane = far;
    RenderSettings& rs = RenderSettings::Of(engine);
    rs.fogEndDistance = far;
    // Half the far plane takes over below 160 m, so the fog still starts before it ends: 250 gives
    // 80, while 100 gives 50.
    rs.fogStartDistance = std::min(kFogStart, far * 0.5f);
}

namespace {
// The fog belongs to the scene: when free roam goes, the next scene gets back the fog it had.
class FogKeeper : public Component {
  public:
    float start = 0, end = 0;
    void OnDestroy() override {
        RenderSettings& rs = RenderSettings::Of(engine());
        rs.fogStartDistance = start;
        rs.fogEndDistance = end;
    }
};
}  // namespace

void ApplyGraphicsQuality(Engine& engine, int level, Camera* camera, Light* sun) {
    // Has to come before the cast and the comparisons below; both 7 and -1 become 1, not the
    // nearest level.
    if (level < 0 || level > 2) level = 1;
    {
        const RenderSettings& rs = RenderSettings::Of(engine);
        FogKeeper& keep = engine.CreateObject("SceneFog").AddComponent<FogKeeper>();
        keep.start = rs.fogStartDistance;
        keep.end = rs.fogEndDistance;
    }
    RenderSettings::Of(engine).graphicsLevel = GraphicsLevel(level);
    if (camera) SetViewDistance(engine, *camera, FarPlaneForLevel(level));
    if (sun) sun->shadows = level == 0 ? LightShadows::None : LightShadows::Soft;
    // The car's own soft shadow on the road is for the high level only.
    if (CarKeeper* k = TheManager::carKeeper.get())
        if (GameObject* shadow = k->shadowProjector.get())
            if (Projector* p = shadow->GetComponent<Projector>()) p->SetEnabled(level == 2);
}

}  // namespace sl
