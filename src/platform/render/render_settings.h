#pragma once
// Scene-wide render settings: ambient light, fog and the graphics level. The sky writes the
// ambient light and fog colour as the day goes by; the settings panels set the level.
#include "platform/core/engine.h"
#include "platform/core/math_types.h"

namespace sl {

enum class GraphicsLevel { Low = 0, Medium = 1, High = 2 };

class RenderSettings : public EngineSystem {
  public:
    Color ambientLight{0.35f, 0.37f, 0.42f, 1};
    bool fog = true;
    Color fogColor{0.62f, 0.70f, 0.80f, 1};
    float fogStartDistance = 80;  // world units
    float fogEndDistance = 600;
    Color skyColorTop{0.25f, 0.45f, 0.80f, 1};
    Color skyColorHorizon{0.70f, 0.80f, 0.92f, 1};
    // The sun's shadow is drawn at medium and high.
    GraphicsLevel graphicsLevel = GraphicsLevel::High;

    // The settings of `engine`, added on first use so tests and tools need not install them.
    static RenderSettings& Of(Engine& engine) {
        if (auto* s = engine.GetSystem<RenderSettings>()) return *s;
        return engine.AddSystem<RenderSettings>();
    }
};

}  // namespace sl
