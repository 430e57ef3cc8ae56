// One car of the catalogue (assets/cars/<id>.json).
#include "car/car_catalogue.h"
#include "fuzz_support.h"

// Parses the input as JSON and passes it to ReadCarFile as car "130"; ReadDocument absorbs a
// JsonError as expected.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    sl::fuzz::Quiet();
    sl::fuzz::ReadDocument(sl::fuzz::Text(data, size), "130.json",
                           [](const sl::JsonReader& r) { sl::ReadCarFile(r, "130"); });
    return 0;
}
