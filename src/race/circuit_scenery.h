#pragma once
// The circuit's solid and drawn parts: road, kerb and wall boxes from the circuit's geometry as
// static colliders with their meshes, and the flat ground of the run-off and the infield beneath
// them, as tiles (the wheel casts do not find a single very large box).
#include "race/circuit_geometry.h"

namespace sl {

class Engine;
class GameObject;

struct CircuitSceneryOptions {
    float groundTile = 100;     // m, side of one ground collider
    float groundMargin = 40;    // m of ground beyond the outermost wall
    float groundDrop = 0.02f;   // m the ground lies below the road surface
    float horizonReach = 2500;  // m of drawn-only grass around the ground, past the camera's reach
};

// Builds everything under one "Track" object and returns it. Call inside a build scope.
GameObject& BuildCircuitScenery(Engine& engine, const CircuitGeometry& geometry,
                                const CircuitSceneryOptions& options = {});

}  // namespace sl
