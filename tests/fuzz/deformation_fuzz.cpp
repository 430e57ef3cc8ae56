// A car body's stored deformation (the dented vertices, a JSON array of [x, y, z]).
#include "car/car_deformation.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    sl::fuzz::Quiet();
    auto vertices = sl::VerticesFromJson(sl::fuzz::Text(data, size));
    if (vertices && sl::VerticesFromJson(sl::VerticesToJson(*vertices)) != vertices)
        sl::fuzz::Broken("stored vertices do not read back what was written");
    return 0;
}
