// Wind, brake, reversing, nitrous and turbo sounds of the free-roam car.
#include "vehicle/vehicle_sounds.h"

#include <cmath>

#include "platform/audio/audio_source.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/mathf.h"
#include "platform/core/resources.h"
#include "vehicle/vehicle_settings.h"

namespace sl {

float WindVolume(float speedKmh, float maxWindSoundVolume) {
    return Mathf::Clamp01(speedKmh / 300) * maxWindSoundVolume;
}

float BrakeVolume(float frontLeftBrakeNm, float frontRightBrakeNm, float brakeTorqueNm,
                  float frontLeftRpm, int direction, float maxBrakeSoundVolume) {
    // Besides silencing the brakes in reverse, this keeps a zero or invalid brake torque out of
    // the division below.
    if (direction == -1 || !(brakeTorqueNm > 0)) return 0;
    // The share of full braking over both front wheels, hence the doubled torque. With 500 Nm on
    // each of 1000 Nm, b is 0.5; at 25 rpm r is also 0.5, so the result is a quarter of the
    // maximum.
    const float b = Mathf::Clamp01((frontLeftBrakeNm + frontRightBrakeNm) / (2 * brakeTorqueNm));
    // A wheel that stands still or turns backwards makes no brake sound, however hard the brake is
    // pressed.
    const float r = Mathf::Clamp01(frontLeftRpm / 50);
    return maxBrakeSoundVolume * Mathf::Clamp01(b * r);
}

namespace {
// Each source sits on its own child object of the car and starts at volume 0, so it stays unheard
// until something raises the volume. The clip may be null.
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
    // The engine is heard from where the car is, like the rest of its sounds.
    a.engine = CreateEngineSources(car, r, clips, EngineSoundPlacement{1, 5, 50});
    a.reverse =
        MakeSource(car, "Reverse Sound AudioSource", Clip(r, st.reversingClip), true, 1, 10);
    a.wind = MakeSource(car, "Wind Sound AudioSource", Clip(r, st.windClip), true, 1, 10);
    a.brake = MakeSource(car, "Brake Sound AudioSource", Clip(r, st.brakeClip), true, 1, 10);
    a.nos = MakeSource(car, "NOS Sound AudioSource", Clip(r, st.NOSClip), true, 1, 10);
    a.nosTwo = MakeSource(car, "NOS Sound AudioSourceTwo", Clip(r, st.NOSClip), true, 1, 10);
    a.nosStart = MakeSource(car, "NOS Start Sound AudioSource", Clip(r, st.NOSClip), false, 1, 10);
    // Starts without a clip; the candidates are gathered in blowOffClips below.
    a.nosBlow = MakeSource(car, "NOS Blow", nullptr, false, 1, 10);
    // Clips that do not load are dropped, so the list holds no null entries and may be shorter
    // than the settings' list.
    for (const std::string& p : st.blowoutClip)
        if (auto c = Clip(r, p)) a.blowOffClips.push_back(c);
    // Wind and brake loops run from the start at volume 0, so later only their volume has to
    // change. The reversing and nitrous sources are not started here.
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

}  // namespace sl
