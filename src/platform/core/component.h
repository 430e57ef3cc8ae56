#pragma once
// The base of everything the game attaches to a GameObject.
#include <cstdint>
#include <functional>
#include <string>

#include "platform/core/fields.h"
#include "platform/core/object.h"
#include "platform/core/sequence.h"

namespace sl {

class GameObject;
class Transform;
class Engine;
class Collider;
struct Collision;

// Which frame phases a component type takes part in; found at compile time from the hooks it
// overrides, so components that have no Update cost nothing in the Update phase.
enum PhaseBits : uint32_t {
    kPhaseUpdate = 1u << 0,
    kPhaseFixedUpdate = 1u << 1,
    kPhaseLateUpdate = 1u << 2,
    kHearsCollisions = 1u << 3,  // overrides an OnCollision hook
    kHearsTriggers = 1u << 4,    // overrides an OnTrigger hook
};

class Component : public Object, public FieldSource {
  public:
    Component() = default;
    ~Component() override = default;

    GameObject& gameObject() const { return *gameObject_; }
    Transform& transform() const;
    Engine& engine() const;
    const std::string& name() const;
    // The component's type name without namespaces ("MainGarageManager").
    const std::string& TypeName() const { return *typeName_; }

    bool enabled() const { return enabled_; }
    void SetEnabled(bool on);
    bool isActiveAndEnabled() const;

    // ---- hooks (each optional) ----
    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    virtual void Update() {}
    virtual void FixedUpdate() {}
    virtual void LateUpdate() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    virtual void OnTriggerEnter(Collider&) {}
    virtual void OnTriggerStay(Collider&) {}
    virtual void OnTriggerExit(Collider&) {}
    virtual void OnCollisionEnter(const Collision&) {}
    virtual void OnCollisionStay(const Collision&) {}
    virtual void OnCollisionExit(const Collision&) {}
    virtual void OnApplicationPause(bool /*paused*/) {}
    virtual void OnApplicationQuit() {}

    // Operations callable by name (scenarios, world triggers, on-screen controls).
    virtual void DescribeActions(ActionList&) const {}
    // Calls an action; false when this type has no action of that name. Bad arguments throw.
    bool CallAction(std::string_view actionName, const ActionArgs& args);
    bool CallAction(std::string_view actionName);  // with no arguments
    const ActionList& Actions() const;

    // ---- timed sequences and delayed calls ----
    SequenceHandle StartSequence(Sequence seq);
    void StopAllSequences();
    InvokeHandle Invoke(std::function<void()> fn, float delaySeconds);
    InvokeHandle InvokeRepeating(std::function<void()> fn, float delaySeconds, float periodSeconds);
    void CancelInvoke();
    bool IsInvoking() const;

    // ---- convenience ----
    template <class T>
    T* GetComponent() const;
    bool CompareTag(std::string_view tag) const;

    // Engine-level hook for platform components (colliders, sources): called the moment the
    // component or its object is marked for destruction, before the deferred removal.
    virtual void OnMarkedDestroyed() {}
    // Engine-level hook: the object's active-in-hierarchy state changed.
    virtual void OnHierarchyActiveChanged(bool /*active*/) {}

    uint64_t CreationIndex() const { return seq_; }
    int ExecutionOrder() const { return executionOrder_; }
    // The PhaseBits of this component's type.
    uint32_t Phases() const { return phases_; }

  private:
    friend class GameObject;
    friend class Engine;
    friend class SequenceScheduler;
    GameObject* gameObject_ = nullptr;
    const std::string* typeName_ = nullptr;
    uint32_t phases_ = 0;
    uint64_t seq_ = 0;
    int executionOrder_ = 0;
    bool enabled_ = true;
    bool awoken_ = false;
    bool started_ = false;
    bool startQueued_ = false;
    bool enabledCalled_ = false;  // OnEnable ran without a matching OnDisable
    // Ever owned a sequence or a timed call: only then do stopping and cancelling by owner
    // look through the scheduler's lists (most components never own one, and a scene's
    // teardown asks for each of thousands).
    bool ownedSequences_ = false;
};

// Explicit run order for component types whose Parts require it (lower runs first; the
// default is 0). Set it next to the type with SL_EXECUTION_ORDER(Type, order) in a .cpp.
int ExecutionOrderOf(const std::string& typeName);
void SetExecutionOrder(const std::string& typeName, int order);

}  // namespace sl
