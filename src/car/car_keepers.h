#pragma once
// The small components a car's object tree carries so the assembly and the garage find its parts:
// the car keeper (camera mounts, shadow, engine pitch per level, lens pivots), the part keeper
// (where body parts and wheels hang), the light groups, and the layer editor.
#include <array>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/object.h"

namespace sl {

class GameObject;
class LensFlare;

class CarKeeper : public Component {
  public:
    Ref<GameObject> hoodCameraTransform, insideCameraTransform;
    std::array<Ref<GameObject>, 4> wheelTransforms;  // FL, FR, RL, RR
    Ref<GameObject> shadowProjector;
    Ref<GameObject> ledProjector;
    float skidAudioPitch = 1;
    bool updateEnginePitch = false;
    std::vector<float> enginePitch;  // maximum engine-sound pitch per engine level 0..20
    Ref<GameObject> rearLensPivot, headLensPivot;

    void VisitFields(FieldVisitor& v) const override;
};

class PartKeeperSimple : public Component {
  public:
    Ref<GameObject> partsParentPosition;
    std::array<Ref<GameObject>, 4> wheelPositions;  // FL, FR, RL, RR
    Ref<GameObject> roofScoopPosition;

    void VisitFields(FieldVisitor& v) const override;
};

// The car's lights by group. Each group is an object whose children carry the flares.
class LensFlaresArray : public Component {
  public:
    Ref<GameObject> brakelights, headlights, reverselights, indicators, backlights;

    // The flares under a group, in child order (empty for a missing group).
    static std::vector<Ref<LensFlare>> FlaresOf(const Ref<GameObject>& group);
};

// Shows or hides every flare of a group.
void SetFlaresVisible(const std::vector<Ref<LensFlare>>& flares, bool visible);

// Puts its object and every descendant on layer `layerNo`: when the object is created unless
// told to wait (`useStart`: when the scene starts; `callManually`: only when called).
class LayerEditor : public Component {
  public:
    int i = 0;
    bool useStart = false;
    bool callManually = false;
    int layerNo = 0;

    void EditLayers();
    void Awake() override;
    void Start() override;
    void VisitFields(FieldVisitor& v) const override;
    void DescribeActions(ActionList& a) const override;
};

}  // namespace sl
