#pragma once
// Base of a scene component of which one instance per type is registered. The first one created
// wins; later ones stay unregistered and do nothing in LateAwake.
#include "platform/core/component.h"
#include "platform/core/object.h"

namespace sl {

template <class T>
class SingletonAbstract : public Component {
  public:
    static inline Ref<T> Instance;

    bool IsInitialized() const { return isInitialized; }

    void Awake() override {
        if (Instance) return;
        isInitialized = false;
        Instance = static_cast<T*>(this);
        LateAwake();
    }
    void OnDestroy() override {
        isInitialized = false;
        if (Instance.get() == static_cast<T*>(this)) Instance = nullptr;
    }

  protected:
    virtual void LateAwake() = 0;
    virtual void LateStart() = 0;

    bool isInitialized = false;
};

}  // namespace sl
