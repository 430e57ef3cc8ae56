#pragma once
// What the desktop benchmarks share: running themselves again under xvfb-run when there is no
// display, and the frame-time figures they print (first frames left out, percentiles).
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace sl::bench {

// With no display and not already under xvfb-run, replaces this process with itself under
// xvfb-run (Mesa's software GL at 1280×720) and does not return, or returns false with a line
// said when there is no xvfb-run. True: a display is there, go on.
inline bool HaveDisplayOrReexec(const char* name, int argc, char** argv) {
    const char* display = std::getenv("DISPLAY");
    if ((display && *display) || std::getenv("SL_BENCH_UNDER_XVFB")) return true;
    if (std::system("command -v xvfb-run >/dev/null 2>&1") != 0) {
        std::printf("%s: no display and no xvfb-run; nothing measured\n", name);
        return false;
    }
    setenv("SL_BENCH_UNDER_XVFB", "1", 1);
    std::vector<char*> args = {const_cast<char*>("xvfb-run"), const_cast<char*>("-a"),
                               const_cast<char*>("-s"), const_cast<char*>("-screen 0 1280x720x24")};
    for (int i = 0; i < argc; ++i) args.push_back(argv[i]);
    args.push_back(nullptr);
    execvp("xvfb-run", args.data());
    std::fprintf(stderr, "%s: cannot run xvfb-run\n", name);
    std::exit(1);
}

// The first frames compile shaders and upload meshes: the same count is left out of every
// per-frame series so they stay aligned.
inline size_t WarmUpFrames(size_t frames) {
    return std::min<size_t>(30, frames / 4);
}

template <class T>
std::vector<T> AfterWarmUp(const std::vector<T>& v, size_t warm) {
    return std::vector<T>(v.begin() + long(std::min(warm, v.size())), v.end());
}

// The value at fraction p (0..1) of the sorted series; 1 is the maximum, empty gives zero.
template <class T>
T Percentile(std::vector<T> v, double p) {
    if (v.empty()) return T{};
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, size_t(p * double(v.size())))];
}

// Frame times in ms after the warm-up: p50, p99, the maximum and the share over 16.7 ms.
struct FrameTimes {
    size_t frames = 0;
    double p50 = 0, p99 = 0, max = 0, overBudgetPercent = 0;
};

inline FrameTimes SummariseFrameTimes(const std::vector<float>& times, size_t warm) {
    const std::vector<float> t = AfterWarmUp(times, warm);
    FrameTimes f;
    f.frames = t.size();
    f.p50 = double(Percentile(t, 0.5));
    f.p99 = double(Percentile(t, 0.99));
    f.max = double(Percentile(t, 1.0));
    const auto over = std::count_if(t.begin(), t.end(), [](float ms) { return ms > 16.7f; });
    f.overBudgetPercent = t.empty() ? 0.0 : 100.0 * double(over) / double(t.size());
    return f;
}

}  // namespace sl::bench
