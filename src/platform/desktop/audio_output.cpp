/*
 * Carries the engine's audio sources into OpenAL, to a sound device or, through a loopback device,
 * into a WAV file. Open and OpenCapture both end in StartContext, and without its context Update
 * and RenderUntil return at once. Update reads the listener, matches voices and one-shots to the
 * sources found in the engine, then frees what is no longer needed. Buffer keeps each clip's
 * 16-bit samples in maps keyed by address. With a capture, RenderUntil goes before Update, since
 * it mixes only what was started by then.
 */
#include "platform/desktop/audio_output.h"

#include <AL/alext.h>
#include <AL/efx.h>
#include <dlfcn.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <unordered_set>

#include "platform/audio/audio_source.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"

namespace sl {

namespace {
LPALGENFILTERS pGenFilters = nullptr;
LPALDELETEFILTERS pDeleteFilters = nullptr;
LPALFILTERI pFilteri = nullptr;
LPALFILTERF pFilterf = nullptr;

// The sound libraries write their own diagnostics to stderr (ten lines on a machine without a
// sound card). The game reports a missing device in one line of its own, so both are quieted:
// OpenAL through its log level (unless the player set one), ALSA through its error handler.
// ALSA is reached at run time, as OpenAL reaches it: a machine without it still has a game.
void QuietAlsaError(const char*, int, const char*, int, const char*, ...) {}

void QuietSoundLibraries() {
    setenv("ALSOFT_LOGLEVEL", "0", 0);
    using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
    using SetHandler = int (*)(Handler);
    // Kept open for the life of the process, so the handler stays in place.
    static void* alsa = dlopen("libasound.so.2", RTLD_NOW | RTLD_GLOBAL);
    if (!alsa) return;
    if (auto set = reinterpret_cast<SetHandler>(dlsym(alsa, "snd_lib_error_set_handler")))
        set(&QuietAlsaError);
}

// Our world is left-handed (z forward); OpenAL's is right-handed.
void SetPosition(ALuint id, ALenum param, const Vec3& p) {
    // Negating z turns one handedness into the other: a source at (1, 2, 5) goes to OpenAL as (1,
    // 2, -5). The listener's position and axes in Update need the same flip, or front and back
    // would no longer agree.
    alSource3f(id, param, p.x, p.y, -p.z);
}
}  // namespace

// The capture's file: a WAV header whose sizes are written again as the file closes, then the
// samples as they are mixed.
struct AudioOutput::Capture {
    static constexpr int kRate = 44100, kChannels = 2;
    std::ofstream file;
    std::filesystem::path path;
    LPALCRENDERSAMPLESSOFT render = nullptr;
    int64_t frames = 0;  // sample frames written

    void Header() {
        // Two channels of two bytes make 4 bytes a frame: one second is 44100 frames, so data is
        // 176400 and the RIFF size 176436, the 36 being the header bytes after the size field.
        const uint32_t data = uint32_t(frames * kChannels * 2);
        auto u32 = [&](uint32_t v) { file.write(reinterpret_cast<const char*>(&v), 4); };
        auto u16 = [&](uint16_t v) { file.write(reinterpret_cast<const char*>(&v), 2); };
        file.seekp(0);
        file.write("RIFF", 4);
        u32(36 + data);
        file.write("WAVEfmt ", 8);
        u32(16);
        u16(1);  // PCM
        u16(kChannels);
        u32(kRate);
        u32(kRate * kChannels * 2);
        u16(kChannels * 2);
        u16(16);
        file.write("data", 4);
        u32(data);
        file.seekp(0, std::ios::end);
    }
    // Runs also when OpenCapture gives up after opening the file, which then holds a header with
    // no samples. The stream is checked after close, so a write that failed earlier or while
    // flushing is reported here.
    ~Capture() {
        if (!file.is_open()) return;
        Header();
        file.close();
        if (!file) Log::Error("sound capture: cannot finish " + path.string());
    }
};

// Defined here and not in the header because unique_ptr needs the complete Capture type.
AudioOutput::AudioOutput() = default;

AudioOutput::~AudioOutput() {
    if (!context_) return;
    // Sources go before buffers, since OpenAL refuses to delete a buffer that a source still uses,
    // and both need the context, which is destroyed after them.
    for (auto& [k, v] : voices_) {
        alDeleteSources(1, &v.id);
        if (v.filter && pDeleteFilters) pDeleteFilters(1, &v.filter);
    }
    for (auto& [k, o] : oneShots_) alDeleteSources(1, &o.id);
    for (auto& [k, b] : buffers_) alDeleteBuffers(1, &b.id);
    for (auto& [k, b] : highPassBuffers_) alDeleteBuffers(1, &b.id);
    alcMakeContextCurrent(nullptr);
    alcDestroyContext(context_);
    alcCloseDevice(device_);
    capture_.reset();
}

bool AudioOutput::Open(std::string& error) {
    QuietSoundLibraries();
    device_ = alcOpenDevice(nullptr);
    if (!device_) {
        error = "no sound device";
        return false;
    }
    return StartContext(nullptr, error);
}

bool AudioOutput::OpenCapture(const std::filesystem::path& wav, std::string& error) {
    QuietSoundLibraries();
    auto openLoopback = reinterpret_cast<LPALCLOOPBACKOPENDEVICESOFT>(
        alcGetProcAddress(nullptr, "alcLoopbackOpenDeviceSOFT"));
    auto render = reinterpret_cast<LPALCRENDERSAMPLESSOFT>(
        alcGetProcAddress(nullptr, "alcRenderSamplesSOFT"));
    if (!alcIsExtensionPresent(nullptr, "ALC_SOFT_loopback") || !openLoopback || !render) {
        error = "the sound library cannot mix into a file (no loopback device)";
        return false;
    }
    auto c = std::make_unique<Capture>();
    c->path = wav;
    c->render = render;
    c->file.open(wav, std::ios::binary | std::ios::trunc);
    if (!c->file) {
        error = "cannot write " + wav.string();
        return false;
    }
    c->Header();
    device_ = openLoopback(nullptr);
    if (!device_) {
        error = "the sound library cannot open a loopback device";
        return false;
    }
    const ALCint attributes[] = {ALC_FREQUENCY,
                                 Capture::kRate,
                                 ALC_FORMAT_CHANNELS_SOFT,
                                 ALC_STEREO_SOFT,
                                 ALC_FORMAT_TYPE_SOFT,
                                 ALC_SHORT_SOFT,
                                 0};
    if (!StartContext(attributes, error)) return false;
    capture_ = std::move(c);
    return true;
}

void AudioOutput::RenderUntil(double seconds) {
    if (!capture_ || !context_) return;
    // The target is counted from the start of the capture and not added up per frame, so rounding
    // does not accumulate. At 0.5 seconds want is 22050 frames, mixed as five blocks of 4096 and
    // one of 1570; a time already reached mixes nothing.
    const int64_t want = std::llround(std::max(0.0, seconds) * Capture::kRate);
    std::vector<int16_t> block;
    while (capture_->frames < want) {
        const int64_t n = std::min<int64_t>(want - capture_->frames, 4096);
        block.resize(size_t(n * Capture::kChannels));
        capture_->render(device_, block.data(), ALCsizei(n));
        capture_->file.write(reinterpret_cast<const char*>(block.data()),
                             std::streamsize(block.size() * sizeof(int16_t)));
        capture_->frames += n;
    }
}

// Needs device_ open. On failure it closes the device and clears both pointers, so IsOpen stays
// false and the destructor has nothing to release.
bool AudioOutput::StartContext(const int* attributes, std::string& error) {
    context_ = alcCreateContext(device_, attributes);
    if (!context_ || !alcMakeContextCurrent(context_)) {
        error = "cannot start the sound device";
        if (context_) alcDestroyContext(context_);
        context_ = nullptr;
        alcCloseDevice(device_);
        device_ = nullptr;
        return false;
    }
    // Gain falls as reference distance over distance, and stops changing nearer than the reference
    // or beyond the maximum: with a minDistance of 2 and a maxDistance of 20, a source 8 away
    // plays at a quarter.
    alDistanceModel(AL_INVERSE_DISTANCE_CLAMPED);
    if (alcIsExtensionPresent(device_, "ALC_EXT_EFX")) {
        pGenFilters = reinterpret_cast<LPALGENFILTERS>(alGetProcAddress("alGenFilters"));
        pDeleteFilters = reinterpret_cast<LPALDELETEFILTERS>(alGetProcAddress("alDeleteFilters"));
        pFilteri = reinterpret_cast<LPALFILTERI>(alGetProcAddress("alFilteri"));
        pFilterf = reinterpret_cast<LPALFILTERF>(alGetProcAddress("alFilterf"));
        efx_ = pGenFilters && pDeleteFilters && pFilteri && pFilterf;
    }
    if (!efx_)
        Log::Info(
            "sound: the device has no effects extension; sources that ask for a high-pass "
            "filter play a filtered copy of their clip");
    return true;
}

ALuint AudioOutput::Buffer(const std::shared_ptr<AudioClip>& clip, float highPassHz) {
    ClipBuffer& b = (highPassHz > 0 ? highPassBuffers_ : buffers_)[clip.get()];
    // The map is keyed by address, which a new clip may get after an old one is freed. The
    // weak_ptr tells them apart: it no longer locks to this clip, so the old buffer is deleted and
    // the samples are uploaded afresh.
    if (b.id && b.clip.lock() == clip) return b.id;
    if (b.id) alDeleteBuffers(1, &b.id);
    b.clip = clip;
    alGenBuffers(1, &b.id);
    const std::vector<float> samples =
        highPassHz > 0
            ? HighPassSamples(clip->samples(), clip->channels(), clip->frequency(), highPassHz)
            : clip->samples();
    std::vector<int16_t> pcm(samples.size());
    // Clamping first keeps loud samples from overflowing 16 bits: 1.0 and 1.7 both give 32767, and
    // 0.5 gives 16384.
    for (size_t i = 0; i < pcm.size(); ++i)
        pcm[i] = int16_t(std::lround(std::clamp(samples[i], -1.0f, 1.0f) * 32767.0f));
    alBufferData(b.id, clip->channels() == 2 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16, pcm.data(),
                 ALsizei(pcm.size() * sizeof(int16_t)), clip->frequency());
    return b.id;
}

void AudioOutput::Configure(ALuint id, const AudioSource& s, float gainScale, float master) {
    float gain = s.mute ? 0.0f : std::clamp(s.volume, 0.0f, 1.0f) * gainScale * master;
    alSourcef(id, AL_GAIN, gain);
    alSourcef(id, AL_PITCH, std::clamp(s.pitch, 0.01f, 4.0f));
    if (s.spatialBlend >= 0.5f) {
        alSourcei(id, AL_SOURCE_RELATIVE, AL_FALSE);
        SetPosition(id, AL_POSITION, s.transform().Position());
        alSourcef(id, AL_REFERENCE_DISTANCE, std::max(0.01f, s.minDistance));
        alSourcef(id, AL_MAX_DISTANCE, std::max(s.minDistance, s.maxDistance));
        alSourcef(id, AL_ROLLOFF_FACTOR, 1.0f);
    } else {
        alSourcei(id, AL_SOURCE_RELATIVE, AL_TRUE);
        alSource3f(id, AL_POSITION, 0, 0, 0);
        alSourcef(id, AL_ROLLOFF_FACTOR, 0.0f);
    }
}

void AudioOutput::ApplyFilter(Voice& v, const AudioSource& s) {
    if (!efx_) return;
    if (s.highPassFilter) {
        if (!v.filter) {
            pGenFilters(1, &v.filter);
            pFilteri(v.filter, AL_FILTER_TYPE, AL_FILTER_HIGHPASS);
        }
        // The lower the cutoff, the more of the low end passes.
        float gainLf = std::clamp(500.0f / std::max(1.0f, s.highPassCutoffHz), 0.02f, 1.0f);
        // A cutoff of 500 Hz or less gives gainLf 1.0, which cuts nothing; 1000 gives 0.5, and
        // from 25000 up it stays at 0.02.
        pFilterf(v.filter, AL_HIGHPASS_GAIN, 1.0f);
        pFilterf(v.filter, AL_HIGHPASS_GAINLF, gainLf);
        // OpenAL copies the filter's settings when it is attached, so it is attached again after
        // each change.
        alSourcei(v.id, AL_DIRECT_FILTER, ALint(v.filter));
    } else if (v.filter) {
        alSourcei(v.id, AL_DIRECT_FILTER, AL_FILTER_NULL);
    }
}

void AudioOutput::Update(Engine& engine) {
    if (!context_) return;
    AudioListener* listener = engine.FindObjectOfType<AudioListener>();
    float master = listener ? std::clamp(listener->volume, 0.0f, 1.0f) : 1.0f;
    bool paused = listener && listener->pause;
    if (listener) {
        const Transform& t = listener->transform();
        Vec3 p = t.Position(), f = t.Forward(), u = t.Up();
        alListener3f(AL_POSITION, p.x, p.y, -p.z);
        float orientation[6] = {f.x, f.y, -f.z, u.x, u.y, -u.z};
        alListenerfv(AL_ORIENTATION, orientation);
    }

    std::unordered_set<const AudioSource*> seen;
    std::unordered_set<uint64_t> seenShots;
    for (AudioSource* s : engine.FindObjectsOfType<AudioSource>()) {
        if (!s->enabled()) continue;
        seen.insert(s);
        Voice& v = voices_[s];
        // A fresh entry has id 0. An entry whose Ref no longer yields s was left by another source
        // at the same address, and gets a new device source.
        if (!v.id || v.source.get() != s) {
            if (v.id) alDeleteSources(1, &v.id);
            v = Voice{};
            v.source = s;
            alGenSources(1, &v.id);
        }
        bool want = s->clipPlaying() && s->clip && !paused && s->pitch > 0;
        if (want) {
            Configure(v.id, *s, 1.0f, master);
            alSourcei(v.id, AL_LOOPING, s->loop ? AL_TRUE : AL_FALSE);
            ApplyFilter(v, *s);
            ALint state = 0;
            alGetSourcei(v.id, AL_SOURCE_STATE, &state);
            // Restarted when the voice was stopped, when the source was played anew (another
            // generation), or when OpenAL stopped by itself while the model still plays. Stopping
            // comes first because a playing source does not accept another buffer; the offset is
            // set after the buffer it refers to.
            if (!v.playing || v.generation != s->playGeneration() || state != AL_PLAYING) {
                alSourceStop(v.id);
                // Without the effects extension the filter is baked into a copy of the clip.
                const float bake = !efx_ && s->highPassFilter ? s->highPassCutoffHz : 0.0f;
                alSourcei(v.id, AL_BUFFER, ALint(Buffer(s->clip, bake)));
                alSourcef(v.id, AL_SEC_OFFSET, s->time());
                alSourcePlay(v.id);
                v.generation = s->playGeneration();
                v.playing = true;
            }
        } else if (v.playing) {
            alSourceStop(v.id);
            v.playing = false;
        }
        // One-shots: a device source each, started once, freed when done.
        for (const AudioSource::OneShot& shot : s->oneShots()) {
            uint64_t key = (uint64_t(reinterpret_cast<uintptr_t>(s)) << 20) ^ shot.id;
            seenShots.insert(key);
            // The key is noted as seen before this test, so a sounding shot is kept. One that
            // arrives during a pause gets no entry and starts at the first unpaused Update that
            // still lists it.
            if (oneShots_.count(key) || paused) continue;
            OneShotVoice o;
            alGenSources(1, &o.id);
            Configure(o.id, *s, shot.volumeScale, master);
            alSourcei(o.id, AL_BUFFER, ALint(Buffer(shot.clip)));
            alSourcePlay(o.id);
            oneShots_[key] = o;
        }
    }
    for (auto it = voices_.begin(); it != voices_.end();) {
        // A disabled source is not in seen either, so its voice is freed here and built anew when
        // it is enabled again. The key may point to a destroyed source; it is only compared, not
        // followed.
        if (!seen.count(it->first) || !it->second.source.get()) {
            alDeleteSources(1, &it->second.id);
            if (it->second.filter && pDeleteFilters) pDeleteFilters(1, &it->second.filter);
            it = voices_.erase(it);
        } else {
            ++it;
        }
    }
    for (auto it = oneShots_.begin(); it != oneShots_.end();) {
        ALint state = 0;
        alGetSourcei(it->second.id, AL_SOURCE_STATE, &state);
        // Kept while the model still lists the shot, so it is never started twice.
        if (state != AL_PLAYING && !seenShots.count(it->first)) {
            alDeleteSources(1, &it->second.id);
            it = oneShots_.erase(it);
        } else {
            ++it;
        }
    }
}

}  // namespace sl
