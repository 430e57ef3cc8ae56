#pragma once
// The free-roam world as content (assets/world/world.json): a compact description from which the
// world builder makes the city grid, the port, the airport, the off-road hills, the roads that
// connect them and everything placed in them. Read and checked once, where it enters; every
// error names the file and the field.
#include <array>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/core/math_types.h"

namespace sl {

class JsonReader;

// An axis-aligned rectangle on the ground, metres: x from minX, z from minZ.
struct GroundRect {
    float minX = 0, minZ = 0, sizeX = 0, sizeZ = 0;
    float maxX() const { return minX + sizeX; }
    float maxZ() const { return minZ + sizeZ; }
    bool Contains(float x, float z) const {
        return x >= minX && x <= maxX() && z >= minZ && z <= maxZ();
    }
};

struct CitySpec {
    Vec2 origin{0, 0};  // x, z of the first street's outer edge
    int blocksX = 8, blocksZ = 8;
    float blockSize = 110;   // m, a block including its pavement
    float streetWidth = 20;  // m, kerb to kerb
    int lanesPerSide = 2;
    float heightMin = 10, heightMax = 90;  // m, buildings
    uint32_t seed = 1;
    std::vector<std::array<int, 2>> plazas;  // blocks left open (drift areas)
    GroundRect Bounds() const;
    float Pitch() const { return blockSize + streetWidth; }
    // Centre line of street i (0..blocks) along x or z.
    float StreetX(int i) const { return origin.x + streetWidth * 0.5f + float(i) * Pitch(); }
    float StreetZ(int i) const { return origin.y + streetWidth * 0.5f + float(i) * Pitch(); }
};

// A straight road between two points (axis aligned), asphalt or dirt.
struct RoadSpec {
    std::string name;
    Vec2 from{0, 0}, to{0, 0};
    float width = 14;
    bool dirt = false;
    bool tunnel = false;  // covered over its whole length (with a reverb zone)
    // For a road that joins two areas: the areas it can be seen from. It is shown while any of
    // them is (the hiding of the areas keeps it in view wherever a player could see it).
    std::vector<std::string> seenFrom;
};

// The four areas of the map, in the order the area switches know them.
enum class WorldArea { city, port, airport, offroad };
inline constexpr std::array<WorldArea, 4> kWorldAreas = {WorldArea::city, WorldArea::port,
                                                         WorldArea::airport, WorldArea::offroad};
const char* AreaName(WorldArea a);  // "city", "port", "airport", "offroad"
// PortCity, CityAirport, CityOffroad, AirportOffroad: the roads the area switches show and hide.
bool IsConnectionRoad(const std::string& name);

// Where each area is shown: while the player's car is inside its rectangle (on the ground; any
// height; the free-roam controller looks every frame). Each reaches past its area's edge by about a
// view distance, so an area is shown before anything of it can be seen and hidden only once it lies
// beyond the haze; neighbours' rectangles overlap where the player could see both.
struct AreaRegions {
    std::array<GroundRect, 4> rects;
    const GroundRect& Of(WorldArea a) const { return rects[size_t(a)]; }
    // Which areas a player at (x, z) is shown, by area.
    std::array<bool, 4> ShownAt(float x, float z) const;
};

struct PortSpec {
    GroundRect area;
    int containerRows = 6;
    int cranes = 3;
};

struct AirportSpec {
    GroundRect area;
    float runwayLength = 1600, runwayWidth = 60;
    int hangars = 4;
};

struct OffroadSpec {
    GroundRect area;
    int resolution = 65;  // height samples per side
    float hillHeight = 40;
    uint32_t seed = 3;
};

struct PlacedBox {
    Vec3 position{0, 0, 0};
    Vec3 size{1, 1, 1};
    float yaw = 0;  // degrees
};

struct RampSpec {
    Vec3 position{0, 0, 0};  // foot of the ramp, centre
    float yaw = 0;
    float length = 12, width = 8, height = 2.5f;
};

struct DiamondSpec {
    std::string id;
    Vec3 position{0, 0, 0};
};

struct TntSpec {
    Vec3 position{0, 0, 0};
    bool big = false;
};

struct RestartZoneSpec {
    PlacedBox zone;
    std::vector<Vec3> points;  // respawn points, at least one
    std::vector<float> yaws;   // one per point
};

struct NamedZoneSpec {
    PlacedBox zone;
    std::string enter, exit;  // operations of the free-roam controller called by name
};

struct WorldContent {
    std::string source;  // the file, for messages
    Vec2 size{2400, 2400};
    CitySpec city;
    std::vector<RoadSpec> roads;
    AreaRegions areas;
    PortSpec port;
    AirportSpec airport;
    OffroadSpec offroad;
    PlacedBox gara;  // the garage entrance
    Vec3 carStart{0, 0, 0};
    float carStartYaw = 0;
    std::array<std::vector<Vec3>, 5> cashLayouts;
    std::vector<DiamondSpec> diamonds;
    std::vector<RampSpec> ramps;
    std::vector<PlacedBox> boosters;
    std::vector<TntSpec> tnt;
    std::vector<RestartZoneSpec> restartZones;
    std::vector<NamedZoneSpec> zones;  // cash-bonus, gravity, reverb, area switches
    std::vector<PlacedBox> props;      // destructible props
    std::vector<PlacedBox> pointBoxes, antiBoxes;
    std::vector<Vec3> hammers, platforms, rotators;
    std::vector<Vec3> doubleScores;  // pickups that double a running stunt score
};

inline constexpr int kMinCashPerLayout = 20;

// Reads and checks a world file. Throws JsonError naming the file and the field.
WorldContent LoadWorldContent(const std::filesystem::path& file);
WorldContent ReadWorldContent(const JsonReader& root);

}  // namespace sl
