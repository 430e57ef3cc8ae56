#pragma once
// Small helpers the lifecycle's files share.
#include <string>

#include "challenges/challenge_run.h"
#include "freeroam/menu_controller.h"
#include "platform/core/game_object.h"

namespace sl {

class PreferenceStore;
class Engine;

inline ChallengeRun& Run(const MenuController& mc) {
    return *mc.challenge;
}

// A counter: 1 when missing, else + 1.
void CountUp(PreferenceStore& p, const std::string& key);

// The car to a pose (position, yaw) at rest, the chase camera behind it.
void PlaceCar(MenuController& mc, Vec3 position, float yawDegrees);
// The car's control on or off (inputs and gearbox), handbrake released when on.
void SetCarControl(MenuController& mc, bool on);
// The starters of the world shown or hidden.
void ShowStarters(MenuController& mc, bool on);
// Slides the offer panel off screen.
void SlideOfferAway(MenuController& mc, float seconds);
// The pause panel's sub-panel for free roam, a challenge or a drive-mode run.
enum class PauseSub { freeRoam, challenge, driveMode };
void SetPauseSub(MenuController& mc, PauseSub which);
// The loading cover.
void OpenCover(MenuController& mc);
void CloseCover(MenuController& mc);

}  // namespace sl

namespace sl {
// Places the starter of a challenge at a level under the starters' parent; null when the
// family has no starter at that level (its last level is reached).
GameObject* PlaceStarter(MenuController& mc, const std::string& type, const std::string& no,
                         int32_t level);
// The offer panel's pictures as sprites "Challenges/eventTimer", "eventParkua", "eventDriff".
void RegisterOfferPictures(Engine& engine);
// Type + "Level" + eventNo.
std::string LevelKey(const EventRecord& e);
// The world's placed starter of a challenge, whatever its level; null when none stands.
GameObject* PlacedStarter(ChallengeRun& run, const EventRecord& e);
// Starts the next challenge of the garage's drive mode, or ends the run as free roam.
void OpenDriveModeRun(MenuController& mc);
}  // namespace sl
