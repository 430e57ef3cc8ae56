#pragma once
// Shared by the fuzz targets: the input as text, and the rule every reader keeps: bad input
// is a JsonError (or the reader's own error type) naming what was wrong; anything else that
// escapes, or any crash, is a finding.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <string_view>

#include "platform/core/log.h"
#include "platform/json/json.h"

namespace sl::fuzz {

inline std::string_view Text(const uint8_t* data, size_t size) {
    return {reinterpret_cast<const char*>(data), size};
}

// Readers log now and then; thousands of runs a second must not flood the terminal.
inline void Quiet() {
    static bool once = [] {
        Log::SetQuiet(true);
        return true;
    }();
    (void)once;
}

// A property of the reader that does not hold: report it and stop the fuzzer with a crash.
[[noreturn]] inline void Broken(const char* what) {
    std::fprintf(stderr, "fuzz: %s\n", what);
    std::abort();
}

// Reads `text` as a JSON document named `source` and hands it to `read`; a JsonError from
// either step is the expected answer to bad input.
template <class F>
void ReadDocument(std::string_view text, const char* source, F&& read) {
    try {
        JsonReader r(ParseJson(text, source), source);
        read(r);
    } catch (const JsonError&) {
    }
}

}  // namespace sl::fuzz
