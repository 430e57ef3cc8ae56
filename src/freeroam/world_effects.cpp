/*
 * Registers the template for a one-shot blast and holds the component that plays it. Building the
 * template makes a root with a Burst, plus two particle emitters and a point light as its
 * children, and gives the Burst references to all three. Start then emits both bursts, Update
 * fades the light frame by frame, and a timed destroyer on the root ends the effect.
 */
#include "freeroam/world_effects.h"

#include <algorithm>
#include <memory>

#include "freeroam/world_components.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/resources.h"
#include "platform/render/light.h"
#include "platform/render/particle_system.h"

namespace sl {

namespace {

// Fires its particle systems once, where it was placed, and dims its flash as it goes.
class Burst : public Component {
  public:
    int fireball = 70, smoke = 35;
    float flashSeconds = 0.4f;
    Ref<ParticleSystem> fire, cloud;
    Ref<Light> flash;
    void Start() override {
        if (ParticleSystem* p = fire.get()) p->Emit(fireball);
        if (ParticleSystem* p = cloud.get()) p->Emit(smoke);
    }
    void Update() override {
        Light* l = flash.get();
        if (!l || l->intensity <= 0) return;
        // The fade is linear: 8 / 0.4 takes off 20 a second, so a 0.05 s frame takes 1. The max
        // keeps a long frame from driving the intensity below zero, and the check above then ends
        // the work.
        l->intensity =
            std::max(0.0f, l->intensity - kFlash / flashSeconds * engine().time().deltaTime);
    }
    static constexpr float kFlash = 8;
};

ParticleSystem& Emitter(Engine& e, GameObject& parent, const char* name, Color c, float size,
                        float speed, float life, float gravity) {
    GameObject& o = e.CreateObject(name, &parent);
    o.transform().SetLocalEulerAngles({-90, 0, 0});  // up
    ParticleSystem& p = o.AddComponent<ParticleSystem>();
    // With no loop, no play on awake and a zero rate, nothing is emitted until Burst::Start calls
    // Emit.
    p.loop = false;
    p.playOnAwake = false;
    p.rateOverTime = 0;
    p.startColor = c;
    p.startSize = size;
    p.startSpeed = speed;
    p.startLifetime = life;
    p.coneAngle = 70;
    p.coneRadius = 0.6f;
    p.gravityModifier = gravity;
    p.sizeOverLifetimeEnd = 2.2f;
    return p;
}

}  // namespace

void RegisterWorldEffects(Engine& engine) {
    auto tmpl = std::make_shared<Template>(
        Template{"Misc/TntEffect", [](Engine& e) -> GameObject& {
                     GameObject& root = e.CreateObject("TntEffect");
                     Burst& b = root.AddComponent<Burst>();
                     b.fire = Emitter(e, root, "Fireball", Color(1.0f, 0.55f, 0.12f, 0.95f), 1.6f,
                                      9, 0.7f, -0.2f);
                     b.cloud = Emitter(e, root, "Smoke", Color(0.22f, 0.21f, 0.2f, 0.75f), 2.4f,
                                       3.5f, 2.4f, -0.05f);
                     GameObject& glow = e.CreateObject("Flash", &root);
                     glow.transform().SetLocalPosition({0, 1.5f, 0});
                     Light& l = glow.AddComponent<Light>();
                     l.type = LightType::Point;
                     l.color = Color(1.0f, 0.7f, 0.35f, 1);
                     l.intensity = Burst::kFlash;
                     l.range = 30;
                     b.flash = l;
                     // Three seconds outlast the smoke, whose particles live 2.4 s, the longest of
                     // the effect.
                     root.AddComponent<TimedDestroyer>().time = 3;
                     return root;
                 }});
    engine.resources().Register<Template>("Misc/TntEffect", tmpl);
}

}  // namespace sl
