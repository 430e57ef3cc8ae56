#pragma once
// The physics world of the running scene: bodies, colliders, triggers, wheel colliders and
// queries. Each fixed step, after every FixedUpdate: wheel colliders, then exactly one
// rigid-body step (no sub-steps), then transforms are written back, then trigger and collision
// callbacks. A new world is made for each loaded scene. Runs are bit-identical for the same
// binary and inputs: nothing here iterates in pointer or hash order.
#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/core/engine.h"
#include "platform/core/object.h"
#include "platform/physics/collider.h"
#include "platform/physics/collision.h"
#include "platform/physics/layers.h"
#include "platform/physics/rigidbody.h"

class btCollisionObject;

namespace sl {

class WheelCollider;
struct PhysicsWorld;

class PhysicsSystem : public EngineSystem {
  public:
    PhysicsSystem();
    ~PhysicsSystem() override;
    PhysicsSystem(const PhysicsSystem&) = delete;
    PhysicsSystem& operator=(const PhysicsSystem&) = delete;

    // The engine's physics system, or null when it has none.
    static PhysicsSystem* Of(Engine& engine);

    void OnFixedStep(Engine& engine, float dt) override;
    void OnSceneUnloading(Engine& engine, Scene& scene) override;
    void OnSceneLoaded(Engine& engine, Scene& scene) override;

    // m/s²; (0, −9.81, 0) by default.
    const Vec3& gravity() const { return gravity_; }
    void SetGravity(const Vec3& g);
    // Whether queries see triggers when they say UseGlobal.
    bool queriesHitTriggers = true;

    const LayerCollisionMatrix& layerMatrix() const { return layers_; }
    void IgnoreLayerCollision(int a, int b, bool ignore = true);
    bool GetIgnoreLayerCollision(int a, int b) const;

    // ---- queries (the world as of the last step, plus colliders added or moved since) ----
    // The nearest hit along the ray; `direction` need not be normalised (it must not be zero).
    bool Raycast(const Vec3& origin, const Vec3& direction, RaycastHit& hit,
                 float maxDistance = std::numeric_limits<float>::infinity(),
                 uint32_t layerMask = kDefaultRaycastLayers,
                 QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
    bool Raycast(const Vec3& origin, const Vec3& direction,
                 float maxDistance = std::numeric_limits<float>::infinity(),
                 uint32_t layerMask = kDefaultRaycastLayers,
                 QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
    // Every hit along the ray, nearest first.
    std::vector<RaycastHit> RaycastAll(
        const Vec3& origin, const Vec3& direction,
        float maxDistance = std::numeric_limits<float>::infinity(),
        uint32_t layerMask = kDefaultRaycastLayers,
        QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
    // A sphere of `radius` swept along the ray; the first thing it touches.
    bool SphereCast(const Vec3& origin, float radius, const Vec3& direction, RaycastHit& hit,
                    float maxDistance = std::numeric_limits<float>::infinity(),
                    uint32_t layerMask = kDefaultRaycastLayers,
                    QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
    // Colliders overlapping a sphere or an oriented box, in creation order.
    std::vector<Collider*> OverlapSphere(
        const Vec3& center, float radius, uint32_t layerMask = kAllLayers,
        QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
    std::vector<Collider*> OverlapBox(
        const Vec3& center, const Vec3& halfExtents, const Quat& orientation = QuatIdentity(),
        uint32_t layerMask = kAllLayers,
        QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);

    // ---- determinism ----
    // FNV-1a over position, rotation, velocity and angular velocity of every body (creation
    // order) and the spin and compression of every wheel.
    uint64_t StateHash() const;
    std::string StateHashHex() const;
    int BodyCount() const { return int(bodies_.size()); }
    int64_t StepCount() const { return steps_; }

    // ---- used by the components ----
    void Register(Collider& c);
    void Unregister(Collider& c);
    void ShapeChanged(Collider& c);
    void FlagsChanged(Collider& c);
    void Register(Rigidbody& b);
    void Unregister(Rigidbody& b);
    // Mass, centre of mass, gravity or constraints changed: applied in place. Kinematic
    // switches rebuild the body before the next step.
    void BodyChanged(Rigidbody& b, bool structural);
    void Register(WheelCollider& w);
    void Unregister(WheelCollider& w);
    // Brings Bullet up to date with the scene (structure, moved static geometry, teleports).
    void Sync();

    // Bullet world access for the files of this module (wheels, queries, the benchmark).
    PhysicsWorld& world() { return *world_; }

  private:
    using Key = std::pair<uint64_t, uint64_t>;  // creation indices, the older collider first
    struct PairState {
        Key key;
        Ref<Collider> a, b;  // a created before b
        bool trigger = false;
    };
    // An enter or a stay reads its sides through their liveness flags, which the pair's handles
    // in pairs_ keep (and retiredPairs_ while callbacks run): a step's events copy no handle.
    // An exit's pair is gone from pairs_, so it carries the handles itself.
    struct Event {
        enum Kind { Enter, Stay, Exit } kind;
        bool trigger;
        Collider* a = nullptr;
        Collider* b = nullptr;
        const bool* aliveA = nullptr;
        const bool* aliveB = nullptr;
        size_t contactIndex = 0;  // into stepContacts_ (collisions only)
        Ref<Collider> keepA, keepB;
        static Event Touching(Kind kind, bool trigger, Collider& a, Collider& b, size_t contact) {
            return Event{kind,    trigger, &a, &b, a.AliveToken().get(), b.AliveToken().get(),
                         contact, {},      {}};
        }
        static Event Parting(bool trigger, Ref<Collider> a, Ref<Collider> b) {
            return Event{Exit,    trigger, nullptr,      nullptr,     nullptr,
                         nullptr, 0,       std::move(a), std::move(b)};
        }
        Collider* A() const { return kind == Exit ? keepA.get() : *aliveA ? a : nullptr; }
        Collider* B() const { return kind == Exit ? keepB.get() : *aliveB ? b : nullptr; }
    };
    // A pair's contacts this step: a run of stepPoints_, as seen from a.
    struct ContactInfo {
        size_t first = 0, count = 0;
        Vec3 relVelForA{0, 0, 0};
        Vec3 impulseForA{0, 0, 0};
    };
    // One touching contact point while the step's pairs are gathered (in Bullet's order).
    struct Touch {
        Key key;
        bool trigger;
        Collider* a;
        Collider* b;
        ContactPoint point;  // as seen from a
        float impulse;
    };

    void NewWorld();
    void ApplyStructure();
    void Place(Collider& c);
    void Unplace(Collider& c);
    void WakeBodiesNear(const btCollisionObject& obj);
    void RebuildBody(Rigidbody& b);
    void RemoveBody(Rigidbody& b);
    void ApplyBodyProperties(Rigidbody& b);
    void SyncPoses();
    void ApplyAccumulated(Rigidbody& b, float dt);
    void WriteBack();
    void GatherPairs();
    void DispatchEvents();
    void DropPairsOf(Collider& c);
    void RetirePairs();
    void Dispatch(size_t eventIndex);
    bool Accepts(const Collider& c, uint32_t layerMask, QueryTriggerInteraction q) const;
    Rigidbody* FindBodyFor(const Collider& c) const;
    // During a structure pass: which object carries which registered body.
    std::unordered_map<const GameObject*, Rigidbody*> bodyOwners_;
    bool ownersValid_ = false;
    static Vec3 PreVelocityAt(const Rigidbody& b, const Vec3& point);
    void ShareSprungMass();
    // Wakes the sleeping bodies whose wheels were touched (inputs, motor, moving ground).
    void WakeForWheels();
    // One broadphase query per awake body for what its wheels' rays may meet.
    void GatherWheelCandidates();
    friend class WheelSolver;
    Rigidbody* WheelBody(WheelCollider& w);

    std::unique_ptr<PhysicsWorld> world_;
    bool worldUsed_ = false;  // anything added to world_ or a step taken since it was made
    Vec3 gravity_{0, -9.81f, 0};
    LayerCollisionMatrix layers_;
    std::vector<Collider*> colliders_;  // registered, creation order
    std::vector<Rigidbody*> bodies_;    // registered, creation order
    std::vector<WheelCollider*> wheels_;
    // Triggers riding on bodies (placed, with an object of their own), creation order: they
    // follow their bodies every step, while static geometry is looked at only after a change
    // of a watched transform (see SyncPoses).
    std::vector<Collider*> riders_;
    bool ridersDirty_ = true;
    uint64_t staticsSeenAt_ = ~uint64_t(0);  // Transform::WatchedChanges() at the last look
    bool structureDirty_ = false;
    // The touching pairs of the last step, in key order (the order events go out in).
    std::vector<PairState> pairs_;
    std::vector<Event> events_;
    std::vector<ContactInfo> stepContacts_;
    std::vector<ContactPoint> stepPoints_;
    // Scratch of GatherPairs, kept so that a step of resting contacts allocates nothing.
    std::vector<Touch> touches_;
    std::vector<PairState> retiredPairs_;           // dropped while callbacks run (see Event)
    std::vector<std::pair<Key, uint32_t>> sorted_;  // (pair, place in touches_)
    std::vector<PairState> nextPairs_;
    std::vector<size_t> gone_;
    bool dispatching_ = false;
    int64_t steps_ = 0;
    // Bumped whenever a body enters or leaves the world: wheels look for their body again.
    uint64_t bodyEpoch_ = 0;
    // Scratch of the sprung-mass share, kept so that a step allocates nothing.
    std::vector<WheelCollider*> shareGroup_;
    std::vector<const btCollisionObject*> wheelCandidates_;
    std::vector<float> shareX_, shareZ_, shareW_;
};

}  // namespace sl
