/*
 * Keeps interleaved float samples, given up front or made on first read, and turns WAV bytes into
 * such clips. The lazy constructor passes an empty vector to the eager one for the rate and
 * channel checks, then stores the announced length and the maker, which samples() runs once.
 * LoadWav leaves rate and channel limits to the constructor and turns its exception into error
 * text, which the registered loader logs. HighPassSamples stands apart and works on plain vectors.
 */
#include "platform/audio/audio_clip.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include "platform/core/log.h"
#include "platform/core/resources.h"

namespace sl {

AudioClip::AudioClip(std::string name, int sampleRate, int channels, std::vector<float> samples)
    : name_(std::move(name)),
      sampleRate_(sampleRate),
      channels_(channels),
      samples_(std::move(samples)) {
    // The messages use name_ because the parameter has already been moved from.
    if (sampleRate < 1000 || sampleRate > 192000)
        throw std::invalid_argument("clip '" + name_ + "': sample rate " +
                                    std::to_string(sampleRate) + " is out of range");
    if (channels != 1 && channels != 2)
        throw std::invalid_argument("clip '" + name_ + "': " + std::to_string(channels) +
                                    " channels (1 or 2 are supported)");
    // The channel check above must come first, as it rules out a zero divisor here.
    if (samples_.size() % size_t(channels) != 0)
        throw std::invalid_argument("clip '" + name_ + "': " + std::to_string(samples_.size()) +
                                    " samples do not divide into " + std::to_string(channels) +
                                    " channels");
    frames_ = int(samples_.size() / size_t(channels));
}

AudioClip::AudioClip(std::string name, int sampleRate, int channels, int samplesPerChannel,
                     Maker make)
    : AudioClip(std::move(name), sampleRate, channels, std::vector<float>()) {
    // An empty std::function tests false, so a missing maker is caught here and not at first
    // playback.
    if (samplesPerChannel < 0 || !make)
        throw std::invalid_argument("clip '" + name_ + "': needs a sample count and a maker");
    frames_ = samplesPerChannel;
    make_ = std::move(make);
    // The member starts out true, which suits the eager constructor, so a lazy clip has to clear
    // it.
    made_ = false;
}

const std::vector<float>& AudioClip::samples() const {
    // Concurrent first readers wait here until one of them has finished. If the maker throws, the
    // flag stays unset and the next call tries again.
    std::call_once(once_, [this] {
        if (!make_) return;
        std::vector<float> s = make_();
        // A maker that disagrees with the length it announced is a bug in the game: the model
        // has been playing the announced length all along, so that length is what is kept.
        s.resize(size_t(frames_) * size_t(channels_), 0.0f);
        samples_ = std::move(s);
        // Dropping the maker also frees whatever it captured.
        make_ = nullptr;
        // Set after samples_ is filled, so a thread that reads true here also sees the finished
        // samples.
        made_ = true;
    });
    return samples_;
}

namespace {
// Assembles little-endian bytes one by one, so neither host byte order nor alignment matters: 44
// AC 00 00 gives 44100.
uint32_t U32(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
uint16_t U16(const uint8_t* p) {
    return uint16_t(p[0] | p[1] << 8);
}
}  // namespace

std::shared_ptr<AudioClip> LoadWav(const std::filesystem::path& file, std::string& error) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        error = "cannot open " + file.string();
        return nullptr;
    }
    std::vector<uint8_t> d((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    auto fail = [&](const std::string& what) {
        error = file.string() + ": " + what;
        return nullptr;
    };
    if (d.size() < 12 || std::memcmp(d.data(), "RIFF", 4) || std::memcmp(d.data() + 8, "WAVE", 4))
        return fail("not a WAV file");
    int format = 0, channels = 0, rate = 0, bits = 0;
    const uint8_t* data = nullptr;
    size_t dataSize = 0;
    // Walk the chunks; every size is checked against what is left of the file.
    for (size_t pos = 12; pos + 8 <= d.size();) {
        uint32_t size = U32(&d[pos + 4]);
        // The loop condition guarantees pos + 8 fits, so this subtraction cannot wrap below zero.
        if (size > d.size() - pos - 8) return fail("chunk runs past the end of the file");
        const uint8_t* body = &d[pos + 8];
        if (!std::memcmp(&d[pos], "fmt ", 4)) {
            if (size < 16) return fail("format chunk too short");
            format = U16(body);
            channels = U16(body + 2);
            rate = int(U32(body + 4));
            bits = U16(body + 14);
            // The extensible form keeps the real sample format in the first two bytes of its
            // sub-format id.
            if (format == 0xFFFE) {
                if (size < 40) return fail("extensible format chunk too short");
                format = U16(body + 24);
            }
        } else if (!std::memcmp(&d[pos], "data", 4)) {
            data = body;
            dataSize = size;
        }
        // Chunk bodies are padded to an even length: a 5-byte body moves pos by 8 + 5 + 1 = 14.
        pos += 8 + size + (size & 1);
    }
    if (!format) return fail("no format chunk");
    if (!data) return fail("no data chunk");
    bool isFloat = format == 3 && bits == 32;
    if (format != 1 && !isFloat) return fail("only PCM or 32-bit float samples are supported");
    if (bits != 8 && bits != 16 && bits != 32)
        return fail(std::to_string(bits) + "-bit samples are not supported");
    size_t bytes = size_t(bits / 8);
    // The division drops a partial sample at the end of the data.
    std::vector<float> samples(dataSize / bytes);
    for (size_t i = 0; i < samples.size(); ++i) {
        const uint8_t* p = data + i * bytes;
        if (isFloat) {
            float f;
            std::memcpy(&f, p, 4);
            // NaN would pass through clamp unchanged, so non-finite values become silence first.
            samples[i] = std::isfinite(f) ? std::clamp(f, -1.0f, 1.0f) : 0.0f;
        } else if (bits == 8) {
            // 8-bit samples are unsigned with silence at 128: 0 gives -1 and 255 gives about
            // 0.992.
            samples[i] = (float(p[0]) - 128.0f) / 128.0f;
        } else if (bits == 16) {
            // The cast to int16_t restores the sign: 0x8000 becomes -32768 and then -1.
            samples[i] = float(int16_t(U16(p))) / 32768.0f;
        } else {
            samples[i] = float(double(int32_t(U32(p))) / 2147483648.0);
        }
    }
    // Cuts an incomplete last frame, which the constructor would reject: 7 stereo values become 6.
    // Zero channels skip the modulo and are refused by the constructor.
    if (channels > 0) samples.resize(samples.size() - samples.size() % size_t(channels));
    try {
        return std::make_shared<AudioClip>(file.stem().string(), rate, channels,
                                           std::move(samples));
    } catch (const std::invalid_argument& e) {
        return fail(e.what());
    }
}

void RegisterAudioLoaders(Resources& resources) {
    resources.RegisterLoader<AudioClip>({".wav"}, [](const std::filesystem::path& file) {
        std::string error;
        auto clip = LoadWav(file, error);
        if (!clip) Log::Error(error);
        return clip;
    });
}

std::vector<float> HighPassSamples(const std::vector<float>& samples, int channels, int sampleRate,
                                   float cutoffHz) {
    // Written as a negation so that a NaN cutoff also returns the input unchanged.
    if (!(cutoffHz > 0) || sampleRate <= 0 || channels <= 0) return samples;
    const float rc = 1.0f / (2.0f * 3.14159265f * cutoffHz);
    const float dt = 1.0f / float(sampleRate);
    // The share of the previous output that survives each step: 5000 Hz at 22050 samples per
    // second gives about 0.41.
    const float alpha = rc / (rc + dt);
    std::vector<float> out(samples.size());
    for (int c = 0; c < channels; ++c) {
        // Each channel keeps its own history and steps over the others, so left and right never
        // mix.
        float prevIn = 0, prevOut = 0;
        for (size_t i = size_t(c); i < samples.size(); i += size_t(channels)) {
            // prevIn must still hold the preceding input here. A constant input adds no
            // difference, so the output decays towards zero by alpha per sample.
            prevOut = alpha * (prevOut + samples[i] - prevIn);
            prevIn = samples[i];
            out[i] = prevOut;
        }
    }
    return out;
}

}  // namespace sl
