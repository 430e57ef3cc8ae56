#pragma once
// The body of a car built from its shape description: the painted panels (body, hood, roof,
// spoiler) on the shared car materials, bumpers in the car's trim colour, the windows, the light
// groups and the wheel anchors. Both the drivable template and the display car use it, so they
// look the same.
#include <array>
#include <vector>

namespace sl {

class Engine;
class GameObject;
class MeshFilter;
struct StockCarData;

struct CarBodyParts {
    GameObject* partsParent = nullptr;          // "Body": every panel hangs here
    std::array<GameObject*, 4> wheelAnchors{};  // FL, FR, RL, RR, at the wheel centres
    GameObject* roofScoop = nullptr;
    // The light groups; each child carries a lens flare.
    GameObject* headlights = nullptr;
    GameObject* brakelights = nullptr;
    GameObject* reverselights = nullptr;
    GameObject* indicators = nullptr;
    GameObject* backlights = nullptr;
    // The panels a hit may dent, in a fixed order (the store keys their dents by position).
    std::vector<MeshFilter*> deformable;
};

// Builds the body under `root` (the car's own frame: x right, y up, z forward, origin on the
// ground under the body's centre). The shared materials must be registered (car content).
CarBodyParts BuildCarBody(Engine& engine, GameObject& root, const StockCarData& car);

}  // namespace sl
