/*
 * Synthesises the game's sounds from sines, seeded noise, exponential decays and one-pole filters.
 * Each public builder returns a clip that knows its length at once and holds a recipe, run when
 * the samples are first read. A recipe must fill the same duration its builder announces, because
 * AudioClip pads or cuts any difference. Recipes shape the signal first and scale it to a peak
 * below 1 last, since filtering and mixing change the level.
 */
#include "platform/audio/clip_synth.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/core/random.h"
#include "platform/core/resources.h"

namespace sl::ClipSynth {

namespace {
constexpr float kTwoPi = 6.2831853f;
constexpr float kRate = float(kSampleRate);

// Used both by the recipe and for the announced length, so the two cannot drift apart.
constexpr float kCrashSeconds = 0.9f;
constexpr float kClickSeconds = 0.04f;
constexpr float kMusicSeconds = 8.0f;

// Samples per channel of a clip `seconds` long.
int Frames(float seconds) {
    // Announced lengths and buffers both come through here, so they round down alike: 8 s gives
    // 176400.
    return int(size_t(seconds * kRate));
}

std::vector<float> Buffer(float seconds) {
    return std::vector<float>(size_t(Frames(seconds)), 0.0f);
}

std::shared_ptr<AudioClip> Lazy(const char* name, int channels, int frames, AudioClip::Maker make) {
    return std::make_shared<AudioClip>(name, kSampleRate, channels, frames, std::move(make));
}

// A periodic noise table of exactly `n` samples, so a clip built on it loops cleanly.
std::vector<float> Noise(size_t n, uint64_t seed) {
    // A local generator with a fixed seed gives the same table on every run and draws nothing from
    // the game's own random sequence.
    Random r(seed);
    std::vector<float> out(n);
    for (float& v : out) v = r.Range(-1.0f, 1.0f);
    return out;
}

// One-pole low pass run twice around the loop, so the start matches the end.
void LowPass(std::vector<float>& s, float cutoffHz) {
    // The part of the gap to the input closed per sample: a 400 Hz cutoff gives about 0.11, and
    // 2500 Hz about 0.51.
    float a = 1 - std::exp(-kTwoPi * cutoffHz / kRate);
    float y = 0;
    for (int pass = 0; pass < 2; ++pass)
        for (float& v : s) {
            y += a * (v - y);
            // The first pass only warms up y and leaves the samples alone. The second starts from
            // the state at the end of the loop, which removes the jump at the seam.
            if (pass == 1) v = y;
        }
}

void HighPass(std::vector<float>& s, float cutoffHz) {
    // Subtracts a low-passed copy from the original. That copy already joins at its ends, so the
    // result loops as well as the input did.
    std::vector<float> low = s;
    LowPass(low, cutoffHz);
    for (size_t i = 0; i < s.size(); ++i) s[i] -= low[i];
}

void Normalise(std::vector<float>& s, float peak) {
    float m = 0;
    for (float v : s) m = std::max(m, std::abs(v));
    // A silent buffer is left as it is, which avoids dividing by zero.
    if (m > 0)
        for (float& v : s) v *= peak / m;
}

// An engine: harmonics of a firing frequency (whole hertz, so a 1 s loop holds whole cycles)
// plus a pulse of noise on each firing.
std::vector<float> EngineLayer(int firingHz, int harmonics, float roughness, float noiseCutoffHz,
                               uint64_t seed) {
    auto s = Buffer(1.0f);
    auto noise = Noise(s.size(), seed);
    LowPass(noise, noiseCutoffHz);
    for (size_t i = 0; i < s.size(); ++i) {
        float t = float(i) / kRate;
        float v = 0;
        // Harmonic h has strength 1/h, and the 0.7 rad offsets keep the sines from all starting at
        // zero together. With 90 Hz and 8 harmonics the top one is 720 Hz, well under half the
        // sample rate.
        for (int h = 1; h <= harmonics; ++h)
            v += std::sin(kTwoPi * float(firingHz * h) * t + float(h) * 0.7f) / float(h);
        // Firing pulses: noise gated by the phase of the fundamental.
        float phase = std::fmod(t * float(firingHz), 1.0f);
        // Falls from 1 at each firing to about 0.0025 just before the next. At 90 Hz a firing
        // lasts 245 samples.
        float pulse = std::exp(-phase * 6.0f);
        s[i] = v * 0.6f + noise[i] * roughness * pulse * 4.0f;
    }
    Normalise(s, 0.8f);
    return s;
}

std::vector<float> MakeWind() {
    auto s = Noise(size_t(Frames(2.0f)), 21);
    LowPass(s, 400);
    // A slow swell: two whole cycles over the loop.
    for (size_t i = 0; i < s.size(); ++i)
        s[i] *= 0.7f + 0.3f * std::sin(kTwoPi * float(i) / float(s.size()) * 2);
    // The swell moves the gain between 0.4 and 1.0 and the filter lowers the level, so the peak is
    // set last.
    Normalise(s, 0.7f);
    return s;
}

// Runs the tone twice: the first pass measures the total phase, the second repeats it with a small
// correction so that the loop ends on a whole cycle.
std::vector<float> MakeBrakeSqueal() {
    auto s = Buffer(1.0f);
    float phase = 0;
    for (size_t i = 0; i < s.size(); ++i) {
        float t = float(i) / kRate;
        float f = 2800 + 120 * std::sin(kTwoPi * 6 * t);  // 6 Hz waver, whole cycles
        // The frequency changes all the time, so phase is summed step by step; multiplying the
        // current frequency by t would bend the pitch wrongly.
        phase += kTwoPi * f / kRate;
        s[i] = std::sin(phase) * 0.5f + std::sin(phase * 2.01f) * 0.15f;
    }
    // Close the loop on a whole cycle of the carrier.
    float cycles = phase / kTwoPi;
    // Spreads the missing part of a cycle over all samples: a total ending in .3 cycles is
    // shortened by 0.3 / 22050 of a cycle per sample, too little to hear.
    float fix = (std::round(cycles) - cycles) * kTwoPi / float(s.size());
    phase = 0;
    for (size_t i = 0; i < s.size(); ++i) {
        float t = float(i) / kRate;
        float f = 2800 + 120 * std::sin(kTwoPi * 6 * t);
        phase += kTwoPi * f / kRate + fix;
        // The overtone is exactly twice the carrier here, so it closes on a whole cycle too; a
        // factor of 2.01 would not.
        s[i] = std::sin(phase) * 0.5f + std::sin(phase * 2.0f) * 0.15f;
    }
    Normalise(s, 0.6f);
    return s;
}

std::vector<float> MakeSkid() {
    auto s = Noise(size_t(Frames(1.0f)), 31);
    // Together the two filters leave a band of roughly 500 to 3000 Hz.
    HighPass(s, 500);
    LowPass(s, 3000);
    for (size_t i = 0; i < s.size(); ++i) {
        float t = float(i) / kRate;
        // 23 and 620 are whole hertz, so both sines complete whole cycles in the 1 s loop. Other
        // values need the same property.
        s[i] = s[i] * (0.8f + 0.2f * std::sin(kTwoPi * 23 * t)) + 0.2f * std::sin(kTwoPi * 620 * t);
    }
    Normalise(s, 0.7f);
    return s;
}

std::vector<float> MakeCrash() {
    auto s = Buffer(kCrashSeconds);
    auto noise = Noise(s.size(), 41);
    LowPass(noise, 3500);
    for (size_t i = 0; i < s.size(); ++i) {
        float t = float(i) / kRate;
        float thump = std::sin(kTwoPi * 55 * t) * std::exp(-t * 9);
        // Decays more slowly than the thump, so the noise makes up the tail; at 0.9 s it is still
        // at about 1%, hence the fade below.
        float crunch = noise[i] * std::exp(-t * 5) * (1 + 0.5f * std::sin(kTwoPi * 37 * t));
        s[i] = thump * 0.9f + crunch * 0.8f;
    }
    // Fade the last 20 ms so the sound ends at silence.
    size_t fade = size_t(0.02f * kRate);
    // k counts back from the end: the last sample is multiplied by 0 and earlier ones by steadily
    // more.
    for (size_t k = 0; k < fade; ++k) s[s.size() - 1 - k] *= float(k) / float(fade);
    Normalise(s, 0.9f);
    return s;
}

std::vector<float> MakeClick() {
    auto s = Buffer(kClickSeconds);
    for (size_t i = 0; i < s.size(); ++i) {
        float t = float(i) / kRate;
        s[i] = std::sin(kTwoPi * 1800 * t) * std::exp(-t * 150);
    }
    // The decay leaves about 0.25% at 0.04 s, so the last sample is forced to silence.
    s.back() = 0;
    Normalise(s, 0.6f);
    return s;
}

std::vector<float> MakeNitrous() {
    auto s = Noise(size_t(Frames(1.0f)), 51);
    HighPass(s, 2500);
    for (size_t i = 0; i < s.size(); ++i) {
        float t = float(i) / kRate;
        // The 70 and 140 Hz tones fit the 1 s loop in whole cycles.
        s[i] = s[i] * 0.8f + 0.25f * std::sin(kTwoPi * 70 * t) + 0.1f * std::sin(kTwoPi * 140 * t);
    }
    Normalise(s, 0.7f);
    return s;
}

std::vector<float> MakeMusicLoop() {
    // Four bars of 4/4 at 120 bpm = 8 s. A minor progression (Am, F, C, G), a bass on the
    // beat, chord stabs on the off-beats, a kick on every beat and a hat on every eighth.
    const float beat = 0.5f;
    const float roots[4] = {110.0f, 87.31f, 130.81f, 98.0f};       // A2 F2 C3 G2
    const float thirds[4] = {1.1892f, 1.2599f, 1.2599f, 1.2599f};  // minor, then major thirds
    size_t n = size_t(Frames(kMusicSeconds));
    std::vector<float> left(n), right(n);
    auto hat = Noise(n, 61);
    HighPass(hat, 6000);
    for (size_t i = 0; i < n; ++i) {
        float t = float(i) / kRate;
        // A bar lasts 2 s, so t = 5 falls in bar 2. The min keeps the index inside the tables
        // should rounding reach 4.
        int bar = std::min(3, int(t / (4 * beat)));
        float inBeat = std::fmod(t, beat);
        float inEighth = std::fmod(t, beat / 2);
        float root = roots[bar];
        float bass = std::sin(kTwoPi * root * t) * std::exp(-inBeat * 4) * 0.5f;
        // The pitch term starts at 130 Hz and drops towards 50 within the beat, while the level
        // dies away.
        float kick = std::sin(kTwoPi * (50 + 80 * std::exp(-inBeat * 30)) * inBeat) *
                     std::exp(-inBeat * 12) * 0.6f;
        // Silent for the first half of the beat, then jumps to 1 and decays: 0.1 s after the
        // off-beat it is at about 0.37.
        float stabEnv = inBeat > beat / 2 ? std::exp(-(inBeat - beat / 2) * 10) : 0.0f;
        float chord = 0;
        // The factors give the root an octave up, its third and its fifth: for A at 110 Hz that is
        // 220, about 261.6 and 330 Hz. Each note gets a quieter octave on top.
        for (float k : {2.0f, 2.0f * thirds[bar], 3.0f})
            chord += std::sin(kTwoPi * root * k * t) + 0.3f * std::sin(kTwoPi * root * k * 2 * t);
        chord *= stabEnv * 0.12f;
        float h = hat[i] * std::exp(-inEighth * 60) * 0.25f;
        // Bass and kick are equal on both sides; the chord leans left and the hat right.
        left[i] = bass + kick + chord * 1.2f + h * 0.6f;
        right[i] = bass + kick + chord * 0.8f + h * 1.0f;
    }
    std::vector<float> s(n * 2);
    float m = 0;
    // One peak is taken over both channels, because scaling each by its own would shift the stereo
    // balance.
    for (size_t i = 0; i < n; ++i) m = std::max({m, std::abs(left[i]), std::abs(right[i])});
    for (size_t i = 0; i < n; ++i) {
        s[2 * i] = left[i] * 0.8f / m;
        s[2 * i + 1] = right[i] * 0.8f / m;
    }
    return s;
}

}  // namespace

// Every clip is made when first heard: a headless run, which hears nothing, makes none.
std::shared_ptr<AudioClip> EngineOnLoad() {
    return Lazy("EngineOnLoad", 1, Frames(1.0f), [] { return EngineLayer(90, 8, 0.6f, 2500, 11); });
}
std::shared_ptr<AudioClip> EngineOffLoad() {
    // Fires at the same 90 Hz as the loaded engine but with fewer harmonics and less, duller
    // noise, which makes it softer.
    return Lazy("EngineOffLoad", 1, Frames(1.0f),
                [] { return EngineLayer(90, 4, 0.25f, 900, 12); });
}
std::shared_ptr<AudioClip> EngineIdle() {
    return Lazy("EngineIdle", 1, Frames(1.0f), [] { return EngineLayer(30, 5, 0.4f, 600, 13); });
}
std::shared_ptr<AudioClip> Wind() {
    return Lazy("Wind", 1, Frames(2.0f), MakeWind);
}
std::shared_ptr<AudioClip> BrakeSqueal() {
    return Lazy("BrakeSqueal", 1, Frames(1.0f), MakeBrakeSqueal);
}
std::shared_ptr<AudioClip> Skid() {
    return Lazy("Skid", 1, Frames(1.0f), MakeSkid);
}
std::shared_ptr<AudioClip> Crash() {
    return Lazy("Crash", 1, Frames(kCrashSeconds), MakeCrash);
}
std::shared_ptr<AudioClip> Click() {
    return Lazy("Click", 1, Frames(kClickSeconds), MakeClick);
}
std::shared_ptr<AudioClip> Nitrous() {
    return Lazy("Nitrous", 1, Frames(1.0f), MakeNitrous);
}
std::shared_ptr<AudioClip> MusicLoop() {
    // The length is per channel: 176400 frames, for which the recipe returns 352800 interleaved
    // values.
    return Lazy("MusicLoop", 2, Frames(kMusicSeconds), MakeMusicLoop);
}

// Registering creates only the clip objects and their recipes; no samples are computed here.
void RegisterAll(Resources& r) {
    r.Register<AudioClip>("Sounds/EngineOnLoad", EngineOnLoad());
    r.Register<AudioClip>("Sounds/EngineOffLoad", EngineOffLoad());
    r.Register<AudioClip>("Sounds/EngineIdle", EngineIdle());
    r.Register<AudioClip>("Sounds/Wind", Wind());
    r.Register<AudioClip>("Sounds/BrakeSqueal", BrakeSqueal());
    r.Register<AudioClip>("Sounds/Skid", Skid());
    r.Register<AudioClip>("Sounds/Crash", Crash());
    r.Register<AudioClip>("Sounds/Click", Click());
    r.Register<AudioClip>("Sounds/Nitrous", Nitrous());
    r.Register<AudioClip>("Sounds/MusicLoop", MusicLoop());
    r.Register<AudioClip>("Sounds/StartBeep", StartBeep());
    r.Register<AudioClip>("Sounds/StartGo", StartGo());
    r.Register<AudioClip>("Sounds/Pickup", Pickup());
    r.Register<AudioClip>("Sounds/Payout", Payout());
}

}  // namespace sl::ClipSynth
