// A UI layout (assets/ui/*.json), built into a fresh engine each run.
#include "fuzz_support.h"
#include "platform/core/engine.h"
#include "platform/ui/layout.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    sl::fuzz::Quiet();
    sl::Engine engine(sl::EngineOptions{});
    try {
        sl::JsonReader r(sl::ParseJson(sl::fuzz::Text(data, size), "layout.json"), "layout.json");
        sl::BuildUiLayout(engine, r);
    } catch (const sl::JsonError&) {
    } catch (const sl::UiBindError&) {
    }
    return 0;
}
