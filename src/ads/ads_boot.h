#pragma once
// The boot scene's persistent object: the ad facade, its companion and the router with its
// network managers. It survives every scene change and starts the boot wait that leaves the
// boot scene.
namespace sl {

class Engine;
class GameObject;

GameObject& CreateAdsBootObject(Engine& engine);

}  // namespace sl
