/*
 * Turns the world's JSON description into a checked WorldContent, and answers a few questions
 * about its layout. ReadWorldContent walks the sections in order and hands the repeated shapes
 * (rectangles, boxes, point lists, roads) to small readers. Each reader first names the keys it
 * accepts, then reads and checks the values. A failed check throws, so the code after it can rely
 * on the value, and no half-read world is returned. Ground coordinates come as two-part vectors
 * whose y is the world's z.
 */
#include "freeroam/world_content.h"

#include <cmath>
#include <set>

#include "platform/json/json.h"

namespace sl {

// A row of n blocks has n + 1 streets, one on each outer side, hence the extra street width. With
// the default 8 blocks of 110 m and 20 m streets this gives 8 * 130 + 20 = 1060 m, the same as 8 *
// 110 + 9 * 20.
GroundRect CitySpec::Bounds() const {
    const float sx = float(blocksX) * Pitch() + streetWidth;
    const float sz = float(blocksZ) * Pitch() + streetWidth;
    return {origin.x, origin.y, sx, sz};
}

// These names are also keys in the world file: the "areas" section is read by them and "seenFrom"
// entries are compared with them. Changing one here changes what the file must contain. The empty
// result is for a value outside the enum.
const char* AreaName(WorldArea a) {
    switch (a) {
        case WorldArea::city:
            return "city";
        case WorldArea::port:
            return "port";
        case WorldArea::airport:
            return "airport";
        case WorldArea::offroad:
            return "offroad";
    }
    return "";
}

// The rectangles may overlap, so several areas can be shown at one point, or none. The result is
// indexed by the value of WorldArea, as rects is.
std::array<bool, 4> AreaRegions::ShownAt(float x, float z) const {
    std::array<bool, 4> shown{};
    for (size_t i = 0; i < rects.size(); ++i) shown[i] = rects[i].Contains(x, z);
    return shown;
}

// The match is exact, including case. ReadRoad uses it to insist on "seenFrom", so a misspelt
// connection road would be read as an ordinary road without that demand.
bool IsConnectionRoad(const std::string& name) {
    return name == "PortCity" || name == "CityAirport" || name == "CityOffroad" ||
           name == "AirportOffroad";
}

namespace {

GroundRect ReadRect(const JsonReader& r) {
    r.AllowOnly({"min", "size"});
    Vec2 min = r.Require<Vec2>("min");
    Vec2 size = r.Require<Vec2>("size");
    // Written as a negated comparison so that a NaN, for which every comparison is false, is
    // refused along with zero and negative sizes.
    if (!(size.x > 0 && size.y > 0)) r.Member("size").Fail("both sizes must be above 0");
    return {min.x, min.y, size.x, size.y};
}

// "enter" and "exit" are accepted here though not stored: an entry of "zones" is read as a box
// first, and ReadWorldContent then takes the two names from the same object. Without them in the
// list such an entry would be refused.
PlacedBox ReadBox(const JsonReader& r, Vec3 defaultSize) {
    r.AllowOnly({"position", "size", "yaw", "enter", "exit"});
    PlacedBox b;
    b.position = r.Require<Vec3>("position");
    b.size = r.Optional<Vec3>("size", defaultSize);
    if (!(b.size.x > 0 && b.size.y > 0 && b.size.z > 0))
        r.Member("size").Fail("every size must be above 0");
    b.yaw = r.Optional<float>("yaw", 0);
    return b;
}

// A missing key means an empty list, not an error. The default size applies to each box
// separately, when that box gives no size of its own.
std::vector<PlacedBox> ReadBoxes(const JsonReader& root, const char* key, Vec3 defaultSize) {
    std::vector<PlacedBox> out;
    if (!root.Has(key)) return out;
    for (const JsonReader& e : root.Array(key).Elements()) out.push_back(ReadBox(e, defaultSize));
    return out;
}

// The elements are bare vectors, not objects with a "position" as the boxes are.
std::vector<Vec3> ReadPoints(const JsonReader& root, const char* key) {
    std::vector<Vec3> out;
    if (!root.Has(key)) return out;
    for (const JsonReader& e : root.Array(key).Elements()) out.push_back(e.As<Vec3>());
    return out;
}

CitySpec ReadCity(const JsonReader& r) {
    r.AllowOnly({"origin", "blocks", "blockSize", "streetWidth", "lanesPerSide", "heightMin",
                 "heightMax", "seed", "plazas"});
    CitySpec c;
    c.origin = r.Require<Vec2>("origin");
    JsonReader blocks = r.Array("blocks");
    // The count is checked before the two elements are read by index.
    if (blocks.Size() != 2) blocks.Fail("expected [blocks along x, blocks along z]");
    c.blocksX = blocks.Index(0).As<int>();
    c.blocksZ = blocks.Index(1).As<int>();
    if (c.blocksX < 1 || c.blocksX > 40) blocks.Index(0).Fail("expected 1..40 blocks");
    if (c.blocksZ < 1 || c.blocksZ > 40) blocks.Index(1).Fail("expected 1..40 blocks");
    c.blockSize = r.RequireRange<float>("blockSize", 40, 400);
    c.streetWidth = r.RequireRange<float>("streetWidth", 8, 60);
    c.lanesPerSide = r.RequireRange<int>("lanesPerSide", 1, 4);
    c.heightMin = r.RequireRange<float>("heightMin", 3, 400);
    c.heightMax = r.RequireRange<float>("heightMax", 3, 400);
    // Equal heights are allowed and give the buildings no range to vary in.
    if (c.heightMax < c.heightMin) r.Member("heightMax").Fail("must not be below heightMin");
    c.seed = r.Optional<uint32_t>("seed", 1);
    if (r.Has("plazas")) {
        for (const JsonReader& p : r.Array("plazas").Elements()) {
            if (p.Size() != 2) p.Fail("expected [block x, block z]");
            std::array<int, 2> b{p.Index(0).As<int>(), p.Index(1).As<int>()};
            // Blocks count from 0, so a grid of 8 by 8 accepts 0 to 7 on each axis. The block
            // counts must therefore be read before the plazas.
            if (b[0] < 0 || b[0] >= c.blocksX || b[1] < 0 || b[1] >= c.blocksZ)
                p.Fail("no such block in the grid");
            c.plazas.push_back(b);
        }
    }
    return c;
}

RoadSpec ReadRoad(const JsonReader& r) {
    r.AllowOnly({"name", "from", "to", "width", "surface", "tunnel", "seenFrom"});
    RoadSpec road;
    road.name = r.Require<std::string>("name");
    road.from = r.Require<Vec2>("from");
    road.to = r.Require<Vec2>("to");
    road.width = r.OptionalRange<float>("width", 14, 4, 60);
    const std::string surface = r.Optional<std::string>("surface", "asphalt");
    if (surface != "asphalt" && surface != "dirt")
        r.Member("surface").Fail("expected \"asphalt\" or \"dirt\"");
    road.dirt = surface == "dirt";
    road.tunnel = r.Optional<bool>("tunnel", false);
    if (r.Has("seenFrom")) {
        for (const JsonReader& a : r.Array("seenFrom").Elements()) {
            const std::string area = a.As<std::string>();
            bool known = false;
            // The name is kept as text but must equal one of the four area names, so a typo stops
            // the load here instead of leaving a road tied to an area that does not exist.
            for (WorldArea w : kWorldAreas) known = known || area == AreaName(w);
            if (!known) a.Fail("no area \"" + area + "\" (city, port, airport or offroad)");
            road.seenFrom.push_back(area);
        }
    }
    // An empty "seenFrom" list fails just like a missing one. Other roads may give the key but
    // need not.
    if (IsConnectionRoad(road.name) && road.seenFrom.empty())
        r.Fail("the road \"" + road.name +
               "\" joins two areas and needs \"seenFrom\": the areas it can be seen from");
    // The two flags must differ. From (0, 0) to (0, 500) only x is equal, so the road runs along z
    // and passes. A slanting road sets neither flag and a road of no length sets both, so one test
    // refuses both cases. The comparison is exact: the shared coordinate must be the same number
    // at both ends.
    const bool alongX = road.from.y == road.to.y, alongZ = road.from.x == road.to.x;
    if (alongX == alongZ) r.Member("to").Fail("a road runs straight along x or along z");
    return road;
}

void ReadCash(const JsonReader& r, WorldContent& w) {
    JsonReader layouts = r.Array("cashLayouts");
    if (layouts.Size() != w.cashLayouts.size()) layouts.Fail("expected 5 cash layouts");
    for (size_t i = 0; i < w.cashLayouts.size(); ++i) {
        JsonReader layout = layouts.Index(i);
        for (const JsonReader& line : layout.Elements()) {
            line.AllowOnly({"from", "to", "count"});
            Vec3 a = line.Require<Vec3>("from"), b = line.Require<Vec3>("to");
            int n = line.RequireRange<int>("count", 1, 200);
            for (int k = 0; k < n; ++k) {
                // Spreads the pickups evenly with one on each end: from x = 0 to x = 40 with count
                // 5, t is 0, 0.25, 0.5, 0.75 and 1, giving x = 0, 10, 20, 30 and 40. A single
                // pickup goes to "from", which also avoids dividing zero by zero.
                float t = n == 1 ? 0.0f : float(k) / float(n - 1);
                w.cashLayouts[i].push_back(a + (b - a) * t);
            }
        }
        // The minimum counts the pickups of all lines in the layout together, so lines of 12 and 8
        // are enough for 20.
        if (w.cashLayouts[i].size() < size_t(kMinCashPerLayout))
            layout.Fail("a cash layout needs at least " + std::to_string(kMinCashPerLayout) +
                        " pickups, found " + std::to_string(w.cashLayouts[i].size()));
    }
}

}  // namespace

// Sections tested with Has, or read through ReadBoxes and ReadPoints, may be left out and stay
// empty; the others are read without that test. A new section needs its key in the list below as
// well as code to read it.
WorldContent ReadWorldContent(const JsonReader& r) {
    r.AllowOnly({"size",      "city",    "roads",        "areas",       "port",        "airport",
                 "offroad",   "gara",    "carStart",     "cashLayouts", "diamonds",    "ramps",
                 "boosters",  "tnt",     "restartZones", "zones",       "props",       "pointBoxes",
                 "antiBoxes", "hammers", "platforms",    "rotators",    "doubleScores"});
    WorldContent w;
    w.source = r.source();
    w.size = r.Require<Vec2>("size");
    if (w.size.x < 2000 || w.size.y < 2000)
        r.Member("size").Fail("the map is at least 2 km a side");
    w.city = ReadCity(r.Child("city"));
    for (const JsonReader& e : r.Array("roads").Elements()) w.roads.push_back(ReadRoad(e));
    {
        JsonReader a = r.Child("areas");
        a.AllowOnly({"city", "port", "airport", "offroad"});
        // Both the key and the slot come from the enum, so rects stays in the order that Of and
        // ShownAt index it by.
        for (WorldArea area : kWorldAreas)
            w.areas.rects[size_t(area)] = ReadRect(a.Child(AreaName(area)));
    }
    {
        JsonReader p = r.Child("port");
        p.AllowOnly({"area", "containerRows", "cranes"});
        w.port.area = ReadRect(p.Child("area"));
        w.port.containerRows = p.RequireRange<int>("containerRows", 1, 40);
        w.port.cranes = p.RequireRange<int>("cranes", 0, 20);
    }
    {
        JsonReader a = r.Child("airport");
        a.AllowOnly({"area", "runwayLength", "runwayWidth", "hangars"});
        w.airport.area = ReadRect(a.Child("area"));
        w.airport.runwayLength = a.RequireRange<float>("runwayLength", 200, 5000);
        w.airport.runwayWidth = a.RequireRange<float>("runwayWidth", 20, 120);
        w.airport.hangars = a.RequireRange<int>("hangars", 0, 20);
        // The length is held against the area's x size, so that is the side to enlarge for a
        // longer runway.
        if (w.airport.runwayLength > w.airport.area.sizeX)
            a.Member("runwayLength").Fail("the runway is longer than the airport");
    }
    {
        JsonReader o = r.Child("offroad");
        o.AllowOnly({"area", "resolution", "hillHeight", "seed"});
        w.offroad.area = ReadRect(o.Child("area"));
        w.offroad.resolution = o.RequireRange<int>("resolution", 9, 257);
        w.offroad.hillHeight = o.RequireRange<float>("hillHeight", 0, 200);
        w.offroad.seed = o.Optional<uint32_t>("seed", 3);
    }
    w.gara = ReadBox(r.Child("gara"), {12, 6, 12});
    {
        JsonReader s = r.Child("carStart");
        s.AllowOnly({"position", "yaw"});
        w.carStart = s.Require<Vec3>("position");
        w.carStartYaw = s.Optional<float>("yaw", 0);
    }
    ReadCash(r, w);
    // Only used to find repeats: insert reports false for an id already seen. DiamondProperties
    // looks up the claimed mark by id, so two diamonds sharing one would vanish together once
    // either was claimed.
    std::set<std::string> ids;
    if (r.Has("diamonds")) {
        for (const JsonReader& d : r.Array("diamonds").Elements()) {
            d.AllowOnly({"id", "position"});
            DiamondSpec s{d.Require<std::string>("id"), d.Require<Vec3>("position")};
            if (s.id.empty()) d.Member("id").Fail("a diamond needs an id");
            if (!ids.insert(s.id).second)
                d.Member("id").Fail("the diamond id \"" + s.id + "\" is used twice");
            w.diamonds.push_back(s);
        }
    }
    if (r.Has("ramps")) {
        for (const JsonReader& e : r.Array("ramps").Elements()) {
            e.AllowOnly({"position", "yaw", "length", "width", "height"});
            RampSpec s;
            s.position = e.Require<Vec3>("position");
            s.yaw = e.Optional<float>("yaw", 0);
            s.length = e.RequireRange<float>("length", 2, 100);
            s.width = e.OptionalRange<float>("width", 8, 2, 40);
            s.height = e.RequireRange<float>("height", 0.2f, 30);
            w.ramps.push_back(s);
        }
    }
    w.boosters = ReadBoxes(r, "boosters", {8, 4, 12});
    if (r.Has("tnt")) {
        for (const JsonReader& e : r.Array("tnt").Elements()) {
            e.AllowOnly({"position", "big"});
            w.tnt.push_back({e.Require<Vec3>("position"), e.Optional<bool>("big", false)});
        }
    }
    if (r.Has("restartZones")) {
        for (const JsonReader& e : r.Array("restartZones").Elements()) {
            e.AllowOnly({"zone", "points"});
            RestartZoneSpec z;
            z.zone = ReadBox(e.Child("zone"), {10, 10, 10});
            JsonReader pts = e.Array("points");
            if (pts.Size() == 0) pts.Fail("a restart zone needs at least one respawn point");
            for (const JsonReader& p : pts.Elements()) {
                p.AllowOnly({"position", "yaw"});
                // Position and yaw are added together, so points and yaws stay the same length and
                // one index serves both.
                z.points.push_back(p.Require<Vec3>("position"));
                z.yaws.push_back(p.Optional<float>("yaw", 0));
            }
            w.restartZones.push_back(std::move(z));
        }
    }
    if (r.Has("zones")) {
        for (const JsonReader& e : r.Array("zones").Elements()) {
            NamedZoneSpec z;
            z.zone = ReadBox(e, {10, 10, 10});
            z.enter = e.Optional<std::string>("enter", "");
            z.exit = e.Optional<std::string>("exit", "");
            // One of the two names is enough. They are not compared with the controller's
            // operations here, so a misspelt name still loads.
            if (z.enter.empty() && z.exit.empty())
                e.Fail("a zone names an operation to call on \"enter\" or \"exit\"");
            w.zones.push_back(std::move(z));
        }
    }
    w.props = ReadBoxes(r, "props", {0.6f, 0.9f, 0.6f});
    w.pointBoxes = ReadBoxes(r, "pointBoxes", {1.5f, 1.5f, 1.5f});
    w.antiBoxes = ReadBoxes(r, "antiBoxes", {1.5f, 1.5f, 1.5f});
    w.hammers = ReadPoints(r, "hammers");
    w.platforms = ReadPoints(r, "platforms");
    w.rotators = ReadPoints(r, "rotators");
    w.doubleScores = ReadPoints(r, "doubleScores");
    return w;
}

// Kept apart from ReadWorldContent so that a world can also be read from a JsonReader that is
// already open.
WorldContent LoadWorldContent(const std::filesystem::path& file) {
    return ReadWorldContent(JsonReader::FromFile(file));
}

}  // namespace sl
