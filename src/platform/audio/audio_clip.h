#pragma once
// A sound: mono or stereo float samples at a sample rate. Made by the clip synthesiser or read
// from a file.
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace sl {

class AudioClip {
  public:
    // `samples` interleaved when stereo; values in −1..1. Throws std::invalid_argument for a
    // sample rate or channel count out of range, or a sample count that does not divide into
    // the channels.
    AudioClip(std::string name, int sampleRate, int channels, std::vector<float> samples);

    const std::string& name() const { return name_; }
    int frequency() const { return sampleRate_; }  // samples per second
    int channels() const { return channels_; }
    int samplesPerChannel() const { return int(samples_.size()) / channels_; }
    float length() const { return float(samplesPerChannel()) / float(sampleRate_); }  // seconds
    const std::vector<float>& samples() const { return samples_; }

  private:
    std::string name_;
    int sampleRate_;
    int channels_;
    std::vector<float> samples_;
};

// Reads a PCM WAV file (8, 16 or 32-bit integer or 32-bit float; mono or stereo). Null with a
// message naming the file and what was wrong otherwise.
std::shared_ptr<AudioClip> LoadWav(const std::filesystem::path& file, std::string& error);

class Resources;
// Lets `resources.load<AudioClip>("Sounds/Horn")` read WAV files under the data folder.
void RegisterAudioLoaders(Resources& resources);

}  // namespace sl
