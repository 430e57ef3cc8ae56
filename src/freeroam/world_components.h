#pragma once
// The small components placed on world objects: what a trigger volume carries (the operation
// names of an interactive zone, the respawn points of a restart zone, a diamond's identity, the
// broken version of a prop, a cash pickup's value), the pushes of a speed booster, the moving
// obstacles, the spinners, the distance-hidden details and the city's day and night looks.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/math_types.h"

namespace sl {

class Light;
class Material;
class Rigidbody;
class Texture2D;

// Names of free-roam controller operations to call on enter and on exit. The controller runs
// them through its action table: an unknown name is logged and ignored.
class InteractiveTrigger : public Component {
  public:
    std::string voidEnterName, voidExitName;
    void VisitFields(FieldVisitor& v) const override {
        v("voidEnterName", voidEnterName);
        v("voidExitName", voidExitName);
    }
};

class RestartCarPositions : public Component {
  public:
    std::vector<Ref<GameObject>> restartPositions;  // at least one
};

// The respawn point of `points` nearest to `car`: strictly nearer wins, so of two equally near
// points the earlier stays. Null for an empty list.
GameObject* NearestRestartPoint(const std::vector<Ref<GameObject>>& points, const Vec3& car);

class DiamondProperties : public Component {
  public:
    std::string diamondID;
    // A diamond already claimed never shows again.
    void Start() override;
};

class CashPickup : public Component {
  public:
    int32_t cash = 200;
};

// The broken version that replaces a prop when the car drives through it.
class DestructibleProp : public Component {
  public:
    std::function<void(GameObject& at)> objectToInstantiate;
    int32_t bountyPower = 0;
};

// Pushes the car forward while it is inside a boost volume.
class SpeedBooster : public Component {
  public:
    static constexpr float kForceN = 50000;
    Ref<Rigidbody> carRigidbody;
    void FixedUpdate() override;
};

// Turns its object about its up axis (pickups).
class Spinner : public Component {
  public:
    static constexpr float kVisibleMetres = 200;  // beyond this from the camera it rests
    float degreesPerSecond = 90;
    void Update() override;
};

class TimedDestroyer : public Component {
  public:
    float time = 1;  // seconds, game time
    void Start() override;
};

class HammerMover : public Component {
  public:
    float rotateZ = 70;  // degrees
    void Start() override;
};

class PlatformMover : public Component {
  public:
    Vec3 moveDistance{0, 0, 12};
    float movingTime = 2;  // seconds
    void Start() override;
};

class RigidbodyRotator : public Component {
  public:
    Ref<Rigidbody> rb;
    Vec3 velocity{0, 60, 0};  // degrees per second
    Quat dr = QuatIdentity();
    void FixedUpdate() override;
};

// Shows `objectToDisable` only while the main camera is nearer than `distance`.
class DistanceDisableObject : public Component {
  public:
    float distance = 250;  // metres
    Ref<GameObject> objectToDisable;
    void Update() override;
    // The rule itself: shown exactly when nearer than the distance.
    static bool Shown(float cameraDistance, float distance) { return cameraDistance < distance; }
};

// The street lamps at night: each keeps its glow, but only the few nearest the camera light the
// street around them. A software renderer pays for every light that reaches a surface, on every
// pixel of it; the lamps far off are seen by their glows, not by the light they throw.
class StreetLightPool : public Component {
  public:
    int realLights = 6;           // lamps that shine at once
    float reachMetres = 140;      // none beyond this from the camera
    float refreshSeconds = 0.2f;  // real time between choices
    std::vector<Ref<Light>> lights;
    void Start() override;
    void Update() override;
    // The lamps of `positions` that shine for a camera at `camera`: the nearest `count` within
    // `reach`, nearest first.
    static std::vector<size_t> Choose(const std::vector<Vec3>& positions, const Vec3& camera,
                                      int count, float reach);

  private:
    float nextChoice_ = 0;
};

// The city's day and night looks. The building materials are shared by every building, so
// switching their texture and shader switches the whole city at once; day puts back both the
// day atlas and the lit shader, so night never sticks.
class CityEnviCtrl : public Component {
  public:
    std::vector<std::shared_ptr<Material>> materials;
    std::vector<std::shared_ptr<Texture2D>> listMaterialDay, listMaterialNight;
    std::string dayShader = "Standard";
    std::string nightShader = "SelfIllumin/Diffuse";
    bool night = false;
    void Day();
    void Night();
    void DescribeActions(ActionList& a) const override;
    void VisitFields(FieldVisitor& v) const override;
};

}  // namespace sl
