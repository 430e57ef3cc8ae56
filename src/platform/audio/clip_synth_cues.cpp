// Short cues: the start lights' tones, a pickup's chime and a payout's jingle.
#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/audio/clip_synth.h"

namespace sl::ClipSynth {

namespace {
constexpr float kTwoPi = 6.2831853f;
constexpr float kRate = float(kSampleRate);

struct Note {
    float startSeconds, seconds, hz, level;
};

// Plain tones with a quick attack and an exponential tail, each fading to silence before its
// end so nothing clicks. A touch of the octave above gives them a bell-like edge.
int Frames(float seconds) {
    return int(seconds * kRate);
}

std::vector<float> Notes(float totalSeconds, const std::vector<Note>& notes) {
    std::vector<float> s(size_t(Frames(totalSeconds)), 0.0f);
    for (const Note& n : notes) {
        const size_t first = size_t(n.startSeconds * kRate);
        const size_t count = size_t(n.seconds * kRate);
        for (size_t i = 0; i < count && first + i < s.size(); ++i) {
            const float t = float(i) / kRate;
            const float attack = std::min(1.0f, t / 0.005f);
            const float release = std::min(1.0f, (n.seconds - t) / 0.02f);
            const float env = attack * release * std::exp(-t * 3.0f / n.seconds);
            const float w = std::sin(kTwoPi * n.hz * t) + 0.25f * std::sin(kTwoPi * 2 * n.hz * t);
            s[first + i] += n.level * env * w;
        }
    }
    return s;
}

// Made when first heard, like every synthesised clip: a headless run makes none.
std::shared_ptr<AudioClip> Cue(const char* name, float seconds, std::vector<Note> notes) {
    return std::make_shared<AudioClip>(name, kSampleRate, 1, Frames(seconds),
                                       [seconds, notes] { return Notes(seconds, notes); });
}
}  // namespace

std::shared_ptr<AudioClip> StartBeep() {
    return Cue("StartBeep", 0.35f, {{0, 0.35f, 660, 0.6f}});
}
std::shared_ptr<AudioClip> StartGo() {
    return Cue("StartGo", 0.9f, {{0, 0.9f, 1320, 0.6f}});
}
std::shared_ptr<AudioClip> Pickup() {
    return Cue("Pickup", 0.3f, {{0, 0.12f, 988, 0.5f}, {0.08f, 0.22f, 1319, 0.5f}});
}
std::shared_ptr<AudioClip> Payout() {
    return Cue("Payout", 0.7f,
               {{0, 0.2f, 784, 0.45f}, {0.12f, 0.2f, 988, 0.45f}, {0.24f, 0.46f, 1175, 0.5f}});
}

}  // namespace sl::ClipSynth
