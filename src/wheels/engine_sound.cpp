/*
 * Turns engine speed and gas into three looping sounds. StepEngineLayers works on plain numbers
 * that the caller keeps from step to step, and ApplyEngineLayers then copies them into the audio
 * sources made once by CreateEngineSources. The sound rules therefore need no audio objects to
 * run.
 */
#include "wheels/engine_sound.h"

#include "platform/audio/audio_source.h"
#include "platform/audio/clip_synth.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/mathf.h"
#include "platform/core/resources.h"

namespace sl {

float EngineSoundPitchTarget(const EngineSoundTuning& t, float engineRPM) {
    // With the default tuning 3500 rpm gives a pitch of 1.25, and from 7000 rpm on it stays at
    // 1.75.
    const float r = Mathf::Clamp01(engineRPM / 7000);
    return t.minEngineSoundPitch + (t.maxEngineSoundPitch - t.minEngineSoundPitch) * r;
}

void StepEngineLayers(EngineLayers& l, const EngineSoundTuning& t, bool engineRunning,
                      float effectiveGas, float engineRPM, float maxEngineRPM, float stepSeconds) {
    // The share of the remaining way covered in this step: 0.25 for a 0.005 s step, and the whole
    // way from 0.02 s up.
    const float k = Mathf::Clamp01(stepSeconds * 50);
    float p = EngineSoundPitchTarget(t, engineRPM);
    SoundLayer* layers[] = {&l.on, &l.off, &l.idle};
    if (engineRunning) {
        for (SoundLayer* s : layers) s->playing = true;
    } else {
        bool allLow = true;
        for (SoundLayer* s : layers) {
            s->pitch = Mathf::Lerp(s->pitch, 0.0f, k);
            // Judged on the pitch just lowered. Once all three are low the function returns early,
            // leaving the volumes as they stand.
            allLow = allLow && s->pitch <= 0.1f;
        }
        if (allLow) {
            for (SoundLayer* s : layers) s->playing = false;
            return;
        }
        // The blends below then lower each pitch a second time in the same step: with k at 0.25, a
        // pitch of 1 goes to 0.75 and then 0.5625.
        p = 0;  // winding down: the pitch keeps falling
    }
    const float g = Mathf::Clamp01(effectiveGas);
    const float lo = t.minEngineSoundVolume, hi = t.maxEngineSoundVolume;
    const float half = 0.5f * maxEngineRPM;
    l.on.volume = Mathf::Clamp(g, lo, hi);
    l.on.pitch = Mathf::Lerp(l.on.pitch, p, k);
    // Uses the idle volume of the previous step, since idle is worked out further down. Gas 0.2
    // and idle 0.3 give 0.5.
    l.off.volume = Mathf::Clamp(1 - g - l.idle.volume, lo, hi);
    l.off.pitch = Mathf::Lerp(l.off.pitch, p, k);
    // Idle fades out at half the maximum speed and, unlike the other two, may fall below the
    // minimum volume. With a maximum of 7000, 1750 rpm gives half of hi; a maximum of 0 or less
    // silences it.
    l.idle.volume = hi * (1 - (half > 0 ? Mathf::Clamp01(engineRPM / half) : 1.0f));
    l.idle.pitch = Mathf::Lerp(l.idle.pitch, p, k);
}

namespace {
Ref<AudioSource> EngineSource(GameObject& car, const char* name, std::shared_ptr<AudioClip> clip,
                              const EngineSoundPlacement& at) {
    GameObject& o = car.engine().CreateObject(name, &car);
    AudioSource& s = o.AddComponent<AudioSource>();
    s.clip = std::move(clip);
    s.loop = true;
    s.volume = 0;
    s.spatialBlend = at.spatialBlend;
    s.minDistance = at.minDistance;
    s.maxDistance = at.maxDistance;
    return s;
}
}  // namespace

EngineSoundSources CreateEngineSources(GameObject& car, Resources& r, const EngineClips& clips,
                                       const EngineSoundPlacement& at) {
    auto clip = [&](const std::shared_ptr<AudioClip>& own, const char* path,
                    std::shared_ptr<AudioClip> (*make)()) {
        if (own) return own;
        if (auto shared = r.load<AudioClip>(path)) return shared;
        return make();
    };
    EngineSoundSources s;
    s.on = EngineSource(car, "Engine Sound On AudioSource",
                        clip(clips.on, "Sounds/EngineOnLoad", ClipSynth::EngineOnLoad), at);
    s.off = EngineSource(car, "Engine Sound Off AudioSource",
                         clip(clips.off, "Sounds/EngineOffLoad", ClipSynth::EngineOffLoad), at);
    s.idle = EngineSource(car, "Engine Sound Idle AudioSource",
                          clip(clips.idle, "Sounds/EngineIdle", ClipSynth::EngineIdle), at);
    return s;
}

void ApplyEngineLayers(const EngineSoundSources& sources, const EngineLayers& l) {
    auto apply = [](const Ref<AudioSource>& ref, const SoundLayer& s) {
        AudioSource* src = ref.get();
        if (!src) return;
        src->volume = s.volume;
        src->pitch = s.pitch;
        // Play and Stop are called only when the state differs, so this can run after every step.
        // Volume and pitch are set first, so a starting loop begins at its layer's values.
        if (s.playing && !src->isPlaying()) src->Play();
        if (!s.playing && src->isPlaying()) src->Stop();
    };
    apply(sources.on, l.on);
    apply(sources.off, l.off);
    apply(sources.idle, l.idle);
}

}  // namespace sl
