// The headless audio model: playback time, loops, one-shots, and the synthesised clips.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "platform/audio/audio_source.h"
#include "platform/audio/clip_synth.h"
#include "platform/audio/cue.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"

namespace sl {
namespace {

std::shared_ptr<AudioClip> Silence(float seconds) {
    return std::make_shared<AudioClip>("silence", 1000, 1,
                                       std::vector<float>(size_t(seconds * 1000), 0.0f));
}

TEST(AudioSource, PlaybackTimeFollowsRealTimeAndPitch) {
    Engine engine;
    auto& src = engine.CreateObject("Engine Sound").AddComponent<AudioSource>();
    src.clip = Silence(2.0f);
    src.Play();
    for (int i = 0; i < 10; ++i) engine.Frame(0.05f);
    EXPECT_NEAR(src.time(), 0.5f, 1e-4f);

    // Sound runs on real time: a paused game (time scale 0) does not hold it.
    engine.time().timeScale = 0;
    src.pitch = 2;
    for (int i = 0; i < 5; ++i) engine.Frame(0.05f);
    EXPECT_NEAR(src.time(), 1.0f, 1e-4f);

    src.Pause();
    engine.Frame(0.5f);
    EXPECT_NEAR(src.time(), 1.0f, 1e-4f);
    EXPECT_FALSE(src.isPlaying());
    src.UnPause();
    // Runs past the end of a clip that does not loop: it stops and rewinds.
    for (int i = 0; i < 11; ++i) engine.Frame(0.05f);
    EXPECT_FALSE(src.isPlaying());
    EXPECT_EQ(src.time(), 0.0f);
}

TEST(AudioSource, LoopWrapsAndStopRewinds) {
    Engine engine;
    auto& src = engine.CreateObject("Wind").AddComponent<AudioSource>();
    src.clip = Silence(1.0f);
    src.loop = true;
    src.Play();
    for (int i = 0; i < 25; ++i) engine.Frame(0.1f);
    EXPECT_TRUE(src.isPlaying());
    EXPECT_NEAR(src.time(), 0.5f, 1e-3f);
    src.Stop();
    EXPECT_FALSE(src.isPlaying());
    EXPECT_EQ(src.time(), 0.0f);

    src.SetTime(5);  // clamped into the clip
    EXPECT_EQ(src.time(), 1.0f);
}

TEST(AudioSource, OneShotSoundsForItsLengthOverTheMainClip) {
    Engine engine;
    auto& src = engine.CreateObject("Crash").AddComponent<AudioSource>();
    EXPECT_FALSE(src.isPlaying());
    src.PlayOneShot(Silence(0.3f), 0.5f);
    src.PlayOneShot(nullptr);  // ignored
    ASSERT_EQ(src.oneShots().size(), 1u);
    EXPECT_EQ(src.oneShots()[0].volumeScale, 0.5f);
    EXPECT_TRUE(src.isPlaying());
    engine.Frame(0.25f);
    EXPECT_TRUE(src.isPlaying());
    engine.Frame(0.1f);
    EXPECT_FALSE(src.isPlaying());
    EXPECT_TRUE(src.oneShots().empty());

    // A click shorter than a slow frame is still there when the frame ends, so the sound
    // output, which looks once a frame, gets to start it; it is gone the frame after.
    src.PlayOneShot(Silence(0.04f));
    engine.Frame(0.1f);
    EXPECT_EQ(src.oneShots().size(), 1u);
    engine.Frame(0.1f);
    EXPECT_TRUE(src.oneShots().empty());
}

TEST(AudioSource, DisablingOrDeactivatingStopsAndPlayOnAwakeStarts) {
    Engine engine;
    GameObject& o = engine.CreateObject("Music");
    {
        Engine::BuildScope scope(engine);
        auto& src = o.AddComponent<AudioSource>();
        src.clip = Silence(1.0f);
        src.loop = true;
        src.playOnAwake = true;
    }
    auto* src = o.GetComponent<AudioSource>();
    EXPECT_TRUE(src->isPlaying());
    src->SetEnabled(false);
    EXPECT_FALSE(src->isPlaying());
    src->SetEnabled(true);  // enabling again plays on awake
    EXPECT_TRUE(src->isPlaying());
    o.SetActive(false);
    EXPECT_FALSE(src->isPlaying());

    auto& noClip = engine.CreateObject("Empty").AddComponent<AudioSource>();
    noClip.Play();
    EXPECT_FALSE(noClip.isPlaying());
}

TEST(ClipSynth, EveryClipIsAudibleInRangeAndTheSameEachTime) {
    struct Case {
        const char* name;
        std::function<std::shared_ptr<AudioClip>()> make;
        float length;
        bool loops;
    };
    const Case cases[] = {
        {"EngineOnLoad", ClipSynth::EngineOnLoad, 1, true},
        {"EngineOffLoad", ClipSynth::EngineOffLoad, 1, true},
        {"EngineIdle", ClipSynth::EngineIdle, 1, true},
        {"Wind", ClipSynth::Wind, 2, true},
        {"BrakeSqueal", ClipSynth::BrakeSqueal, 1, true},
        {"Skid", ClipSynth::Skid, 1, true},
        {"Crash", ClipSynth::Crash, 0.9f, false},
        {"Click", ClipSynth::Click, 0.04f, false},
        {"Nitrous", ClipSynth::Nitrous, 1, true},
        {"MusicLoop", ClipSynth::MusicLoop, 8, true},
        {"StartBeep", ClipSynth::StartBeep, 0.35f, false},
        {"StartGo", ClipSynth::StartGo, 0.9f, false},
        {"Pickup", ClipSynth::Pickup, 0.3f, false},
        {"Payout", ClipSynth::Payout, 0.7f, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto clip = c.make();
        EXPECT_EQ(clip->name(), c.name);
        EXPECT_NEAR(clip->length(), c.length, 1e-3f);
        const auto& s = clip->samples();
        float peak = 0, energy = 0;
        for (float v : s) {
            ASSERT_TRUE(std::isfinite(v));
            peak = std::max(peak, std::abs(v));
            energy += v * v;
        }
        EXPECT_LE(peak, 1.0f);
        EXPECT_GT(std::sqrt(energy / float(s.size())), 0.02f);  // not silent
        EXPECT_EQ(c.make()->samples(), s);                      // deterministic
        if (c.loops) {
            // The wrap from the last sample to the first is no bigger a step than the
            // sound's own steps: no click at the loop point.
            int ch = clip->channels();
            float maxStep = 0;
            for (size_t i = size_t(ch); i < s.size(); ++i)
                maxStep = std::max(maxStep, std::abs(s[i] - s[i - size_t(ch)]));
            EXPECT_LE(std::abs(s[0] - s[s.size() - size_t(ch)]), maxStep + 1e-4f);
        } else {
            EXPECT_LT(std::abs(s.back()), 0.05f);  // ends at silence
        }
    }
    Engine engine;
    ClipSynth::RegisterAll(engine.resources());
    EXPECT_NE(engine.resources().load<AudioClip>("Sounds/EngineIdle"), nullptr);
    EXPECT_NE(engine.resources().load<AudioClip>("sounds/musicloop"), nullptr);
}

TEST(ClipSynth, ClipsAreMadeWhenFirstHeardAndPlayingHeadlessNeedsNone) {
    Engine engine;
    ClipSynth::RegisterAll(engine.resources());
    const char* names[] = {"EngineOnLoad", "EngineOffLoad", "EngineIdle", "Wind",    "BrakeSqueal",
                           "Skid",         "Crash",         "Click",      "Nitrous", "MusicLoop",
                           "StartBeep",    "StartGo",       "Pickup",     "Payout"};
    std::vector<std::shared_ptr<AudioClip>> clips;
    for (const char* n : names) {
        auto c = engine.resources().load<AudioClip>(std::string("Sounds/") + n);
        ASSERT_NE(c, nullptr) << n;
        clips.push_back(c);
    }
    // Every clip plays (loops, one-shots) through the headless model: lengths are known, no
    // sample is made.
    auto& obj = engine.CreateObject("Car");
    for (auto& c : clips) {
        auto& src = obj.AddComponent<AudioSource>();
        src.clip = c;
        src.loop = true;
        src.Play();
        src.PlayOneShot(c);
    }
    for (int i = 0; i < 120; ++i) engine.Frame(1.0f / 60);
    for (auto& c : clips) {
        SCOPED_TRACE(c->name());
        EXPECT_FALSE(c->samplesMade());
        EXPECT_GT(c->length(), 0);
    }
    // The sound output asks for the samples when it first plays a clip: made once, then kept.
    const std::vector<float>* first = &clips.back()->samples();
    EXPECT_TRUE(clips.back()->samplesMade());
    EXPECT_EQ(first->size(),
              size_t(clips.back()->samplesPerChannel()) * size_t(clips.back()->channels()));
    EXPECT_EQ(&clips.back()->samples(), first);
}

TEST(AudioListener, SourcesFindTheListenerAtOnceAndLoseItWhenItGoes) {
    Engine engine;
    auto& src = engine.CreateObject("Engine Sound").AddComponent<AudioSource>();
    src.clip = Silence(10.0f);
    src.Play();
    engine.Frame(0.1f);
    EXPECT_EQ(AudioListener::Active(engine), nullptr);
    // A listener that arrives later (the camera of the next scene) holds the sources at once.
    GameObject& cam = engine.CreateObject("Camera");
    AudioListener& first = cam.AddComponent<AudioListener>();
    AudioListener& second = engine.CreateObject("Other").AddComponent<AudioListener>();
    EXPECT_EQ(AudioListener::Active(engine), &first);  // the earliest made
    first.pause = true;
    float t = src.time();
    engine.Frame(0.1f);
    EXPECT_EQ(src.time(), t);
    // Deactivated or destroyed, a listener is no longer the one.
    cam.SetActive(false);
    EXPECT_EQ(AudioListener::Active(engine), &second);
    engine.Frame(0.1f);
    EXPECT_GT(src.time(), t);
    cam.SetActive(true);
    EXPECT_EQ(AudioListener::Active(engine), &first);
    engine.Destroy(cam);
    EXPECT_EQ(AudioListener::Active(engine), &second);
    engine.Frame(0.1f);
    EXPECT_EQ(AudioListener::Active(engine), &second);
}

TEST(AudioCue, PlaysOnceAtTheListenerTheSameEverywhere) {
    Engine engine;
    ClipSynth::RegisterAll(engine.resources());
    EXPECT_FALSE(PlayCue(engine, "Sounds/Pickup"));  // no listener yet: nowhere to play
    GameObject& cam = engine.CreateObject("Camera");
    cam.AddComponent<AudioListener>();
    EXPECT_FALSE(PlayCue(engine, "Sounds/NoSuchCue"));
    EXPECT_TRUE(PlayCue(engine, "Sounds/Pickup", 0.5f));
    EXPECT_TRUE(PlayCue(engine, "Sounds/Payout", 3));
    ASSERT_EQ(cam.transform().Children().size(), 1u);  // one source for every cue
    const AudioSource* s = cam.transform().Children()[0]->gameObject().GetComponent<AudioSource>();
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->spatialBlend, 0);
    ASSERT_EQ(s->oneShots().size(), 2u);
    EXPECT_EQ(s->oneShots()[0].clip->name(), "Pickup");
    EXPECT_EQ(s->oneShots()[0].volumeScale, 0.5f);
    EXPECT_EQ(s->oneShots()[1].volumeScale, 1);  // held to full volume
}

TEST(AudioClip, RefusesBadFormats) {
    EXPECT_THROW(AudioClip("x", 10, 1, {}), std::invalid_argument);
    EXPECT_THROW(AudioClip("x", 22050, 3, {}), std::invalid_argument);
    EXPECT_THROW(AudioClip("x", 22050, 2, {0, 0, 0}), std::invalid_argument);
}

}  // namespace
}  // namespace sl

namespace sl {
namespace {

// `extensible`: the longer format chunk that names the sample format in a sub-format id, as
// sound libraries write their output files.
void WriteWav(const std::filesystem::path& file, const std::vector<int16_t>& samples, int channels,
              int rate, size_t truncateTo = 0, bool extensible = false) {
    auto u32 = [](std::string& s, uint32_t v) {
        for (int i = 0; i < 4; ++i) s += char((v >> (8 * i)) & 0xff);
    };
    auto u16 = [](std::string& s, uint16_t v) {
        s += char(v & 0xff);
        s += char(v >> 8);
    };
    std::string body = "WAVEfmt ";
    u32(body, extensible ? 40 : 16);
    u16(body, extensible ? 0xFFFE : 1);
    u16(body, uint16_t(channels));
    u32(body, uint32_t(rate));
    u32(body, uint32_t(rate * channels * 2));
    u16(body, uint16_t(channels * 2));
    u16(body, 16);
    if (extensible) {
        u16(body, 22);  // extension size
        u16(body, 16);  // valid bits
        u32(body, 3);   // channel mask: front left and right
        u16(body, 1);   // sub-format: PCM, then the rest of its id
        body += std::string("\x00\x00\x00\x00\x10\x00\x80\x00\x00\xAA\x00\x38\x9B\x71", 14);
    }
    body += "data";
    u32(body, uint32_t(samples.size() * 2));
    for (int16_t v : samples) u16(body, uint16_t(v));
    std::string file_ = "RIFF";
    u32(file_, uint32_t(body.size()));
    file_ += body;
    if (truncateTo) file_.resize(truncateTo);
    std::ofstream(file, std::ios::binary) << file_;
}

TEST(AudioClip, WavFilesLoadThroughResources) {
    auto dir = std::filesystem::temp_directory_path() / "sl_wav_test";
    std::filesystem::create_directories(dir / "Sounds");
    std::vector<int16_t> s(2 * 8000, 0);
    s[0] = 16384;   // left, +0.5
    s[1] = -32768;  // right, −1
    WriteWav(dir / "Sounds" / "Horn.wav", s, 2, 8000);
    Engine engine;
    engine.resources().SetDataDir(dir);
    RegisterAudioLoaders(engine.resources());
    auto clip = engine.resources().load<AudioClip>("sounds/horn");
    ASSERT_NE(clip, nullptr);
    EXPECT_EQ(clip->channels(), 2);
    EXPECT_EQ(clip->frequency(), 8000);
    EXPECT_NEAR(clip->length(), 1.0f, 1e-6f);
    EXPECT_FLOAT_EQ(clip->samples()[0], 0.5f);
    EXPECT_FLOAT_EQ(clip->samples()[1], -1.0f);
    WriteWav(dir / "Sounds" / "Mix.wav", s, 2, 8000, 0, true);
    std::string mixError;
    auto mix = LoadWav(dir / "Sounds" / "Mix.wav", mixError);
    ASSERT_NE(mix, nullptr) << mixError;
    EXPECT_EQ(mix->samplesPerChannel(), 8000);
    EXPECT_FLOAT_EQ(mix->samples()[0], 0.5f);

    // A file cut short says so and names itself.
    WriteWav(dir / "Sounds" / "Cut.wav", s, 2, 8000, 60);
    std::string error;
    EXPECT_EQ(LoadWav(dir / "Sounds" / "Cut.wav", error), nullptr);
    EXPECT_NE(error.find("Cut.wav"), std::string::npos);
    EXPECT_NE(error.find("past the end"), std::string::npos);
    std::ofstream(dir / "Sounds" / "Text.wav") << "hello";
    EXPECT_EQ(LoadWav(dir / "Sounds" / "Text.wav", error), nullptr);
    EXPECT_NE(error.find("not a WAV file"), std::string::npos);
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace sl

namespace sl {
namespace {

// The fallback for a device without the effects extension: the low end goes, the high end stays.
TEST(HighPassFallback, KeepsHighTonesAndDropsLowOnesPerChannel) {
    const int rate = 44100;
    auto tone = [&](float hz, int channels) {
        std::vector<float> s(size_t(rate * channels));
        for (size_t i = 0; i < s.size(); ++i)
            s[i] = std::sin(2 * 3.14159265f * hz * float(i / size_t(channels)) / float(rate));
        return s;
    };
    auto rms = [](const std::vector<float>& s) {
        double sum = 0;
        for (size_t i = s.size() / 2; i < s.size(); ++i) sum += double(s[i]) * s[i];
        return std::sqrt(sum / double(s.size() / 2));
    };
    const double low = rms(HighPassSamples(tone(50, 1), 1, rate, 5000));
    const double high = rms(HighPassSamples(tone(9000, 1), 1, rate, 5000));
    EXPECT_LT(low, 0.02);  // a 50 Hz hum all but gone
    EXPECT_GT(high, 0.4);  // a 9 kHz whistle mostly kept (a full sine is 0.707)
    // A steady offset decays to nothing; stereo channels are filtered apart.
    std::vector<float> dc(size_t(rate * 2), 0.5f);
    const auto out = HighPassSamples(dc, 2, rate, 5000);
    EXPECT_NEAR(out.back(), 0, 1e-4f);
    EXPECT_NEAR(out[0], out[1], 1e-6f);
    EXPECT_EQ(HighPassSamples(dc, 2, rate, 0), dc);  // no cutoff: unchanged
}

}  // namespace
}  // namespace sl
