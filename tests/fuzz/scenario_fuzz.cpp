// A scenario script (JSON lines), and the arguments its first line may carry.
#include "app/options.h"
#include "app/scenario.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    sl::fuzz::Quiet();
    std::string_view text = sl::fuzz::Text(data, size);
    sl::ScenarioArgsFromLine(text.substr(0, text.find('\n')));
    sl::ScenarioRunner runner;
    bool ok = runner.LoadText(text, "fuzz.jsonl");
    if (!ok && runner.message().rfind("fuzz.jsonl", 0) != 0)
        sl::fuzz::Broken("a malformed scenario's message does not name the file");
    return 0;
}
