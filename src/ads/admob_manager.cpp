/*
 * Registers the first instance as the shared one, keeps it across scene loads, and passes small
 * requests on to the ad sandbox, the analytics function and the platform toast.
 */
#include "ads/admob_manager.h"

#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/sdk/ad_sandbox.h"
#include "platform/sdk/toast.h"
#include "services/firebase_event.h"

namespace sl {

Ref<AdmobManager> AdmobManager::instance;

void AdmobManager::Awake() {
    if (instance && instance.get() != this) {
        engine().Destroy(gameObject());
        return;
    }
    instance = Ref<AdmobManager>(this);
    engine().DontDestroyOnLoad(gameObject());
}

void AdmobManager::OnDestroy() {
    // A duplicate destroyed by Awake must not clear the reference to the surviving instance.
    if (instance.get() == this) instance = nullptr;
}

bool AdmobManager::CheckInternet() const {
    AdSandbox* s = engine().GetSystem<AdSandbox>();
    return s && s->profile().online;
}

void AdmobManager::LogEventFirebase(const std::string& name) {
    sl::LogEventFirebase(name, /*withLogLine=*/false);
}

void AdmobManager::ShowToast(const std::string& text) {
    ShowPlatformToast(engine(), text);
}

}  // namespace sl
