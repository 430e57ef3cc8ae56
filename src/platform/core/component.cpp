/*
 * Backs the component base by forwarding to the owning GameObject and the engine, with the
 * sequence scheduler holding timed work under the component as owner. The component keeps its own
 * enabled flag, but whether it is active also depends on its object. gameObject_ starts out null
 * and is dereferenced here without a test, so these calls are not for constructors. Two static
 * tables, actions per type and run order per type name, are shared by all instances.
 */
#include "platform/core/component.h"

#include <map>
#include <mutex>
#include <nlohmann/json.hpp>
#include <typeindex>
#include <unordered_map>

#include "platform/core/engine.h"
#include "platform/core/game_object.h"

namespace sl {

Transform& Component::transform() const {
    return gameObject_->transform();
}
Engine& Component::engine() const {
    return gameObject_->engine();
}
const std::string& Component::name() const {
    return gameObject_->name();
}

bool Component::isActiveAndEnabled() const {
    return enabled_ && gameObject_->activeInHierarchy() && !IsDestroyed();
}

void Component::SetEnabled(bool on) {
    if (on == enabled_) return;
    // Stored before the engine is told, because OnEnable or OnDisable may run inside that call and
    // read the flag.
    enabled_ = on;
    engine().OnComponentEnabledChanged(*this, on);
}

bool Component::CompareTag(std::string_view tag) const {
    return gameObject_->CompareTag(tag);
}

// DescribeActions runs once per dynamic type and its list serves every instance, so it must not
// depend on one object's state. The returned reference survives later inserts, as unordered_map
// does not move its elements.
const ActionList& Component::Actions() const {
    static std::unordered_map<std::type_index, ActionList> tables;
    auto key = std::type_index(typeid(*this));
    auto it = tables.find(key);
    if (it == tables.end()) {
        ActionList list;
        DescribeActions(list);
        it = tables.emplace(key, std::move(list)).first;
    }
    return it->second;
}

bool Component::CallAction(std::string_view actionName, const ActionArgs& args) {
    const ActionList::Fn* fn = Actions().Find(actionName);
    if (!fn) return false;
    (*fn)(*this, args);
    return true;
}

bool Component::CallAction(std::string_view actionName) {
    return CallAction(actionName, ActionArgs{});
}

SequenceHandle Component::StartSequence(Sequence seq) {
    // An inactive object cannot run sequences; the request is dropped, not kept for when the
    // object wakes up.
    if (!gameObject_->activeInHierarchy() || IsDestroyed()) return {};
    return engine().sequences().Start(this, std::move(seq));
}

void Component::StopAllSequences() {
    engine().sequences().StopOwnedBy(this);
}

InvokeHandle Component::Invoke(std::function<void()> fn, float delaySeconds) {
    // Unlike StartSequence, this does not ask whether the object is active.
    return engine().sequences().Invoke(this, std::move(fn), delaySeconds, -1.0f);
}

InvokeHandle Component::InvokeRepeating(std::function<void()> fn, float delaySeconds,
                                        float periodSeconds) {
    return engine().sequences().Invoke(this, std::move(fn), delaySeconds, periodSeconds);
}

void Component::CancelInvoke() {
    engine().sequences().CancelInvokesOf(this);
}
bool Component::IsInvoking() const {
    return engine().sequences().HasInvokesOf(this);
}

namespace {
std::map<std::string, int>& OrderTable() {
    static std::map<std::string, int> t;
    return t;
}
}  // namespace

int ExecutionOrderOf(const std::string& typeName) {
    auto it = OrderTable().find(typeName);
    return it == OrderTable().end() ? 0 : it->second;
}

void SetExecutionOrder(const std::string& typeName, int order) {
    OrderTable()[typeName] = order;
}

}  // namespace sl
