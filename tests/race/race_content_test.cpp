/*
 * Checks the circuit and car loaders from both sides: the shipped JSON must load into a raceable
 * set, and broken JSON must be refused with an error that points at the fault. The first test
 * turns the loaded markers into a WaypointRoute, so lap length and grid order are judged along the
 * route itself. The second builds small JSON texts in memory and passes them through ParseJson and
 * JsonReader into ReadRaceCircuit or ReadRaceCars. A case passes when a JsonError comes out whose
 * text holds the expected fragment.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "platform/json/json.h"
#include "race/race_content.h"
#include "race/waypoint_route.h"

namespace sl {
namespace {

TEST(RaceContent, ShippedCircuitAndCarsLoad) {
    const RaceCircuitData c = LoadRaceCircuit(SL_TEST_ASSETS);
    WaypointRoute route(c.markers, c.smoothNodes);
    EXPECT_GE(route.Length(), 1500.0f);
    ASSERT_EQ(c.grid.size(), 4u);
    // Every slot is behind the start line (marker 0, facing along the route), so no car has a
    // head start on its first lap.
    const RoutePoint start = route.GetRoutePoint(0);
    for (const RaceGridSlot& slot : c.grid)
        EXPECT_LT(glm::dot(slot.position - start.position, start.direction), 0);

    const std::vector<RaceCarData> cars = LoadRaceCars(SL_TEST_ASSETS);
    // Stops the test on a wrong count, because cars[0] is indexed straight after and an empty list
    // must not get that far.
    ASSERT_EQ(cars.size(), 4u);
    EXPECT_TRUE(cars[0].player);
    EXPECT_TRUE(cars[0].engine._isPlayer);
    for (const RaceCarData& car : cars) {
        // Samples the curve in mid-range, so a curve that loaded empty or flat at zero fails here
        // with the car's name.
        EXPECT_GT(car.engine._engineTorqueCurve.Evaluate(3000), 100) << car.name;
        EXPECT_FALSE(car.engine._gearRatios.empty());
        EXPECT_FLOAT_EQ(car.engine._suspensionRange, 0.2f) << car.name;  // the shipped travel
    }
}

TEST(RaceContent, BadContentIsRefusedNamingTheField) {
    // A valid grid shared by the cases whose fault lies elsewhere, so the grid can't be what gets
    // them refused.
    const std::string grid =
        R"("grid": [{"position": [0,0,-5], "heading": 0}, {"position": [0,0,-10], "heading": 0},
                                         {"position": [0,0,-15], "heading": 0}, {"position": [0,0,-20], "heading": 0}])";
    struct Case {
        std::string json;
        // Only a fragment of the expected error, matched with find, so the wording around it may
        // change without breaking the case.
        std::string message;
    };
    // Each entry departs from a valid circuit in one respect. The "lapz" case keeps a proper
    // "laps" too, so the unknown key alone is at fault, not a missing one. In the eight-marker
    // case every coordinate stays within 5000 on its axis, yet the legs add up to about 77.7 km,
    // so the limit on the whole lap has to catch it.
    const Case circuits[] = {
        {R"({"name": "x", "laps": 3, "markers": [[0,0,0],[10,0,0]], )" + grid + "}",
         "at least 3 markers"},
        {R"({"name": "x", "laps": 3, "markers": [[0,0,0],[10,0,0],[10,0,0],[0,0,10]], )" + grid +
             "}",
         "markers[1]: marker 1 lies on the next marker"},
        {R"({"name": "x", "laps": 0, "markers": [[0,0,0],[10,0,0],[0,0,10]], )" + grid + "}",
         "laps"},
        {R"({"name": "x", "laps": 3, "markers": [[0,0,0],[10,0,0],[0,0,10]], "grid": []})",
         "4 slots"},
        {R"({"name": "x", "lapz": 3, "laps": 3, "markers": [[0,0,0],[10,0,0],[0,0,10]], )" + grid +
             "}",
         "lapz"},
        // A slipped digit would make a scene of hundreds of kilometres of road and walls.
        {R"({"name": "x", "laps": 3, "markers": [[0,0,0],[10,0,0],[0,0,-210000]], )" + grid + "}",
         "markers[2]: a marker must lie within 5000 m"},
        {R"({"name": "x", "laps": 3, "markers": [[-4900,0,-4900],[4900,0,-4900],[4900,0,4900],
             [-4900,0,4900],[-4900,0,-4800],[4800,0,-4800],[4800,0,4800],[-4800,0,4800]], )" +
             grid + "}",
         "markers: the lap is"},
        {R"({"name": "x", "laps": 3, "markers": [[0,0,0],[10,0,0],[0,0,10]], "grid": [
             {"position": [0,0,-5], "heading": 0}, {"position": [0,0,-10], "heading": 0},
             {"position": [0,0,-15], "heading": 0}, {"position": [0,0,9e9], "heading": 0}]})",
         "grid[3].position"},
    };
    for (const Case& c : circuits) {
        try {
            ReadRaceCircuit(JsonReader(ParseJson(c.json, "circuit.json"), "circuit.json"));
            // Reached only when the reader accepts the bad text; without it, a case that throws
            // nothing would pass unnoticed.
            ADD_FAILURE() << "accepted: " << c.json;
        } catch (const JsonError& e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
            EXPECT_NE(std::string(e.what()).find("circuit.json"), std::string::npos) << e.what();
        }
    }
    // A valid opponent: it has no "player" key. The faulty cars below are copies of it with one
    // value changed or added.
    const std::string car =
        R"({"name": "A", "colour": [1,0,0], "massKg": 1200, "torqueCurve": [[1000, 200]],
                                "gearRatios": [2.0], "diffRatio": 3.4, "topSpeed": 180, "brakeTorque": 1000})";
    const std::string player = R"({"name": "P", "player": true, "colour": [1,0,0], "massKg": 1200,
                                "torqueCurve": [[1000, 200]], "gearRatios": [2.0], "diffRatio": 3.4, "topSpeed": 180,
                                "brakeTorque": 1000})";
    // Apart from the first two cases, the fault sits in the fourth car behind three valid ones, so
    // the index in "cars[3]" proves that the error path follows the list. The torque case falls
    // from 3000 to 2000 rpm and must blame key 1, the one that breaks the order.
    const Case carLists[] = {
        {R"({"cars": [)" + player + "," + car + "," + car + "]}", "4 cars"},
        {R"({"cars": [)" + car + "," + player + "," + car + "," + car + "]}",
         "cars[0]: the first car must be the player's"},
        {R"({"cars": [)" + player + "," + car + "," + car +
             R"(, {"name": "B", "colour": [1,0,0], "massKg": 1200,
            "torqueCurve": [[3000, 200], [2000, 250]], "gearRatios": [2.0], "diffRatio": 3.4, "topSpeed": 180,
            "brakeTorque": 1000}]})",
         "cars[3].torqueCurve[1]: torque keys must rise in rpm"},
        {R"({"cars": [)" + player + "," + car + "," + car +
             R"(, {"name": "B", "colour": [1,0,0], "massKg": 1200,
            "torqueCurve": [[1000, 200]], "gearRatios": [2.0, 0], "diffRatio": 3.4, "topSpeed": 180,
            "brakeTorque": 1000}]})",
         "cars[3].gearRatios[1]: a gear ratio must be above 0"},
        {R"({"cars": [)" + player + "," + car + "," + car +
             R"(, {"name": "B", "colour": [1,0,0], "massKg": 1200,
            "torqueCurve": [[1000, 200]], "gearRatios": [2.0], "diffRatio": 3.4, "topSpeed": 180,
            "brakeTorque": 1000, "suspension": {"range": 0}}]})",
         "cars[3].suspension.range"},
        {R"({"cars": [)" + player + "," + car + "," + car +
             R"(, {"name": "B", "colour": [1,0,0], "massKg": 1200,
            "torqueCurve": [[1000, 200]], "gearRatios": [2.0], "diffRatio": 3.4, "topSpeed": 180,
            "brakeTorque": 1000, "suspension": {"stiffness": 5}}]})",
         "stiffness"},
    };
    for (const Case& c : carLists) {
        try {
            ReadRaceCars(JsonReader(ParseJson(c.json, "cars.json"), "cars.json"));
            ADD_FAILURE() << "accepted: " << c.json;
        } catch (const JsonError& e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
        }
    }
}

}  // namespace
}  // namespace sl
