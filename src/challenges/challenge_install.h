#pragma once
// Puts the challenges into a free-roam scene: reads the content (assets/challenges/), registers
// the starter and course templates, builds the challenge HUD, makes this scene's families,
// plugs the lifecycle into the scene's MenuController and places the starters (or, in a
// drive-mode run, starts its next challenge).
namespace sl {

class Engine;

// Throws JsonError (naming the file and the field) for broken content, and UiBindError for a
// broken HUD layout; the scene builder reports either and leaves for the garage.
void InstallChallenges(Engine& engine);

}  // namespace sl
