/*
 * Declares the scene object and defines its component templates, which have to be visible wherever
 * they are used. AddComponent builds the component, works out at compile time which engine hooks
 * its type overrides, and hands both to AttachComponent. The lookups filter with dynamic_cast, so
 * asking for a base class also finds derived components, and they skip destroyed ones. The
 * searches over children or parents repeat the single-object lookup along the Transform links.
 */
#pragma once
// A named scene object: tag, layer, active flag, transform and the components it owns.
#include <memory>
#include <string>
#include <string_view>
#include <typeinfo>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/object.h"
#include "platform/core/transform.h"

namespace sl {

class Engine;
class Scene;

// Entries are never removed from the table behind this, and its strings do not move when it grows,
// so components can keep a pointer to the result.
const std::string& InternTypeName(const std::type_info& type);

class GameObject : public Object, public FieldSource {
  public:
    GameObject(Engine& engine, std::string name);
    ~GameObject() override;

    Engine& engine() const { return engine_; }
    Transform& transform() { return transform_; }
    const Transform& transform() const { return transform_; }

    const std::string& name() const { return name_; }
    void SetName(std::string n) { name_ = std::move(n); }
    const std::string& tag() const { return tag_; }
    void SetTag(std::string t) { tag_ = std::move(t); }
    bool CompareTag(std::string_view t) const { return tag_ == t; }
    int layer() const { return layer_; }
    void SetLayer(int layer) {
        // Compared before the assignment, so setting the same layer again does not count as a
        // change.
        if (layer != layer_ && transform_.watched_) ++Transform::watchedChanges_;
        layer_ = layer;
    }
    // Sets the layer of this object and every descendant.
    void SetLayerRecursively(int layer);

    bool activeSelf() const { return activeSelf_; }
    // A cached value: true only if this object and all its ancestors have activeSelf set. An
    // object can therefore be active itself and still inactive here.
    bool activeInHierarchy() const { return activeInHierarchy_; }
    void SetActive(bool active);

    Scene* scene() const { return scene_; }
    uint64_t CreationIndex() const { return seq_; }

    // ---- components ----
    template <class T, class... Args>
    T& AddComponent(Args&&... args);
    template <class T>
    T* GetComponent() const;
    template <class T>
    std::vector<T*> GetComponents() const;
    // Searches this object and its descendants, depth first in child order.
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const;
    template <class T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;
    template <class T>
    T* GetComponentInParent() const;
    // The raw list, which can still hold destroyed components; callers have to test IsDestroyed
    // themselves, as the lookups do.
    const std::vector<std::unique_ptr<Component>>& Components() const { return components_; }
    Component* FindComponentByTypeName(std::string_view typeName) const;

    void VisitFields(FieldVisitor& v) const override;

  private:
    friend class Engine;
    friend class Transform;
    void AttachComponent(std::unique_ptr<Component> c, const std::type_info& type, uint32_t phases);
    void OnParentChanged();
    void RefreshActiveInHierarchy();

    Engine& engine_;
    // Constructed with a reference to this object before the members declared below it exist, so
    // its constructor must not use them.
    Transform transform_;
    std::string name_;
    std::string tag_ = "Untagged";
    int layer_ = 0;
    bool activeSelf_ = true;
    bool activeInHierarchy_ = true;
    Scene* scene_ = nullptr;
    uint64_t seq_ = 0;
    // Declared last and so destroyed first: the transform, name and tag still exist while
    // component destructors run.
    std::vector<std::unique_ptr<Component>> components_;
};

// ---- templates ----

namespace detail {
// Finds overridden hooks from the type of a member pointer. If T inherits Update untouched,
// &T::Update is a void (Component::*)(); if T or a class between it and Component declares its
// own, the pointer names that class and the bit is set. Each hook must be accessible here and not
// overloaded, or taking its address does not compile.
template <class T>
constexpr uint32_t PhasesOf() {
    uint32_t p = 0;
    if constexpr (!std::is_same_v<decltype(&T::Update), void (Component::*)()>) p |= kPhaseUpdate;
    if constexpr (!std::is_same_v<decltype(&T::FixedUpdate), void (Component::*)()>)
        p |= kPhaseFixedUpdate;
    if constexpr (!std::is_same_v<decltype(&T::LateUpdate), void (Component::*)()>)
        p |= kPhaseLateUpdate;
    using CollisionHook = void (Component::*)(const Collision&);
    // One bit covers enter, stay and exit, so overriding a single one of them is enough to set it.
    if constexpr (!std::is_same_v<decltype(&T::OnCollisionEnter), CollisionHook> ||
                  !std::is_same_v<decltype(&T::OnCollisionStay), CollisionHook> ||
                  !std::is_same_v<decltype(&T::OnCollisionExit), CollisionHook>)
        p |= kHearsCollisions;
    using TriggerHook = void (Component::*)(Collider&);
    if constexpr (!std::is_same_v<decltype(&T::OnTriggerEnter), TriggerHook> ||
                  !std::is_same_v<decltype(&T::OnTriggerStay), TriggerHook> ||
                  !std::is_same_v<decltype(&T::OnTriggerExit), TriggerHook>)
        p |= kHearsTriggers;
    return p;
}
}  // namespace detail

template <class T, class... Args>
T& GameObject::AddComponent(Args&&... args) {
    static_assert(std::is_base_of_v<Component, T>, "components derive from sl::Component");
    // The constructor of T runs before AttachComponent sets the owner, type name and phases, so
    // none of these can be used inside it.
    auto c = std::make_unique<T>(std::forward<Args>(args)...);
    T& ref = *c;
    // The type and phases come from T here, because AttachComponent sees only a Component pointer.
    AttachComponent(std::move(c), typeid(T), detail::PhasesOf<T>());
    return ref;
}

// With several matches the first in the component list wins; null if there is none.
template <class T>
T* GameObject::GetComponent() const {
    for (auto& c : components_)
        if (auto* t = dynamic_cast<T*>(c.get()); t && !c->IsDestroyed()) return t;
    return nullptr;
}

template <class T>
std::vector<T*> GameObject::GetComponents() const {
    std::vector<T*> out;
    for (auto& c : components_)
        if (auto* t = dynamic_cast<T*>(c.get()); t && !c->IsDestroyed()) out.push_back(t);
    return out;
}

template <class T>
T* GameObject::GetComponentInChildren(bool includeInactive) const {
    // An inactive object ends the search for its whole subtree, since none of its descendants can
    // be active in the hierarchy.
    if (!includeInactive && !activeInHierarchy_) return nullptr;
    if (T* t = GetComponent<T>()) return t;
    for (Transform* c : transform_.Children())
        if (T* t = c->gameObject().GetComponentInChildren<T>(includeInactive)) return t;
    return nullptr;
}

template <class T>
std::vector<T*> GameObject::GetComponentsInChildren(bool includeInactive) const {
    std::vector<T*> out;
    if (!includeInactive && !activeInHierarchy_) return out;
    // Own components come before those of the children, so the result is in depth-first order with
    // parents first.
    for (T* t : GetComponents<T>()) out.push_back(t);
    for (Transform* c : transform_.Children())
        for (T* t : c->gameObject().GetComponentsInChildren<T>(includeInactive)) out.push_back(t);
    return out;
}

template <class T>
T* GameObject::GetComponentInParent() const {
    // Starts at this object, not at its parent, and pays no attention to active flags.
    for (const Transform* t = &transform_; t; t = t->Parent())
        if (T* c = t->gameObject().GetComponent<T>()) return c;
    return nullptr;
}

// Defined here because it needs the complete GameObject type. It follows the owner pointer that
// AttachComponent sets.
template <class T>
T* Component::GetComponent() const {
    return gameObject_->GetComponent<T>();
}

// A referenced object shown or hidden; nothing when it is gone.
inline void Show(const Ref<GameObject>& obj, bool on) {
    if (GameObject* o = obj.get()) o->SetActive(on);
}
// Whether a referenced object is there and shown itself (whatever its parents).
inline bool Shown(const Ref<GameObject>& obj) {
    const GameObject* o = obj.get();
    return o && o->activeSelf();
}

}  // namespace sl
