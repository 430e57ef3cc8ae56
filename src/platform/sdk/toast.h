#pragma once
// Short platform toast messages: a log line always, and the latest text for the desktop shell to
// show for a moment.
#include <string>
#include <string_view>

namespace sl {

class Engine;

struct ToastState {
    std::string text;
    double shownAt = -1;                     // real seconds; < 0 when no toast was shown
    static constexpr double kSeconds = 2.0;  // how long a toast stays, real time
};

void ShowPlatformToast(Engine& engine, std::string_view text);
// The toast on screen now, if any.
const ToastState* CurrentToast(Engine& engine);

}  // namespace sl
