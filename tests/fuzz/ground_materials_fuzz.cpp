// vehicle/ground_materials.json
#include "fuzz_support.h"
#include "vehicle/ground_materials.h"

// The materials read are thrown away: a run fails only by crashing or by an exception other than
// JsonError.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    sl::fuzz::Quiet();
    sl::fuzz::ReadDocument(sl::fuzz::Text(data, size), "ground_materials.json",
                           [](const sl::JsonReader& r) { sl::ReadGroundMaterials(r); });
    return 0;
}
