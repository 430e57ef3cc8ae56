#pragma once
// Base of everything that lives in a scene, and the handle that may outlive a call.
#include <memory>
#include <string>

namespace sl {

// An Object knows whether it still exists. Destroying one is deferred to the end of the frame;
// until then it stays readable, though it receives no further hooks.
class Object {
  public:
    Object() : alive_(std::make_shared<bool>(true)) {}
    virtual ~Object() { *alive_ = false; }
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    // True once Destroy was called; the object goes away at the end of the frame.
    bool IsDestroyed() const { return destroyRequested_; }

    const std::shared_ptr<bool>& AliveToken() const { return alive_; }

  protected:
    friend class Engine;
    bool destroyRequested_ = false;

  private:
    std::shared_ptr<bool> alive_;
};

// A handle to an object or component that reads as null once its target has been destroyed.
// Fields that outlive a call (scene references, TheManager's references) hold Ref, never raw
// pointers.
template <class T>
class Ref {
  public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* target) { Reset(target); }
    Ref(T& target) { Reset(&target); }
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    Ref(const Ref<U>& other) {
        Reset(other.get());
    }

    T* get() const { return (alive_ && *alive_) ? target_ : nullptr; }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    explicit operator bool() const { return get() != nullptr; }
    void Reset(T* target = nullptr) {
        target_ = target;
        alive_ = target ? static_cast<const Object*>(target)->AliveToken() : nullptr;
    }
    friend bool operator==(const Ref& a, const Ref& b) { return a.get() == b.get(); }
    friend bool operator==(const Ref& a, std::nullptr_t) { return a.get() == nullptr; }
    friend bool operator==(const Ref& a, const T* b) { return a.get() == b; }

  private:
    T* target_ = nullptr;
    std::shared_ptr<bool> alive_;
};

}  // namespace sl
