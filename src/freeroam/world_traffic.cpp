/*
 * Turns the city's street grid into a graph of one-way lanes and starts the traffic that drives on
 * it. StartTraffic gives a TrafficSystem its lanes, the player and one shared set of meshes and
 * materials, then a callback that fits a built car with LightCarAICtrl and with flares on its head
 * lamps. From then on the car's Update reads the sky's hour, switches the lamps and refreshes the
 * glows while they burn.
 */
#include "freeroam/world_traffic.h"

#include <map>
#include <tuple>

#include "freeroam/lens_flares.h"
#include "freeroam/world_builder.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/packages/time_of_day_sky.h"
#include "platform/render/lens_flare.h"
#include "platform/render/material.h"
#include "platform/render/mesh.h"

namespace sl {

std::vector<TrafficLane> CityLanes(const CitySpec& c) {
    // One way's lanes share half the street: a 12 m street with 2 lanes per side gives lanes 3 m
    // wide, centred 1.5 m and 4.5 m from the middle line.
    const float laneWidth = c.streetWidth * 0.5f / float(c.lanesPerSide);
    const float stop = c.streetWidth * 0.5f;
    auto node = [&](int i, int j) { return Vec3(c.StreetX(i), 0.02f, c.StreetZ(j)); };
    // Finds a lane's place in `lanes` from its start node, end node and lane number; `keys` holds
    // the same facts the other way round, by place.
    std::map<std::tuple<int, int, int, int, int>, int> index;
    std::vector<std::tuple<int, int, int, int, int>> keys;
    std::vector<TrafficLane> lanes;
    const int dirs[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
    auto inside = [&](int i, int j) {
        return i >= 0 && j >= 0 && i <= c.blocksX && j <= c.blocksZ;
    };
    for (int i = 0; i <= c.blocksX; ++i)
        for (int j = 0; j <= c.blocksZ; ++j)
            for (const auto& d : dirs) {
                const int ni = i + d[0], nj = j + d[1];
                if (!inside(ni, nj)) continue;
                const Vec3 a = node(i, j), b = node(ni, nj);
                const Vec3 dir = glm::normalize(b - a);
                // Swaps sides when the direction flips: heading +z gives +x, heading -z gives -x.
                // That keeps the two ways of one street on opposite sides of its middle line.
                const Vec3 right(dir.z, 0, -dir.x);
                for (int k = 0; k < c.lanesPerSide; ++k) {
                    const Vec3 off = right * (laneWidth * (float(k) + 0.5f));
                    TrafficLane l;
                    // Both ends are drawn back by half a street width, so a lane covers the
                    // stretch between two junctions and not the junctions themselves.
                    l.from = a + dir * stop + off;
                    l.to = b - dir * stop + off;
                    index[{i, j, ni, nj, k}] = int(lanes.size());
                    keys.emplace_back(i, j, ni, nj, k);
                    lanes.push_back(l);
                }
            }
    // Links need a second pass, since a lane may continue into one that the first pass had not yet
    // made. Each lane keeps its number k across the junction. In a grid of 1 by 1 blocks every
    // corner has two streets, so each lane gets exactly one follower; at an inner crossing it gets
    // three.
    for (size_t n = 0; n < lanes.size(); ++n) {
        const auto [i, j, bi, bj, k] = keys[n];
        for (const auto& d : dirs) {
            const int ci = bi + d[0], cj = bj + d[1];
            if (!inside(ci, cj) || (ci == i && cj == j)) continue;
            // The key is sure to exist, because the first pass made lanes for every pair of
            // neighbouring nodes inside the grid. A missing key would silently insert 0 and link
            // to the first lane.
            lanes[n].next.push_back(index[{bi, bj, ci, cj, k}]);
        }
    }
    return lanes;
}

namespace {
// A glow on each head lamp, shown by HeadLightAICtrl to a player in front of the car. The glow
// is a flare on the lamp itself: no object more for the car to carry along.
HeadLightAICtrl* AddHeadLampGlows(GameObject& car) {
    // Returns null for a car without a TrafficCar or without head lights, and adds nothing to it.
    TrafficCar* tc = car.GetComponent<TrafficCar>();
    GameObject* head = tc ? tc->headLights.get() : nullptr;
    if (!head) return nullptr;
    HeadLightAICtrl& ctrl = car.AddComponent<HeadLightAICtrl>();
    ctrl.centerTrs = car;
    int n = 0;
    for (Transform* lamp : head->transform().Children()) {
        LensFlare& f = lamp->gameObject().AddComponent<LensFlare>();
        f.color = Color(1, 0.95f, 0.8f, 1);
        f.brightness = 0.55f;
        f.SetEnabled(false);
        (n++ == 0 ? ctrl.leftLight : ctrl.rightLight) = lamp->gameObject();
        if (n == 2) break;
    }
    return &ctrl;
}
}  // namespace

// The flares sit on children of the head light object, so it is made active before the glows are
// refreshed, and switching it off takes them along. Both limits of LitAt count as lit: 18.0 and
// 6.0 burn, 17.9 and 6.1 do not.
void LightCarAICtrl::Update() {
    GameObject* h = headLight.get();
    TimeOfDaySky* s = sky.get();
    if (!h || !s) return;
    const bool lit = LitAt(s->hour);
    if (h->activeSelf() != lit) h->SetActive(lit);
    if (lit)
        if (HeadLightAICtrl* lamps = headLamps.get()) lamps->Refresh();
}

TrafficSystem& StartTraffic(Engine& e, WorldKit& kit, GameObject& holder, GameObject& player,
                            TimeOfDaySky* sky) {
    (void)e;
    TrafficSystem& t = holder.AddComponent<TrafficSystem>();
    t.lanes = CityLanes(kit.content->city);
    t.player = player;
    TrafficLook& look = t.look;
    look.body = kit.meshes.Box({1, 1, 1});
    look.cabin = look.body;
    look.lamp = look.body;
    look.wheel = kit.meshes.Cylinder(0.5f, 1);
    const Color paints[6] = {{0.8f, 0.8f, 0.82f, 1}, {0.1f, 0.1f, 0.12f, 1},
                             {0.6f, 0.1f, 0.1f, 1},  {0.15f, 0.3f, 0.6f, 1},
                             {0.9f, 0.75f, 0.2f, 1}, {0.3f, 0.45f, 0.35f, 1}};
    for (const Color& c : paints) {
        auto m = std::make_shared<Material>("Standard", "TrafficPaint");
        m->SetColor(c);
        m->SetFloat("_Glossiness", 0.7f);
        m->SetFloat("_Metallic", 0.4f);
        look.paints.push_back(m);
    }
    look.glass = std::make_shared<Material>("Standard", "TrafficGlass");
    look.glass->SetColor(Color(0.12f, 0.15f, 0.2f, 1));
    look.glass->SetFloat("_Glossiness", 0.9f);
    look.tyre = std::make_shared<Material>("Standard", "TrafficTyre");
    look.tyre->SetColor(Color(0.06f, 0.06f, 0.06f, 1));
    look.headLamp = std::make_shared<Material>("Unlit/Color", "TrafficHeadLamp");
    look.headLamp->SetColor(Color(1, 0.97f, 0.85f, 1));
    look.tailLamp = std::make_shared<Material>("Unlit/Color", "TrafficTailLamp");
    look.tailLamp->SetColor(Color(0.9f, 0.05f, 0.05f, 1));
    // Without a sky the Ref stays empty, and LightCarAICtrl::Update then returns at once, leaving
    // the lamps as they were built.
    Ref<TimeOfDaySky> skyRef = sky ? Ref<TimeOfDaySky>(*sky) : Ref<TimeOfDaySky>();
    // The Ref is captured by value because the callback runs after this function's locals are
    // gone.
    t.onCarBuilt = [skyRef](GameObject& car) {
        LightCarAICtrl& l = car.AddComponent<LightCarAICtrl>();
        if (TrafficCar* tc = car.GetComponent<TrafficCar>()) l.headLight = tc->headLights;
        l.sky = skyRef;
        if (HeadLightAICtrl* lamps = AddHeadLampGlows(car)) l.headLamps = *lamps;
    };
    return t;
}

}  // namespace sl
