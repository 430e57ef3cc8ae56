#pragma once
// A sound: mono or stereo float samples at a sample rate. Made by the clip synthesiser or read
// from a file.
#include <atomic>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace sl {

class AudioClip {
  public:
    // `samples` interleaved when stereo; values in −1..1. Throws std::invalid_argument for a
    // sample rate or channel count out of range, or a sample count that does not divide into
    // the channels.
    AudioClip(std::string name, int sampleRate, int channels, std::vector<float> samples);
    // A clip whose samples are made by `make` the first time they are read (when the sound
    // output first plays it), so that sounds nobody hears cost nothing. Its length is known
    // at once. `make` must return samplesPerChannel × channels values; the same checks apply.
    using Maker = std::function<std::vector<float>()>;
    AudioClip(std::string name, int sampleRate, int channels, int samplesPerChannel, Maker make);

    const std::string& name() const { return name_; }
    int frequency() const { return sampleRate_; }  // samples per second
    int channels() const { return channels_; }
    int samplesPerChannel() const { return frames_; }
    float length() const { return float(frames_) / float(sampleRate_); }  // seconds
    // Made on first use for a clip built from a maker (safe from any thread).
    const std::vector<float>& samples() const;
    // Whether the samples exist yet (always for a clip built from samples).
    bool samplesMade() const { return made_; }

  private:
    std::string name_;
    int sampleRate_;
    int channels_;
    int frames_ = 0;
    mutable std::vector<float> samples_;
    mutable Maker make_;
    mutable std::once_flag once_;
    mutable std::atomic<bool> made_{true};
};

// Reads a PCM WAV file (8, 16 or 32-bit integer or 32-bit float; mono or stereo). Null with a
// message naming the file and what was wrong otherwise.
std::shared_ptr<AudioClip> LoadWav(const std::filesystem::path& file, std::string& error);

class Resources;
// Lets `resources.load<AudioClip>("Sounds/Horn")` read WAV files under the data folder.
void RegisterAudioLoaders(Resources& resources);

// `samples` (interleaved, `channels` of them) through a first-order high-pass at `cutoffHz`:
// what a sound device without the effects extension plays for a source that asks for the
// filter. A cutoff that is not positive leaves the samples as they are.
std::vector<float> HighPassSamples(const std::vector<float>& samples, int channels, int sampleRate,
                                   float cutoffHz);

}  // namespace sl
