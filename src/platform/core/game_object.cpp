/*
 * Attaches components to their object and the engine, and keeps the cached active flag and scene
 * pointer right across a hierarchy. SetActive and OnParentChanged both end in
 * RefreshActiveInHierarchy, which reads the parent's cached flag and then recurses, so a parent
 * must be up to date before its children are visited.
 */
#include "platform/core/game_object.h"

#include <cxxabi.h>

#include <cstdlib>
#include <mutex>
#include <typeindex>
#include <unordered_map>

#include "platform/core/engine.h"
#include "platform/core/log.h"

namespace sl {

const std::string& InternTypeName(const std::type_info& type) {
    static std::unordered_map<std::type_index, std::string> names;
    auto it = names.find(type);
    if (it != names.end()) return it->second;
    int status = 0;
    char* demangled = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
    std::string full = (status == 0 && demangled) ? demangled : type.name();
    // __cxa_demangle returns a malloc'd buffer, or null on failure, which free accepts.
    std::free(demangled);
    // Keep the last name after namespaces, without template arguments.
    size_t lt = full.find('<');
    // Template arguments go first, so that a "::" inside them is not taken for the last one:
    // "sl::Pool<ns::Item>" becomes "sl::Pool" and then "Pool".
    std::string head = full.substr(0, lt);
    size_t colon = head.rfind("::");
    std::string shortName = colon == std::string::npos ? head : head.substr(colon + 2);
    return names.emplace(type, shortName).first->second;
}

GameObject::GameObject(Engine& engine, std::string name)
    : engine_(engine), transform_(*this), name_(std::move(name)) {}

GameObject::~GameObject() = default;

void GameObject::AttachComponent(std::unique_ptr<Component> c, const std::type_info& type,
                                 uint32_t phases) {
    // Taken before the move below; the component stays at the same heap address when the vector
    // grows.
    Component& ref = *c;
    ref.gameObject_ = this;
    ref.typeName_ = &InternTypeName(type);
    ref.phases_ = phases;
    ref.seq_ = engine_.NextSeq();
    // Looked up by the short type name, so typeName_ must be set first. The engine is told last,
    // once the component is filled in and owned.
    ref.executionOrder_ = ExecutionOrderOf(*ref.typeName_);
    components_.push_back(std::move(c));
    engine_.OnComponentAdded(ref);
}

Component* GameObject::FindComponentByTypeName(std::string_view typeName) const {
    for (auto& c : components_)
        if (!c->IsDestroyed() && c->TypeName() == typeName) return c.get();
    return nullptr;
}

void GameObject::SetLayerRecursively(int layer) {
    SetLayer(layer);
    for (Transform* c : transform_.Children()) c->gameObject().SetLayerRecursively(layer);
}

void GameObject::SetActive(bool active) {
    if (activeSelf_ == active) return;
    activeSelf_ = active;
    RefreshActiveInHierarchy();
}

// The engine hears only of real changes, but the recursion goes on in either case. It walks a copy
// of the child list, so a callback that changes the list does not disturb the loop.
void GameObject::RefreshActiveInHierarchy() {
    Transform* p = transform_.Parent();
    bool now = activeSelf_ && (!p || p->gameObject().activeInHierarchy_);
    if (now != activeInHierarchy_) {
        activeInHierarchy_ = now;
        engine_.OnActiveChanged(*this, now);
    }
    // Children follow (OnEnable/OnDisable run parent first, then children in order).
    for (Transform* c : std::vector<Transform*>(transform_.Children()))
        c->gameObject().RefreshActiveInHierarchy();
}

void GameObject::OnParentChanged() {
    // Without a parent the object keeps the scene it had.
    if (Transform* p = transform_.Parent()) {
        Scene* s = p->gameObject().scene_;
        // Only this object's scene is compared; on a difference the whole subtree is rewritten,
        // before any active change is reported.
        if (s != scene_) {
            std::vector<GameObject*> stack{this};
            while (!stack.empty()) {
                GameObject* g = stack.back();
                stack.pop_back();
                g->scene_ = s;
                for (Transform* c : g->transform_.Children()) stack.push_back(&c->gameObject());
            }
        }
    }
    RefreshActiveInHierarchy();
}

void GameObject::VisitFields(FieldVisitor& v) const {
    v("name", name_);
    v("tag", tag_);
    v("layer", layer_);
    v("activeSelf", activeSelf_);
    v("activeInHierarchy", activeInHierarchy_);
    v("position", transform_.Position());
    v("localPosition", transform_.LocalPosition());
    v("eulerAngles", transform_.EulerAngles());
    for (auto& c : components_)
        if (!c->IsDestroyed())
            v.Visit(c->TypeName(), FieldValue(static_cast<const Object*>(c.get())));
    for (Transform* c : transform_.Children())
        v.Visit(c->gameObject().name(), FieldValue(static_cast<const Object*>(&c->gameObject())));
}

}  // namespace sl
