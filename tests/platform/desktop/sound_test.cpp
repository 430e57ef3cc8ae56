// The desktop shell's sound under a virtual X server: the real binary plays a scene with its
// sound mixed into a WAV file instead of the device (--sound-file), and the samples say whether
// the player would have heard what the scene should play. The file is mixed on the game's clock
// and the frames step 1/60 s each, so a moment of the game is the same moment of the file
// however busy the machine is, and a run gives the same file every time.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/audio/audio_clip.h"
#include "support/virtual_screen.h"

namespace sl {
namespace {

namespace fs = std::filesystem;

// The mix as one channel, `rate` samples per second.
struct Mix {
    std::vector<float> mono;
    int rate = 0;
    double seconds() const { return rate ? double(mono.size()) / rate : 0; }
    size_t At(double s) const { return std::min(mono.size(), size_t(std::max(0.0, s) * rate)); }
};

struct Recording {
    Mix mix;
    int exitCode = -1;
    fs::path dir;
    std::string error;  // why there is no mix
};

// Runs the scenario (its first line names the scene and asks for the window) with the sound
// mixed into a WAV file, and reads that file back.
Recording Record(const std::string& name, const std::vector<std::string>& scenario) {
    Recording r;
    r.dir = fs::path(SL_BINARY_DIR) / "sound-runs" / name;
    fs::remove_all(r.dir);
    fs::create_directories(r.dir);
    const fs::path wav = r.dir / "mix.wav", script = r.dir / "scenario.jsonl";
    {
        std::ofstream s(script);
        for (const std::string& line : scenario) s << line << "\n";
    }
    r.exitCode = RunOnVirtualScreen(
        "--scenario '" + script.string() + "' --size 640x360 --frame-dt 0.0166667 --sound-file '" +
            wav.string() + "' --save-dir '" + (r.dir / "save").string() + "'",
        r.dir / "log.txt");
    auto clip = fs::exists(wav) ? LoadWav(wav, r.error) : nullptr;
    if (!fs::exists(wav)) r.error = "no WAV written";
    if (!clip) return r;
    const int ch = clip->channels();
    const auto& s = clip->samples();
    r.mix.rate = clip->frequency();
    r.mix.mono.resize(s.size() / size_t(ch));
    for (size_t i = 0; i < r.mix.mono.size(); ++i) {
        float sum = 0;
        for (int c = 0; c < ch; ++c) sum += s[i * size_t(ch) + size_t(c)];
        r.mix.mono[i] = sum / float(ch);
    }
    return r;
}

double Rms(const Mix& m, double from, double to) {
    const std::vector<float>& x = m.mono;
    const size_t a = m.At(from), b = m.At(to);
    if (b <= a) return 0;
    double sum = 0;
    for (size_t i = a; i < b; ++i) sum += double(x[i]) * x[i];
    return std::sqrt(sum / double(b - a));
}

void Fft(std::vector<std::complex<double>>& x) {
    const size_t n = x.size();
    for (size_t i = 1, j = 0; i < n; ++i) {
        size_t bit = n >> 1;
        for (; j & bit; bit >>= 1) j ^= bit;
        j ^= bit;
        if (i < j) std::swap(x[i], x[j]);
    }
    for (size_t len = 2; len <= n; len <<= 1) {
        const std::complex<double> w = std::polar(1.0, -2 * M_PI / double(len));
        for (size_t i = 0; i < n; i += len) {
            std::complex<double> wk = 1;
            for (size_t k = 0; k < len / 2; ++k, wk *= w) {
                const auto u = x[i + k], v = x[i + k + len / 2] * wk;
                x[i + k] = u + v;
                x[i + k + len / 2] = u - v;
            }
        }
    }
}

// The strongest frequency between loHz and hiHz over [from, to): the power spectra of
// Hann-windowed blocks of 4096 samples (the mix averaged down by 4) summed, then the peak bin.
double DominantHz(const Mix& m, double from, double to, double loHz, double hiHz) {
    constexpr size_t kDecimate = 4, kBlock = 4096;
    const double rate = double(m.rate) / kDecimate;
    std::vector<float> low;
    for (size_t i = m.At(from); i + kDecimate <= m.At(to); i += kDecimate) {
        float sum = 0;
        for (size_t k = 0; k < kDecimate; ++k) sum += m.mono[i + k];
        low.push_back(sum / kDecimate);
    }
    std::vector<double> power(kBlock / 2, 0.0);
    for (size_t start = 0; start + kBlock <= low.size(); start += kBlock / 2) {
        std::vector<std::complex<double>> x(kBlock);
        for (size_t i = 0; i < kBlock; ++i)
            x[i] = low[start + i] * (0.5 - 0.5 * std::cos(2 * M_PI * double(i) / kBlock));
        Fft(x);
        for (size_t k = 0; k < kBlock / 2; ++k) power[k] += std::norm(x[k]);
    }
    size_t best = 0;
    for (size_t k = 1; k < kBlock / 2; ++k) {
        const double hz = double(k) * rate / kBlock;
        if (hz >= loHz && hz <= hiHz && power[k] > power[best]) best = k;
    }
    return double(best) * rate / kBlock;
}

// The amplitude of one frequency in each block of the mix (a single-bin transform).
std::vector<double> ToneTrack(const Mix& m, double hz, double blockSeconds) {
    const size_t block = size_t(m.rate * blockSeconds);
    std::vector<double> out;
    for (size_t start = 0; start + block <= m.mono.size(); start += block) {
        std::complex<double> acc = 0;
        for (size_t i = 0; i < block; ++i)
            acc += double(m.mono[start + i]) *
                   std::polar(1.0, -2 * M_PI * hz * double(i) / double(m.rate));
        out.push_back(2 * std::abs(acc) / double(block));
    }
    return out;
}

// Where a tone starts (seconds): blocks standing well above the tone's typical level and above
// `floor` (loud enough to be a cue, not an engine harmonic passing through), runs of them closer
// than 0.5 s counted as one.
std::vector<double> ToneOnsets(const Mix& m, double hz, double floor = 0.08,
                               double blockSeconds = 0.1) {
    std::vector<double> track = ToneTrack(m, hz, blockSeconds), sorted = track;
    if (track.empty()) return {};
    std::nth_element(sorted.begin(), sorted.begin() + long(sorted.size() / 2), sorted.end());
    const double typical = sorted[sorted.size() / 2];
    std::vector<double> onsets;
    double last = -10;
    for (size_t i = 0; i < track.size(); ++i) {
        if (track[i] < std::max(floor, 5 * typical)) continue;
        const double t = double(i) * blockSeconds;
        if (t - last > 0.5) onsets.push_back(t);
        last = t;
    }
    return onsets;
}

// Without a desktop build or a virtual X server there is nothing to record. On a developer's
// machine that skips; in CI (which installs both) it fails, so the sound test never quietly
// stops running there.
#define SKIP_WITHOUT_DESKTOP()                                                            \
    do {                                                                                  \
        const char* why = !kHaveDesktop ? "this build has no desktop shell"               \
                          : !HaveXvfb() ? "xvfb-run is not installed"                     \
                                        : nullptr;                                        \
        if (why && InCi()) FAIL() << why << " (CI installs it: scripts/install-deps.sh)"; \
        if (why) GTEST_SKIP() << why;                                                     \
    } while (0)

bool InCi() {
    const char* ci = std::getenv("CI");
    return ci && *ci && std::string(ci) != "0" && std::string(ci) != "false";
}

#ifdef SL_HAVE_DESKTOP
constexpr bool kHaveDesktop = true;
#else
constexpr bool kHaveDesktop = false;
#endif

#define ASSERT_RECORDED(r)                                         \
    ASSERT_EQ((r).exitCode, 0) << "see " << ((r).dir / "log.txt"); \
    ASSERT_GT((r).mix.seconds(), 0) << (r).error << "; see " << ((r).dir / "log.txt")

// The lap race from the grid: four engines idle and rev, three lamps beep, the fourth tone is
// higher at green, the cars drive off and the camera button clicks. Nothing of it may be
// silence.
TEST(DesktopSound, RaceStartIsHeardBeforeAndAfterGreen) {
    SKIP_WITHOUT_DESKTOP();
    // Lamps at 5, 7 and 9 s of game time, green at 11 s; the player revs from 9 s.
    Recording r =
        Record("race", {
                           R"({"op":"args","argv":["--scene","race","--window"]})",
                           R"({"op":"wait","seconds":9})",
                           R"({"op":"control","name":"gas","value":1})",
                           R"({"op":"wait","seconds":4})",
                           R"({"op":"click","path":"Race HUD/Camera Buttons"})",
                           R"({"op":"wait","seconds":2})",
                           R"({"op":"expect_field","name":"UiManager.running","equals":true})",
                           R"({"op":"expect_field","name":"UiManager.cuesPlayed","equals":4})",
                       });
    ASSERT_RECORDED(r);
    // The file is as long as the game time the script ran.
    ASSERT_NEAR(r.mix.seconds(), 15.0, 0.05);

    // The file runs on the game's clock, so every cue is where the game put it, to the tenth
    // of a second the onsets are measured in.
    const std::vector<double> beeps = ToneOnsets(r.mix, 660), go = ToneOnsets(r.mix, 1320);
    ASSERT_EQ(beeps.size(), 3u) << "the three lamps' tones, and nothing else at their pitch";
    for (size_t i = 0; i < 3; ++i) EXPECT_NEAR(beeps[i], 5.0 + 2.0 * double(i), 0.11) << i;
    ASSERT_EQ(go.size(), 1u) << "the green tone, once";
    const double green = go[0];
    EXPECT_NEAR(green, 11.0, 0.11);

    const double before = Rms(r.mix, 1, green - 0.5), after = Rms(r.mix, green + 0.5, 15);
    std::printf("race: green heard at %.2f s; RMS before green %.4f, after %.4f\n", green, before,
                after);
    EXPECT_GT(before, 0.02);
    EXPECT_GT(after, 0.02);

    // The camera button clicks when it is pressed, at 13 s. The click is a short blip, so it
    // is looked for in blocks of 10 ms.
    const std::vector<double> clicks = ToneOnsets(r.mix, 1800, 0.05, 0.01);
    EXPECT_TRUE(
        std::any_of(clicks.begin(), clicks.end(), [](double t) { return t >= 12.99 && t < 13.1; }))
        << clicks.size() << " clicks heard";
}

// The test drive's engine: standing at idle, then the gas held down. The engine is heard
// throughout and its pitch climbs with the revs.
TEST(DesktopSound, TestDriveEnginePitchRisesWithTheThrottle) {
    SKIP_WITHOUT_DESKTOP();
    Recording r =
        Record("testdrive", {
                                R"({"op":"args","argv":["--scene","testdrive","--window"]})",
                                R"({"op":"wait","seconds":4})",
                                R"({"op":"control","name":"gas","value":1})",
                                R"({"op":"wait","seconds":5})",
                            });
    ASSERT_RECORDED(r);
    ASSERT_GE(r.mix.seconds(), 8.5);
    // Idle from the start, full throttle over the last three seconds (the gas goes down at 4 s).
    const double end = r.mix.seconds();
    const double idleRms = Rms(r.mix, 1.5, 3.8), fullRms = Rms(r.mix, end - 3, end - 0.2);
    const double idleHz = DominantHz(r.mix, 1.5, 3.8, 30, 600);
    const double fullHz = DominantHz(r.mix, end - 3, end - 0.2, 30, 600);
    std::printf("test drive: idle RMS %.4f at %.1f Hz, full throttle RMS %.4f at %.1f Hz\n",
                idleRms, idleHz, fullRms, fullHz);
    EXPECT_GT(idleRms, 0.02);
    EXPECT_GT(fullRms, 0.02);
    EXPECT_GT(fullHz, idleHz * 1.3);
}

// Free roam plays the player's engine from the start.
TEST(DesktopSound, FreeRoamPlaysTheEngine) {
    SKIP_WITHOUT_DESKTOP();
    Recording r =
        Record("freeroam", {
                               R"({"op":"args","argv":["--scene","Freeroam","--window"]})",
                               R"({"op":"wait","seconds":4})",
                           });
    ASSERT_RECORDED(r);
    const double rms = Rms(r.mix, 1.5, 3.8);
    const double hz = DominantHz(r.mix, 1.5, 3.8, 30, 600);
    std::printf("free roam: RMS %.4f at %.1f Hz\n", rms, hz);
    EXPECT_GT(rms, 0.02);
    // An engine's low note, not a click or a hiss.
    EXPECT_GT(hz, 30);
    EXPECT_LT(hz, 300);
}

// The garage plays its music loop: its bass walks down from A (110 Hz) in the first bar to F
// (87 Hz) in the second, two seconds later; an engine or a hum would hold its note.
TEST(DesktopSound, GaragePlaysItsMusicLoop) {
    SKIP_WITHOUT_DESKTOP();
    Recording r =
        Record("garage", {
                             R"({"op":"args","argv":["--scene","MainGarage","--window"]})",
                             R"({"op":"wait","seconds":5})",
                         });
    ASSERT_RECORDED(r);
    const double rms = Rms(r.mix, 1, 4.5);
    // The loop starts a moment after the garage opens: find the bar lines by the bass.
    std::vector<double> bass;
    for (double t = 0; t + 1 <= r.mix.seconds(); t += 0.25)
        bass.push_back(DominantHz(r.mix, t, t + 1, 60, 200));
    const bool a =
        std::any_of(bass.begin(), bass.end(), [](double hz) { return std::abs(hz - 110) < 4; });
    const bool f =
        std::any_of(bass.begin(), bass.end(), [](double hz) { return std::abs(hz - 87.3) < 4; });
    std::printf("garage: RMS %.4f; bass", rms);
    for (double hz : bass) std::printf(" %.0f", hz);
    std::printf(" Hz\n");
    EXPECT_GT(rms, 0.02);
    EXPECT_TRUE(a && f) << "the bass line's A and F";
}

}  // namespace
}  // namespace sl
