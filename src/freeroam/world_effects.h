#pragma once
// Effects the world spawns where something happens: the blast of a barrel ("Misc/TntEffect", a
// fireball, a smoke cloud and a flash that burn out and go).
namespace sl {

class Engine;

void RegisterWorldEffects(Engine& engine);

}  // namespace sl
