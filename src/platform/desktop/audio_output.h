#pragma once
// Plays the audio model through OpenAL: one device source per playing AudioSource (3D when its
// spatial blend says so), one per sounding one-shot, clip buffers uploaded once and shared.
// Without a sound device the game still runs; the model goes on as headless.
#include <AL/al.h>
#include <AL/alc.h>

#include <filesystem>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/core/object.h"

namespace sl {

class Engine;
class AudioClip;
class AudioSource;

class AudioOutput {
  public:
    AudioOutput();
    ~AudioOutput();
    AudioOutput(const AudioOutput&) = delete;
    AudioOutput& operator=(const AudioOutput&) = delete;

    // False with the reason when no device opens.
    bool Open(std::string& error);
    // Instead of a device: the mix goes into `wav` (16-bit stereo, 44.1 kHz), mixed only when
    // RenderUntil asks, so the file's clock is the game's and not the wall clock's (a slow
    // frame delays nothing in it). False with the reason when the sound library cannot mix on
    // demand or the file cannot be written.
    bool OpenCapture(const std::filesystem::path& wav, std::string& error);
    // Capture only: mixes the sound up to `seconds` after the capture opened (the game's
    // unscaled time) into the file. Called before Update, so what a frame starts is heard from
    // that frame's time on.
    void RenderUntil(double seconds);
    bool IsOpen() const { return context_ != nullptr; }
    // Brings the device in line with the model (once a frame, after the engine's frame).
    void Update(Engine& engine);

  private:
    struct Voice {
        Ref<AudioSource> source;
        ALuint id = 0;
        uint64_t generation = 0;
        bool playing = false;
        ALuint filter = 0;
    };
    struct OneShotVoice {
        ALuint id = 0;
    };
    // The clip's buffer; with a cutoff above 0, a high-passed copy (kept apart), for a device
    // without the effects extension.
    ALuint Buffer(const std::shared_ptr<AudioClip>& clip, float highPassHz = 0);
    void Configure(ALuint id, const AudioSource& s, float gainScale, float masterVolume);
    void ApplyFilter(Voice& v, const AudioSource& s);
    // The context on the opened device, and the effects extension's functions.
    bool StartContext(const int* attributes, std::string& error);
    struct Capture;
    std::unique_ptr<Capture> capture_;

    ALCdevice* device_ = nullptr;
    ALCcontext* context_ = nullptr;
    bool efx_ = false;
    struct ClipBuffer {
        std::weak_ptr<AudioClip> clip;
        ALuint id = 0;
    };
    std::unordered_map<const AudioClip*, ClipBuffer> buffers_;
    std::unordered_map<const AudioClip*, ClipBuffer> highPassBuffers_;
    std::unordered_map<const AudioSource*, Voice> voices_;
    std::unordered_map<uint64_t, OneShotVoice> oneShots_;  // by (source, one-shot id) key
};

}  // namespace sl
