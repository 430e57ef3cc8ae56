#pragma once
// Each car's chase-camera sizing: how far behind and how high the camera trails this car.
#include "platform/core/component.h"

namespace sl {

class VehicleCamera;

class VehicleCameraConfig : public Component {
  public:
    bool automatic = true;  // size from the car's own bounds when it starts
    float distance = 6;     // m
    float height = 1.5f;    // m

    // Measures the car at zero rotation: the largest half-extent e of the combined bounds of
    // its meshes gives distance e × 1.2 and height max(e × 0.5, 1). A car without meshes keeps
    // the values it has.
    void Measure();
    // Hands distance and height to `camera` (the scene's chase camera when null).
    void SetCameraSettings(VehicleCamera* camera = nullptr) const;

    void Start() override;
    void VisitFields(FieldVisitor& v) const override;
};

}  // namespace sl
