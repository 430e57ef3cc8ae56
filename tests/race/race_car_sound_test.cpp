// The race cars' voices: the shared engine layers on each car's own revs and throttle, heard
// in space for every car but the player's, and hits as loud as the impact.
#include <gtest/gtest.h>

#include "platform/audio/audio_source.h"
#include "platform/audio/clip_synth.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/physics/collision.h"
#include "race/car_engine.h"
#include "race/race_car_sound.h"
#include "wheels/hit_sound.h"

namespace sl {
namespace {

struct SoundCar {
    GameObject* obj;
    CarEngine* car;
    RaceCarSound* sound;
};

SoundCar AddCar(Engine& engine, const std::string& name, bool player) {
    GameObject& o = engine.CreateObject(name);
    CarEngine& car = o.AddComponent<CarEngine>();
    RaceCarSound& s = o.AddComponent<RaceCarSound>();
    s.player = player;
    return {&o, &car, &s};
}

const AudioSource* Child(const GameObject& car, const std::string& name) {
    for (const Transform* t : car.transform().Children())
        if (t->gameObject().name() == name) return t->gameObject().GetComponent<AudioSource>();
    return nullptr;
}

int HitSounds(const GameObject& car) {
    int n = 0;
    for (const Transform* t : car.transform().Children())
        if (t->gameObject().name() == "Crash Sound AudioSource" && !t->gameObject().IsDestroyed())
            ++n;
    return n;
}

TEST(RaceCarSound, EachCarRevsItsOwnEngineAndOnlyThePlayersIsHeardEverywhere) {
    Engine engine;
    ClipSynth::RegisterAll(engine.resources());
    SoundCar player = AddCar(engine, "Player", true), rival = AddCar(engine, "Rival", false);
    // On the grid the engines rev with the throttle: the player's full, the rival's closed.
    for (SoundCar* c : {&player, &rival}) c->car->_start = false;
    player.car->_controllerThrottle = 1;
    rival.car->_controllerThrottle = 0;
    for (int i = 0; i < 5; ++i) engine.Frame(0.02f);

    const EngineLayers& p = player.sound->layers();
    const EngineLayers& r = rival.sound->layers();
    EXPECT_TRUE(p.on.playing && p.off.playing && p.idle.playing);
    EXPECT_NEAR(p.on.pitch, 0.75f + 4500.0f / 7000.0f, 1e-4f);  // 4500 rpm on the grid
    EXPECT_FLOAT_EQ(p.on.volume, 1);                            // the player's car: full volume
    EXPECT_FLOAT_EQ(p.idle.volume, 0);
    EXPECT_NEAR(r.on.pitch, 0.75f, 1e-4f);  // idling
    EXPECT_FLOAT_EQ(r.on.volume, 0.05f);
    EXPECT_FLOAT_EQ(r.idle.volume, 0.85f);

    // Released, the revs come from the drive train.
    rival.car->_start = true;
    rival.car->_controllerThrottle = 0.5f;
    rival.car->io.wheels[3].rpm = 3500 / (2.3f * 3.42f);  // first gear, final drive: 3500 rpm
    engine.Frame(0.02f);
    EXPECT_NEAR(r.on.pitch, 1.25f, 1e-4f);
    EXPECT_FLOAT_EQ(r.on.volume, 0.5f);

    for (const char* name : {"Engine Sound On AudioSource", "Engine Sound Off AudioSource",
                             "Engine Sound Idle AudioSource"}) {
        SCOPED_TRACE(name);
        const AudioSource* mine = Child(*player.obj, name);
        const AudioSource* theirs = Child(*rival.obj, name);
        ASSERT_TRUE(mine && theirs);
        EXPECT_TRUE(mine->isPlaying() && theirs->isPlaying());
        EXPECT_TRUE(mine->loop);
        EXPECT_EQ(mine->spatialBlend, 0);
        EXPECT_EQ(theirs->spatialBlend, 1);  // placed at the car, quieter further away
        EXPECT_GT(theirs->maxDistance, theirs->minDistance);
        EXPECT_FLOAT_EQ(theirs->pitch, name == std::string("Engine Sound Idle AudioSource")
                                           ? r.idle.pitch
                                           : r.on.pitch);
    }
}

TEST(RaceCarSound, HitsAreAsLoudAsTheImpact) {
    struct Case {
        float speed, volume;
    };
    for (const Case& c :
         {Case{0.5f, 0}, Case{1.5f, 0}, Case{8.25f, 0.5f}, Case{15, 1}, Case{40, 1}, Case{NAN, 0}})
        EXPECT_FLOAT_EQ(ImpactVolume(c.speed, 1.5f, 15, 1), c.volume) << c.speed;
    EXPECT_FLOAT_EQ(ImpactVolume(5, 2, 2, 0.7f), 0.7f);  // no ramp: full at once

    Engine engine;
    ClipSynth::RegisterAll(engine.resources());
    SoundCar a = AddCar(engine, "A", true), b = AddCar(engine, "B", false);
    GameObject& wall = engine.CreateObject("Wall");
    engine.Frame(0.02f);
    auto hit = [&](SoundCar& c, GameObject& other, Vec3 v) {
        Collision col;
        col.gameObject = &other;
        col.relativeVelocity = v;
        col.contacts.push_back(ContactPoint{{0, 0, 0}, glm::normalize(v)});
        c.sound->OnCollisionEnter(col);
    };
    hit(a, wall, {0, 0, 1});  // a touch: nothing
    EXPECT_EQ(HitSounds(*a.obj), 0);
    hit(a, wall, {0, 0, 15});  // head on at 15 m/s: full volume
    EXPECT_EQ(HitSounds(*a.obj), 1);
    EXPECT_FLOAT_EQ(a.sound->lastHitVolume(), 1);
    hit(a, wall, {0, 0, 15});  // the same scrape a moment later plays no second sound
    EXPECT_EQ(a.sound->hitsPlayed(), 1);

    // Car to car: both cars are told; one sound plays.
    for (int i = 0; i < 20; ++i) engine.Frame(0.02f);
    hit(b, *a.obj, {0, 0, -8.25f});
    hit(a, *b.obj, {0, 0, 8.25f});
    EXPECT_EQ(a.sound->hitsPlayed() + b.sound->hitsPlayed(), 2);
    EXPECT_FLOAT_EQ(a.sound->lastHitVolume(), 0.5f);
    const AudioSource* shot = nullptr;
    for (const Transform* t : a.obj->transform().Children())
        if (t->gameObject().name() == "Crash Sound AudioSource")
            shot = t->gameObject().GetComponent<AudioSource>();
    ASSERT_NE(shot, nullptr);
    EXPECT_EQ(shot->spatialBlend, 1);
    ASSERT_EQ(shot->oneShots().size(), 1u);
    EXPECT_EQ(shot->oneShots().front().clip->name(), "Crash");
    // The sound's object goes when the sound has ended.
    for (int i = 0; i < 100; ++i) engine.Frame(0.02f);
    EXPECT_EQ(HitSounds(*a.obj), 0);
}

}  // namespace
}  // namespace sl
