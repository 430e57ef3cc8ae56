#pragma once
// The city's traffic: lanes from the street grid (each street carries its lanes both ways, and
// each lane continues into every street of the next junction but the one it came from), the
// traffic cars' looks, and the headlights that follow the sky's clock.
#include <vector>

#include "platform/core/component.h"
#include "platform/packages/traffic_system.h"

namespace sl {

struct CitySpec;
struct WorldKit;
class Engine;
class TimeOfDaySky;

std::vector<TrafficLane> CityLanes(const CitySpec& city);

// A traffic car's headlights burn from 18:00 to 06:00 by the sky's clock.
class HeadLightAICtrl;

class LightCarAICtrl : public Component {
  public:
    Ref<GameObject> headLight;
    Ref<HeadLightAICtrl> headLamps;  // the glows, refreshed while the lights burn
    Ref<TimeOfDaySky> sky;
    static bool LitAt(float hour) { return hour >= 18 || hour <= 6; }
    void Update() override;
};

// Starts the traffic under `holder`, around `player`.
TrafficSystem& StartTraffic(Engine& e, WorldKit& kit, GameObject& holder, GameObject& player,
                            TimeOfDaySky* sky);

}  // namespace sl
