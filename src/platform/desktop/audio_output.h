#pragma once
// Plays the audio model through OpenAL: one device source per playing AudioSource (3D when its
// spatial blend says so), one per sounding one-shot, clip buffers uploaded once and shared.
// Without a sound device the game still runs; the model goes on as headless.
#include <AL/al.h>
#include <AL/alc.h>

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
    AudioOutput() = default;
    ~AudioOutput();
    AudioOutput(const AudioOutput&) = delete;
    AudioOutput& operator=(const AudioOutput&) = delete;

    // False with the reason when no device opens.
    bool Open(std::string& error);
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
