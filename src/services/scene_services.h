#pragma once
// The remote services that belong to a scene rather than to the whole run: the garage's
// play-time tracking, its reminder calendar and its storage-permission probe.
namespace sl {

class Engine;
class GameObject;

// Builds the garage's services object; call from the garage scene's builder.
GameObject& AddGarageServices(Engine& engine);

}  // namespace sl
