// The frame loop with many updating components: frames per second, reported, never asserted.
#include <benchmark/benchmark.h>

#include "platform/core/engine.h"
#include "platform/core/log.h"

namespace {

// Measures what Engine::Frame costs as the object count grows from 1,000 to 10,000. Even-numbered
// objects carry a component that only counts its updates and odd ones a component that writes its
// transform, so the load is half bare calls and half transform work.
struct Spinner : sl::Component {
    float angle = 0;
    void Update() override {
        angle += 90.0f * engine().time().deltaTime;
        transform().SetLocalEulerAngles({0, angle, 0});
    }
};

struct Counter : sl::Component {
    int ticks = 0;
    void Update() override { ++ticks; }
    void FixedUpdate() override { ++ticks; }
};

void BM_FrameLoop(benchmark::State& state) {
    sl::Log::SetQuiet(true);
    sl::Engine engine;
    const int count = int(state.range(0));
    for (int i = 0; i < count; ++i) {
        sl::GameObject& o = engine.CreateObject("obj");
        if (i % 2)
            o.AddComponent<Spinner>();
        else
            o.AddComponent<Counter>();
    }
    // One untimed frame first, so that first-frame work stays out of the measured loop.
    engine.Frame(1.0f / 60);
    for (auto _ : state) engine.Frame(1.0f / 60);
    state.counters["fps"] =
        benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["components"] = count;
}
BENCHMARK(BM_FrameLoop)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
