// vehicle/vehicle_settings.json
#include "fuzz_support.h"
#include "vehicle/vehicle_settings.h"

// Runs ReadVehicleSettings on documents that parse; text that is not JSON stops in ParseJson,
// before the lambda is called.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    sl::fuzz::Quiet();
    sl::fuzz::ReadDocument(sl::fuzz::Text(data, size), "vehicle_settings.json",
                           [](const sl::JsonReader& r) { sl::ReadVehicleSettings(r); });
    return 0;
}
