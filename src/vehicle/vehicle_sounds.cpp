// Engine layers, wind and brake sounds.
#include "vehicle/vehicle_sounds.h"

#include <cmath>

#include "platform/audio/audio_source.h"
#include "platform/audio/clip_synth.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/mathf.h"
#include "platform/core/resources.h"
#include "vehicle/vehicle_settings.h"

namespace sl {

float EngineSoundPitchTarget(const EngineSoundTuning& t, float engineRPM) {
    const float r = Mathf::Clamp01(engineRPM / 7000);
    return t.minEngineSoundPitch + (t.maxEngineSoundPitch - t.minEngineSoundPitch) * r;
}

void StepEngineLayers(EngineLayers& l, const EngineSoundTuning& t, bool engineRunning,
                      float effectiveGas, float engineRPM, float maxEngineRPM, float stepSeconds) {
    const float k = Mathf::Clamp01(stepSeconds * 50);
    float p = EngineSoundPitchTarget(t, engineRPM);
    SoundLayer* layers[] = {&l.on, &l.off, &l.idle};
    if (engineRunning) {
        for (SoundLayer* s : layers) s->playing = true;
    } else {
        bool allLow = true;
        for (SoundLayer* s : layers) {
            s->pitch = Mathf::Lerp(s->pitch, 0.0f, k);
            allLow = allLow && s->pitch <= 0.1f;
        }
        if (allLow) {
            for (SoundLayer* s : layers) s->playing = false;
            return;
        }
        p = 0;  // winding down: the pitch keeps falling
    }
    const float g = Mathf::Clamp01(effectiveGas);
    const float lo = t.minEngineSoundVolume, hi = t.maxEngineSoundVolume;
    const float half = 0.5f * maxEngineRPM;
    l.on.volume = Mathf::Clamp(g, lo, hi);
    l.on.pitch = Mathf::Lerp(l.on.pitch, p, k);
    l.off.volume = Mathf::Clamp(1 - g - l.idle.volume, lo, hi);
    l.off.pitch = Mathf::Lerp(l.off.pitch, p, k);
    l.idle.volume = hi * (1 - (half > 0 ? Mathf::Clamp01(engineRPM / half) : 1.0f));
    l.idle.pitch = Mathf::Lerp(l.idle.pitch, p, k);
}

float WindVolume(float speedKmh, float maxWindSoundVolume) {
    return Mathf::Clamp01(speedKmh / 300) * maxWindSoundVolume;
}

float BrakeVolume(float frontLeftBrakeNm, float frontRightBrakeNm, float brakeTorqueNm,
                  float frontLeftRpm, int direction, float maxBrakeSoundVolume) {
    if (direction == -1 || !(brakeTorqueNm > 0)) return 0;
    const float b = Mathf::Clamp01((frontLeftBrakeNm + frontRightBrakeNm) / (2 * brakeTorqueNm));
    const float r = Mathf::Clamp01(frontLeftRpm / 50);
    return maxBrakeSoundVolume * Mathf::Clamp01(b * r);
}

namespace {
Ref<AudioSource> MakeSource(GameObject& car, const std::string& name,
                            std::shared_ptr<AudioClip> clip, bool loop, float minDistance,
                            float maxDistance) {
    GameObject& o = car.engine().CreateObject(name, &car);
    AudioSource& s = o.AddComponent<AudioSource>();
    s.clip = std::move(clip);
    s.loop = loop;
    s.volume = 0;
    s.spatialBlend = 1;
    s.minDistance = minDistance;
    s.maxDistance = maxDistance;
    return s;
}
std::shared_ptr<AudioClip> Clip(Resources& r, const std::string& path) {
    return path.empty() ? nullptr : r.load<AudioClip>(path);
}
}  // namespace

VehicleAudioSources CreateVehicleAudio(GameObject& car, const VehicleSettings& st, Resources& r,
                                       const EngineClips& clips) {
    VehicleAudioSources a;
    // Without clips of its own the car takes the shared synthesised engine (made once when the
    // game registered it, or here when it did not).
    auto engineClip = [&](const std::shared_ptr<AudioClip>& own, const char* path,
                          std::shared_ptr<AudioClip> (*make)()) {
        if (own) return own;
        if (auto shared = r.load<AudioClip>(path)) return shared;
        return make();
    };
    a.engineOn = MakeSource(car, "Engine Sound On AudioSource",
                            engineClip(clips.on, "Sounds/EngineOnLoad", ClipSynth::EngineOnLoad),
                            true, 5, 50);
    a.engineOff = MakeSource(
        car, "Engine Sound Off AudioSource",
        engineClip(clips.off, "Sounds/EngineOffLoad", ClipSynth::EngineOffLoad), true, 5, 50);
    a.engineIdle =
        MakeSource(car, "Engine Sound Idle AudioSource",
                   engineClip(clips.idle, "Sounds/EngineIdle", ClipSynth::EngineIdle), true, 5, 50);
    a.reverse =
        MakeSource(car, "Reverse Sound AudioSource", Clip(r, st.reversingClip), true, 1, 10);
    a.wind = MakeSource(car, "Wind Sound AudioSource", Clip(r, st.windClip), true, 1, 10);
    a.brake = MakeSource(car, "Brake Sound AudioSource", Clip(r, st.brakeClip), true, 1, 10);
    a.nos = MakeSource(car, "NOS Sound AudioSource", Clip(r, st.NOSClip), true, 1, 10);
    a.nosTwo = MakeSource(car, "NOS Sound AudioSourceTwo", Clip(r, st.NOSClip), true, 1, 10);
    a.nosStart = MakeSource(car, "NOS Start Sound AudioSource", Clip(r, st.NOSClip), false, 1, 10);
    a.nosBlow = MakeSource(car, "NOS Blow", nullptr, false, 1, 10);
    for (const std::string& p : st.blowoutClip)
        if (auto c = Clip(r, p)) a.blowOffClips.push_back(c);
    if (a.wind && a.wind->clip) a.wind->Play();
    if (a.brake && a.brake->clip) a.brake->Play();
    return a;
}

Ref<AudioSource> CreateTurboSound(GameObject& car, const VehicleSettings& st, Resources& r) {
    Ref<AudioSource> t =
        MakeSource(car, "Turbo Sound AudioSource", Clip(r, st.turboClip), true, 0.4f, 10);
    t->highPassFilter = true;
    return t;
}

void ApplyEngineLayers(VehicleAudioSources& a, const EngineLayers& l) {
    auto apply = [](const Ref<AudioSource>& ref, const SoundLayer& s) {
        AudioSource* src = ref.get();
        if (!src) return;
        src->volume = s.volume;
        src->pitch = s.pitch;
        if (s.playing && !src->isPlaying()) src->Play();
        if (!s.playing && src->isPlaying()) src->Stop();
    };
    apply(a.engineOn, l.on);
    apply(a.engineOff, l.off);
    apply(a.engineIdle, l.idle);
}

}  // namespace sl
