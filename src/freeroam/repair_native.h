#pragma once
// The native ad strip under the repair popup's two buttons: while the popup is open it shows the
// ad system's held native ad (asking for one, and looking again once a second, while none is
// held); closing the popup takes it down.
#include "platform/core/component.h"

namespace sl {

class Engine;
class GameObject;
class NativeUI;

class RepairNativeAd : public Component {
  public:
    Ref<NativeUI> view;
    float retrySeconds = 1;  // real time
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;
    void VisitFields(FieldVisitor& v) const override;

  private:
    void TryShow();
    double nextTry_ = 0;
};

// Builds the strip under `repairPopup` and the component that fills it; returns the view.
NativeUI& BuildRepairNativeView(Engine& engine, GameObject& repairPopup);

}  // namespace sl
