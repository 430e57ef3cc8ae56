#pragma once
// Builds the free-roam scene: the world from its content, the sky, the player's car at the start
// point, the HUD with its pause panel and claim offer, and the controller and manager that run
// them.
namespace sl {

class Engine;

// A save that has never been through the garage gets the values the garage's first run writes
// (settings, the first car and its record, the welcome money), so free roam never drives with
// an unset store.
void EnsureFirstRunValues(Engine& engine);

void BuildFreeroam(Engine& engine);

}  // namespace sl
