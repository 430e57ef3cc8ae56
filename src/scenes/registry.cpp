#include "scenes/registry.h"

#include "platform/core/engine.h"

namespace sl {

void InstallGame(Engine& engine, const GameInstallOptions& options) {
    (void)options;
    (void)engine;
    // Platform systems, in frame-hook order, and the scenes of the build list are added here
    // as they come into the game.
}

}  // namespace sl
