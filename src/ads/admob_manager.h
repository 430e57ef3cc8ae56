#pragma once
// A small companion on the facade's object: network reachability, a parameterless analytics
// event and short toast messages. One per run, like the facade.
#include <string>

#include "platform/core/component.h"
#include "platform/core/object.h"

namespace sl {

class AdmobManager : public Component {
  public:
    static Ref<AdmobManager> instance;

    bool CheckInternet() const;
    void LogEventFirebase(const std::string& name);
    void ShowToast(const std::string& text);

    void Awake() override;
    void OnDestroy() override;
};

}  // namespace sl
