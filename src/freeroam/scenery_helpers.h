#pragma once
// Small helpers any scene may place: two spinners (one turning every frame, one every physics
// step), a terrain mesh built from a picture's red channel, and the solid-geometry subtraction
// a scene may ask for at its start.
#include <memory>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/math_types.h"

namespace sl {

class Mesh;
class Texture2D;

// Turns its object by the speeds (degrees per second) after every frame, about its own axes when
// `local`, else the world's; in real time when `useUnscaledTime` (it keeps turning in a pause).
class RotateGameObject : public Component {
  public:
    float rot_speed_x = 0, rot_speed_y = 0, rot_speed_z = 0;
    bool local = true, useUnscaledTime = false;
    void LateUpdate() override;
};

// Turns its object by `speed` degrees about its x axis every physics step.
class BasicTurner : public Component {
  public:
    float speed = 1;
    void FixedUpdate() override;
};

// A grid mesh from a height picture: one vertex per pixel at `MaxHeight` × its red channel,
// centred on the object, two triangles per cell. Built when it starts and again in any frame
// `RebuildTerrain` is set (which it then clears). Without a picture nothing is built.
class HeightMapTerrain : public Component {
  public:
    std::shared_ptr<Texture2D> HeightMap;
    float MaxHeight = 30;
    bool RebuildTerrain = false;
    int VertCount = 0;
    void Start() override;
    void Update() override;
    // The mesh for a picture with the object at `origin` (null without a picture).
    static std::shared_ptr<Mesh> Build(const Texture2D* picture, float maxHeight, Vec3 origin);

  private:
    void Rebuild();
};

// Asks for "Cube" minus "Sphere" at its start. This engine has no solid-geometry boolean, so it
// says so in the log, names the two objects, and leaves them as they are.
class RuntimeCSG : public Component {
  public:
    void Start() override;
};

}  // namespace sl
