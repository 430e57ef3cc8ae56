#pragma once
// What the garage adds to the engine's resources when the game is installed: the colour
// picker's sprites, the vinyl patterns and the body parts of every car.
namespace sl {

class Engine;

void InstallGarageContent(Engine& engine);

}  // namespace sl
