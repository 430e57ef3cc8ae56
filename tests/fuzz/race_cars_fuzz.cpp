// race/cars.json
#include "fuzz_support.h"
#include "race/race_content.h"

// Malformed JSON and rejected car data both end as a JsonError inside ReadDocument, returning
// normally.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    sl::fuzz::Quiet();
    sl::fuzz::ReadDocument(sl::fuzz::Text(data, size), "cars.json",
                           [](const sl::JsonReader& r) { sl::ReadRaceCars(r); });
    return 0;
}
