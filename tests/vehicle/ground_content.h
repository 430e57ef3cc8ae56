#pragma once
// The shipped ground materials, for the tests that need real content.
#include <string>

#include "vehicle/ground_materials.h"

namespace sl::test {

inline GroundMaterials ShippedGrounds() {
    return LoadGroundMaterials(std::string(SL_TEST_ASSETS) + "/vehicle/ground_materials.json");
}

}  // namespace sl::test
