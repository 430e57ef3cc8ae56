#pragma once
// The stock values of a car, as shipped in its template, and the component that carries them on
// every car object built from that template.
#include <array>
#include <string>

#include "car/car_physics.h"
#include "platform/core/component.h"
#include "platform/core/math_types.h"
#include "platform/core/object.h"
#include "state/drive_mode.h"

namespace sl {

class GameObject;
class MeshRenderer;

// What the car assembly turns into a body. Metres, in the car's own frame (x right, y up,
// z forward, origin on the ground under the body's centre).
struct CarShape {
    float lengthM = 4.2f;
    float widthM = 1.8f;
    float heightM = 1.35f;
    float wheelRadiusM = 0.33f;
    Color trimColor{0.1f, 0.1f, 0.1f, 1.0f};    // bumpers, sills, mirrors
    Color lightColor{1.0f, 0.95f, 0.8f, 1.0f};  // headlight lenses
    std::array<Vec3, 4> wheelPositions{};       // FL, FR, RL, RR, wheel centres
};

// Every stock value of one car (the content of assets/cars/<id>.json).
struct StockCarData {
    std::string carID;
    int32_t requiredLevel = 1;
    std::string nameCar;
    Money money = Money::cash;
    int32_t price = 0;
    float hp = 100;    // hit points 0..100
    Color stockColor;  // body, hood, roof, spoiler
    float stockBodySoftness = 0.97f;
    Color stockRimColor;
    float stockRimSoftness = 0.97f;
    float stockRimMetallic = 0;
    Color stockCaliperColor;
    Color stockWindowColor;
    std::string stockRimID;
    std::string stockTireSizeID;      // "010".."070"
    float stockCamber = 0;            // degrees
    float stockSuspensionHeight = 0;  // metres of travel
    float stockTorque = 0;            // N·m
    float stockTopSpeed = 0;          // km/h
    float stockHandling = 0;          // steering assistance, 0..1
    float stockGearDelay = 0;         // seconds
    float stockOffroadAbility = 1;
    float stockLevelPointMultiplier = 1;
    float stockCarViewDistance = 1;  // chase-camera distance factor
    float headLensStrenght = 1;
    float stockFrontPositionX = 0;  // metres, right front wheel
    float stockRearPositionX = 0;   // metres, right rear wheel
    CarShape shape;
    CarPhysics physics;
};

class StockCarProperties : public Component, public StockCarData {
  public:
    StockCarProperties() = default;
    explicit StockCarProperties(const StockCarData& data) : StockCarData(data) {}

    // The car's hit points come from its record: a car seen for the first time starts whole.
    void Awake() override;
    void VisitFields(FieldVisitor& v) const override;

    // Stores hp under the car's "HP".
    void SaveHpCar();

    std::array<Ref<GameObject>, 4> tiresFirst;
    std::array<Ref<GameObject>, 4> rimsFirst;
    Ref<MeshRenderer> meshCar;
};

}  // namespace sl
