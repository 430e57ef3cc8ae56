#pragma once
// Builders of the game's scenes (boot, garage, loading, free roam, story intro).
namespace sl {

class Engine;

void BuildBootScene(Engine& engine);
void BuildGarageScene(Engine& engine);
void BuildLoaderScene(Engine& engine);
void BuildFreeroamScene(Engine& engine);
void BuildIntroScene(Engine& engine);
// Development: the garage opened on one of its screens ("garage_upgrade", "garage_paint", ...),
// registered from build index `firstIndex` on.
void RegisterGarageDevScenes(Engine& engine, int firstIndex);

}  // namespace sl
