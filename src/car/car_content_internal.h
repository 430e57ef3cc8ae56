#pragma once
// Helpers shared by the files that make the car content.
#include <functional>
#include <memory>
#include <string>

#include "platform/core/math_types.h"

namespace sl {

class Engine;
class GameObject;
class Material;
struct StockCarData;

namespace content {

// "001" for 1.
std::string Id3(int n);
void RegisterTemplate(Engine& engine, const std::string& path,
                      std::function<GameObject&(Engine&)> build);
std::shared_ptr<Material> NewMaterial(const std::string& name, const char* shader, Color c);

// The objects of the content: rims and tires, the "Misc/" effects and the camera rig, and one
// car's display body, shadow and brake-light material.
void RegisterWheels(Engine& engine);
void RegisterMisc(Engine& engine);
void RegisterCarParts(Engine& engine, const StockCarData& car);

}  // namespace content
}  // namespace sl
