#include "platform/sdk/toast.h"

#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/sdk/ad_sandbox.h"

namespace sl {
namespace {

// Kept per engine as a system, so that a new engine (a test) starts without a toast.
class ToastSystem : public EngineSystem {
  public:
    ToastState state;
};

}  // namespace

void ShowPlatformToast(Engine& engine, std::string_view text) {
    Log::Info("toast: " + std::string(text));
    ToastSystem* t = engine.GetSystem<ToastSystem>();
    if (!t) t = &engine.AddSystem<ToastSystem>();
    t->state.text = std::string(text);
    t->state.shownAt = engine.time().unscaledTime;
    if (AdSandbox* s = engine.GetSystem<AdSandbox>())
        s->Record("toast", "call", "ShowToast", "", std::string(text));
}

const ToastState* CurrentToast(Engine& engine) {
    ToastSystem* t = engine.GetSystem<ToastSystem>();
    if (!t || t->state.shownAt < 0) return nullptr;
    if (engine.time().unscaledTime - t->state.shownAt > ToastState::kSeconds) return nullptr;
    return &t->state;
}

}  // namespace sl
