#pragma once
// The dashboards and screens of the drift extreme, the speed camera and the street show: one
// layout (assets/ui/challenge_families.json) loaded once per scene under the challenge HUD,
// and the binding of its widgets to each family's component.
#include "platform/core/component.h"

namespace sl {

class Engine;
class MenuController;
class DriftExtreme;
class SpeedCamera;
class StreetShow;
class ChallengeMapMarkers;

class FamilyHud : public Component {
  public:
    Ref<GameObject> root;  // "ChallengeFamilies": the widgets, hidden with the dashboards
    // Where the families' components live: always active, so their timed steps (the boost,
    // the smash label, the photo) carry on behind the pause panel as the clock allows.
    Ref<GameObject> host;
    Ref<ChallengeMapMarkers> markers;  // the cursors on the minimap (none without a map)

    // The scene's family HUD under `hud`, loaded the first time a family asks for it.
    static FamilyHud& Ensure(Engine& engine, GameObject& hud);
    // The same, with the cursors of the map following `mc`'s starters.
    static FamilyHud& Ensure(Engine& engine, GameObject& hud, MenuController& mc);

    void BindDrift(DriftExtreme& d);
    void BindSpeedCamera(SpeedCamera& s);
    void BindStreetShow(StreetShow& s);
};

}  // namespace sl
