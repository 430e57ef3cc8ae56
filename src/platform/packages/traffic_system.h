#pragma once
// Traffic: cars that drive a lane network around the player. The game hands over the lanes
// (straight lanes between junctions, each knowing the lanes it may continue into) and a player
// object; the system keeps a number of cars alive near the player, spawning them on lanes out
// of the player's sight line, recycling those that fall behind, slowing each for the car ahead
// in its lane and turning at junctions on a curve.
//
// A traffic car moves kinematically along its lane with a box body the player can hit. A hard
// hit hands the body to the physics (it is pushed and spins); it then stays where it came to
// rest until it is recycled out of sight. Cars far from the player are not simulated at all:
// they are recycled.
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/math_types.h"
#include "platform/core/random.h"

namespace sl {

class Material;
class Mesh;
class MeshRenderer;
class Rigidbody;

struct TrafficLane {
    Vec3 from{0, 0, 0}, to{0, 0, 0};  // driving from `from` to `to`
    std::vector<int> next;            // lanes it may continue into at its end
};

struct TrafficLook {
    std::shared_ptr<Mesh> body, cabin, wheel, lamp;
    std::vector<std::shared_ptr<Material>> paints;
    std::shared_ptr<Material> glass, tyre, headLamp, tailLamp;
};

// One traffic car (on its object).
class TrafficCar : public Component {
  public:
    int lane = -1, nextLane = -1;
    float along = 0;       // m from the lane's start; past its end: crossing the junction
    float speed = 0;       // m/s
    float cruise = 11;     // m/s, this car's own pace
    bool knocked = false;  // handed to the physics after a hit
    float knockedSeconds = 0;
    Ref<GameObject> headLights, tailLights;
    Ref<Rigidbody> body;
    // What a far car goes without: its wheels, and further off its lamps.
    std::vector<Ref<MeshRenderer>> wheels, lamps;
    bool wheelsShown = true, lampsShown = true;
    void OnCollisionEnter(const Collision& c) override;
};

class TrafficSystem : public Component {
  public:
    std::vector<TrafficLane> lanes;
    Ref<GameObject> player;
    TrafficLook look;
    int carCount = 36;
    float spawnRadius = 260;      // m: cars live within this distance of the player
    float minSpawnDistance = 70;  // m: never appear right beside the player
    // Beyond this a car is stepped only every `farStepEvery`-th physics step (by that many
    // steps' time): out there nobody hits it or sees it closely, so it costs a fraction.
    float nearRadius = 140;  // m
    int farStepEvery = 4;
    // Beyond these from the player a car is drawn without its wheels, and then without its
    // lamps: a few pixels nobody misses, and fewer things to draw.
    float wheelsRadius = 90, lampsRadius = 150;   // m
    std::function<void(GameObject&)> onCarBuilt;  // the game's lights and extras
    uint64_t seed = 7;

    bool spawning = true;  // false: every car is parked out of the world and none come back

    void Start() override;
    void FixedUpdate() override;
    void VisitFields(FieldVisitor& v) const override;
    void DescribeActions(ActionList& a) const override;
    // Takes every car off the road and stops spawning (a scripted drive on empty streets);
    // Resume brings them back.
    void Clear();
    void Resume() { spawning = true; }

    const std::vector<Ref<TrafficCar>>& Cars() const { return cars_; }
    // Where a car at `along` metres on `lane` (continuing into `next`) stands and faces.
    void Pose(int lane, int next, float along, Vec3& position, Vec3& forward) const;
    float LaneLength(int lane) const;

  private:
    GameObject& BuildCar(int index);
    bool Place(TrafficCar& car, bool anywhere);
    float GapAhead(const TrafficCar& car) const;
    void Advance(TrafficCar& car, float dt);
    void ShowDetail(TrafficCar& car, float distance);
    std::vector<Ref<TrafficCar>> cars_;
    // The live cars on each lane, gathered once a step for the gap search.
    std::vector<std::vector<const TrafficCar*>> onLane_;
    std::vector<const TrafficCar*> knocked_;
    uint64_t step_ = 0;
    Random rnd_;
    int recycled_ = 0;
};

}  // namespace sl
