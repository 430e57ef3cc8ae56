// input.json: the key, mouse and gamepad bindings.
#include "fuzz_support.h"
#include "platform/input/input_bindings.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    sl::fuzz::Quiet();
    try {
        sl::InputBindings::Parse(std::string(sl::fuzz::Text(data, size)), "input.json");
    } catch (const sl::JsonError&) {
    }
    return 0;
}
