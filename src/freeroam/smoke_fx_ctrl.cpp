/*
 * Ties two particle emitters to the car's hit points. AttachSmokeFX builds them under one inactive
 * root, OpenParticle activates and plays them, and Update sets their rates from the hit points
 * while they play.
 */
#include "freeroam/smoke_fx_ctrl.h"

#include <algorithm>
#include <cmath>

#include "car/stock_car_properties.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/render/particle_system.h"
#include "state/the_manager.h"

namespace sl {

float SmokeFXCtrl::Rate(int base, float hp) {
    // Whole points count: at 10.9 hit points a base of 25 gives 15. At 22 smoke still gives 3
    // while fire, with a base of 20, is held at 0.
    return std::max(0.0f, float(base) - std::trunc(hp));
}

void SmokeFXCtrl::OpenParticle() {
    // The emitters are children of this object, which starts inactive, so it is activated before
    // they play.
    gameObject().SetActive(true);
    if (ParticleSystem* s = smoke.get()) s->Play();
    if (ParticleSystem* f = fire.get()) f->Play();
}

void SmokeFXCtrl::CloseParticle() {
    gameObject().SetActive(false);
}

void SmokeFXCtrl::Update() {
    const StockCarProperties* scp = TheManager::scp.get();
    if (!scp) return;
    if (ParticleSystem* s = smoke.get())
        if (s->isPlaying()) s->rateOverTime = Rate(emissionSmoke, scp->hp);
    if (ParticleSystem* f = fire.get())
        if (f->isPlaying()) f->rateOverTime = Rate(emissionFire, scp->hp);
}

void SmokeFXCtrl::DescribeActions(ActionList& a) const {
    a.Add("OpenParticle", &SmokeFXCtrl::OpenParticle);
    a.Add("CloseParticle", &SmokeFXCtrl::CloseParticle);
}

SmokeFXCtrl& AttachSmokeFX(GameObject& car) {
    Engine& e = Engine::Current();
    GameObject& root = e.CreateObject("SmokeFX", &car);
    root.transform().SetLocalPosition({0, 0.9f, 1.6f});  // the engine bay
    auto emitter = [&](const char* name, Color c, float size, float speed) -> ParticleSystem& {
        GameObject& o = e.CreateObject(name, &root);
        o.transform().SetLocalPosition({0, 0, 0});
        ParticleSystem& p = o.AddComponent<ParticleSystem>();
        p.startColor = c;
        p.startSize = size;
        p.startSpeed = speed;
        p.startLifetime = 1.5f;
        // Nothing is emitted until Update has worked out a rate from the hit points.
        p.rateOverTime = 0;
        return p;
    };
    SmokeFXCtrl& fx = root.AddComponent<SmokeFXCtrl>();
    fx.smoke = emitter("Smoke", Color(0.25f, 0.25f, 0.25f, 0.6f), 0.9f, 1.5f);
    fx.fire = emitter("Fire", Color(1.0f, 0.45f, 0.1f, 0.8f), 0.5f, 1.0f);
    root.SetActive(false);
    return fx;
}

}  // namespace sl
