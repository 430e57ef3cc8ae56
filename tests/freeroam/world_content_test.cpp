// The shipped world loads and holds what free roam needs; broken content is refused with the
// file and the field named.
#include <gtest/gtest.h>

#include <functional>
#include <nlohmann/json.hpp>
#include <set>

#include "freeroam/mini_map.h"
#include "freeroam/world_content.h"
#include "platform/json/json.h"
#include "platform/render/texture.h"

namespace sl {
namespace {

// Checks the world data from three sides, all starting from this one file. The loaded world must
// meet minimum sizes and contain the named roads and pickups. Parsed JSON is then damaged one
// field at a time, and the reader must throw a JsonError that points at the damage. Finally the
// painted mini map is sampled at world positions taken from the same content, so the checks follow
// the data if the layout moves.
const std::string kWorld = std::string(SL_TEST_ASSETS) + "/world/world.json";

TEST(WorldContent, ShippedWorldHoldsEveryArea) {
    const WorldContent w = LoadWorldContent(kWorld);
    EXPECT_GE(w.size.x, 2000);
    EXPECT_GE(w.size.y, 2000);
    EXPECT_GE(w.city.Bounds().sizeX, 1000);
    for (const auto& layout : w.cashLayouts) EXPECT_GE(layout.size(), size_t(kMinCashPerLayout));
    std::set<std::string> roads;
    for (const RoadSpec& r : w.roads) roads.insert(r.name);
    for (const char* c : {"PortCity", "CityAirport", "CityOffroad", "AirportOffroad"})
        EXPECT_TRUE(roads.count(c)) << c;
    EXPECT_FALSE(w.diamonds.empty());
    EXPECT_FALSE(w.tnt.empty());
    EXPECT_FALSE(w.restartZones.empty());
    // One ramp tall enough for jumps past 50 m, one for the city's 10 m jumps.
    float tallest = 0;
    // Starting from 0 means a world with no ramps fails the height check too.
    for (const RampSpec& r : w.ramps) tallest = std::max(tallest, r.height);
    EXPECT_GE(tallest, 5);
}

// One way to spoil valid content: edit changes a good document in place, and field is searched for
// as a substring of the error, so "roads[1]" also accepts a message naming something inside that
// road.
struct BadCase {
    const char* what;
    std::function<void(Json&)> edit;
    const char* field;  // must appear in the message
};

TEST(WorldContent, BrokenContentIsRefusedNamingTheField) {
    const Json good = LoadJsonFile(kWorld);
    const BadCase cases[] = {
        {"a duplicate diamond", [](Json& j) { j["diamonds"][1]["id"] = j["diamonds"][0]["id"]; },
         "diamonds[1].id"},
        {"a thin cash layout",
         [](Json& j) {
             // Json::array keeps the single entry inside a list, while the nested key and value
             // pairs become one object. Its count of 19 must fall short of the minimum for a
             // layout.
             j["cashLayouts"][2] =
                 Json::array({{{"from", {0, 1, 0}}, {"to", {9, 1, 0}}, {"count", 19}}});
         },
         "cashLayouts[2]"},
        {"a diagonal road",
         [](Json& j) {
             j["roads"][0]["to"] = {100, 100};
         },
         "roads[0].to"},
        {"a misspelt key", [](Json& j) { j["city"]["blokSize"] = 100; }, "blokSize"},
        {"a small map",
         [](Json& j) {
             j["size"] = {1500, 2400};
         },
         "size"},
        {"a restart zone without points",
         [](Json& j) { j["restartZones"][0]["points"] = Json::array(); }, "restartZones[0].points"},
        {"a plaza outside the grid",
         [](Json& j) {
             j["city"]["plazas"][0] = {40, 1};
         },
         "city.plazas[0]"},
        {"a connection without the areas it is seen from",
         [](Json& j) { j["roads"][1].erase("seenFrom"); }, "roads[1]"},
        {"an area nobody knows", [](Json& j) { j["roads"][0]["seenFrom"][1] = "harbour"; },
         "roads[0].seenFrom[1]"},
        {"a missing area volume", [](Json& j) { j["areas"].erase("airport"); }, "areas.airport"},
    };
    for (const BadCase& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh copy for each case keeps the edits from piling up; otherwise an earlier fault
        // could be the one reported.
        Json j = good;
        c.edit(j);
        try {
            // The name passed here is only a label for messages, and the check below expects to
            // find it there.
            ReadWorldContent(JsonReader(j, "world.json"));
            // Reached only if nothing was thrown. The failure is not fatal, so the remaining cases
            // still run.
            ADD_FAILURE() << "accepted";
        } catch (const JsonError& e) {
            const std::string m = e.what();
            EXPECT_NE(m.find("world.json"), std::string::npos) << m;
            EXPECT_NE(m.find(c.field), std::string::npos) << m;
        }
    }
}

// The corner map shows the city's blocks and streets, the sea and the garage where they are.
TEST(MiniMap, PaintsTheWorldWhereItIs) {
    const WorldContent w = LoadWorldContent(kWorld);
    const int size = 240;  // 10 m a pixel
    auto map = PaintMiniMap(w, size);
    // World coordinates have their origin at the map's centre, so half the size is added before
    // scaling to pixels: on a side of 2400, x = 0 gives 1200 / 2400 * 240 = 120. The far edge
    // itself would give 240, one past the last pixel, so samples must lie inside it.
    auto at = [&](float x, float z) {
        return map->GetPixel(int((x + w.size.x / 2) / w.size.x * size),
                             int((z + w.size.y / 2) / w.size.y * size));
    };
    const CitySpec& c = w.city;
    const Color block = at(c.StreetX(2) + c.Pitch() / 2, c.StreetZ(2) + c.Pitch() / 2);
    const Color street = at(c.StreetX(3), c.StreetZ(2) + c.Pitch() / 2);
    // Colours are compared by margins between channels, not exact values, so the palette can shift
    // a little without failing.
    EXPECT_GT(block.r, street.r + 0.2f);
    const Color sea = at(w.port.area.maxX() + 100, w.port.area.minZ + 100);
    EXPECT_GT(sea.b, sea.r + 0.2f);
    const Color gara = at(w.gara.position.x, w.gara.position.z);
    EXPECT_GT(gara.r, 0.9f);
    EXPECT_LT(gara.b, 0.3f);
}

}  // namespace
}  // namespace sl
