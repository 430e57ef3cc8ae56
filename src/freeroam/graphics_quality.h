#pragma once
// The graphics level's share of free roam: how far the camera sees (250 m low, 350 m medium,
// 400 m high), whether the sun casts shadows (off at low) and whether the car's shadow projector
// is drawn (high only). The fog closes in at the far plane so nothing is cut off in the open;
// the area switches widen the far plane over the open airport and hills, and the fog with it.
namespace sl {

class Engine;
class Camera;
class Light;

float FarPlaneForLevel(int level);
// Applies `level` (out of range is medium) to the camera, the sun and the render settings.
void ApplyGraphicsQuality(Engine& engine, int level, Camera* camera, Light* sun);
// Sets the camera's far plane and pulls the fog's end to it.
void SetViewDistance(Engine& engine, Camera& camera, float far);

}  // namespace sl
