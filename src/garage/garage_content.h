#pragma once
// The garage's own content, read from the data folder's "garage/": what each rim costs, the metal
// presets, the body parts (spoilers and hoods) with their prices, and the story intro's lines.
// Each file is checked when it is read; an error names the file and the field.
#include <filesystem>
#include <string>
#include <vector>

#include "platform/core/math_types.h"

namespace sl {

class Engine;

struct RimOffer {
    std::string id;  // "001", as under "Wheels/Rims/"
    std::string name;
    int32_t price = 0;  // cash, whatever the car's level
};

struct MetalPreset {
    std::string name;
    Color color;
    float metallic = 1;
    int32_t priceMultiplier = 1;
};

// A body part offered for every car: "Spoilers" or "Hoods", its look and its cash price.
struct BodyPartOffer {
    std::string kind;
    std::string id;  // "001"
    std::string name;
    int32_t price = 0;
    std::string
        style;  // how the part is shaped: "wing", "ducktail", "gt"; "scoop", "vents", "bulge"
};

struct GarageContent {
    std::vector<RimOffer> rims;
    std::vector<MetalPreset> metals;
    std::vector<BodyPartOffer> parts;
    std::vector<std::string> storyLines;
};

// Reads garage/rims.json, metals.json, parts.json and story.json under `dir`. Throws JsonError
// naming the file and the field for anything missing, of the wrong type or out of range, for a
// rim id that is listed twice, and for an empty list.
GarageContent LoadGarageContent(const std::filesystem::path& dir);

// The content of `engine`'s data folder, read on first use and then kept; an unreadable file is
// logged (file and field) and leaves that part empty.
const GarageContent& GarageContentOf(Engine& engine);

// The body parts' templates ("CarParts/<car id>/Spoilers/<id>", ".../Hoods/<id>") for every car
// of the catalogue, shaped to each car's body.
void RegisterBodyParts(Engine& engine);

}  // namespace sl
