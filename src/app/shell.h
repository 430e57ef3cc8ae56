#pragma once
// What the app needs of a shell. The headless shell lives here; the desktop shell is in
// platform/desktop and is linked in only where its libraries exist.
#include "app/options.h"

namespace sl {

class Engine;
class ScenarioRunner;

// Runs frames on the virtual clock until the bound in the options, the scenario's end or a
// quit request. Returns the exit status.
int RunHeadless(Engine& engine, const AppOptions& options, ScenarioRunner* scenario);

// True when a display is there to open a window on.
bool DisplayAvailable();

}  // namespace sl
