#include "wheels/tyre_smoke.h"

#include "platform/core/engine.h"
#include "platform/render/particle_system.h"

namespace sl {

ParticleSystem& AddTyreSmoke(Engine& engine, GameObject& wheel, const std::string& name,
                             Color color, std::shared_ptr<Material> material) {
    GameObject& obj = engine.CreateObject(name, &wheel);
    ParticleSystem& p = obj.AddComponent<ParticleSystem>();
    p.playOnAwake = false;
    p.loop = true;
    p.startLifetime = 1.4f;
    p.startSpeed = 0.8f;
    p.startSize = 0.5f;
    p.sizeOverLifetimeEnd = 3.5f;
    p.startColor = color;
    p.gravityModifier = -0.04f;  // warm smoke and fine dust drift up a little
    p.coneAngle = 40;
    p.coneRadius = 0.15f;
    p.rateOverTime = 0;  // the skid rules set the rate while the tyre slides
    p.maxParticles = 120;
    p.material = std::move(material);
    return p;
}

}  // namespace sl
