/*
 * Turns the race's JSON into circuit and car structs, checking each value as it is read, so later
 * code can rely on the counts and ranges. The two Load functions open the files and hand them to
 * the Read functions, which can also be given a reader directly. A failed check ends the read with
 * an error, so a half-filled struct is not returned. Checks are ordered so that later ones can
 * lean on earlier ones, such as a count tested before an element is used.
 */
#include "race/race_content.h"

#include <cmath>

#include "platform/json/json.h"
#include "race/waypoint_route.h"

namespace sl {

RaceCircuitData ReadRaceCircuit(const JsonReader& r) {
    r.AllowOnly(
        {"name", "smoothNodes", "laps", "roadWidth", "runOff", "lookAhead", "grid", "markers"});
    RaceCircuitData c;
    c.name = r.Require<std::string>("name");
    c.smoothNodes = r.Optional<bool>("smoothNodes", true);
    c.laps = r.RequireRange<int>("laps", 1, 99);
    c.roadWidth = r.OptionalRange<float>("roadWidth", 14, 4, 100);
    c.runOff = r.OptionalRange<float>("runOff", 6, 0, 100);
    // Each field's present value is passed as its default, so a block that names only `_lato`
    // changes that one and leaves the other three alone.
    if (std::optional<JsonReader> la = r.Find("lookAhead")) {
        la->AllowOnly({"_lato", "_latf", "_laso", "_lasf"});
        c.lato = la->OptionalRange<float>("_lato", c.lato, 0, 500);
        c.latf = la->OptionalRange<float>("_latf", c.latf, 0, 10);
        c.laso = la->OptionalRange<float>("_laso", c.laso, 0, 500);
        c.lasf = la->OptionalRange<float>("_lasf", c.lasf, 0, 10);
    }
    JsonReader markers = r.Array("markers");
    c.markers = markers.As<std::vector<Vec3>>();
    // A race needs a lap to drive: the route copes with less, the race does not.
    if (c.markers.size() < 3)
        markers.Fail("a circuit needs at least 3 markers, found " +
                     std::to_string(c.markers.size()));
    // The road, run-off and walls are built along the whole lap; a marker kilometres away
    // (a slipped digit) would make the scene too large to build, so the circuit has bounds.
    if (c.markers.size() > kMaxCircuitMarkers)
        markers.Fail("at most " + std::to_string(kMaxCircuitMarkers) + " markers, found " +
                     std::to_string(c.markers.size()));
    // The test is per axis, a box and not a sphere: (5000, 0, 5000) passes although it is about
    // 7071 m from the origin. A NaN coordinate fails, since comparisons with NaN are false.
    auto within = [](const Vec3& p) {
        return std::fabs(p.x) <= kCircuitExtentM && std::fabs(p.y) <= kCircuitExtentM &&
               std::fabs(p.z) <= kCircuitExtentM;
    };
    const std::string extent = std::to_string(int(kCircuitExtentM)) + " m of the origin";
    // Sum of the straight lines between markers, not of the smoothed route. It is compared only
    // after the loop, when every marker is known to be within bounds, so the length is finite and
    // fits the int used in the message.
    double lapM = 0;
    for (size_t i = 0; i < c.markers.size(); ++i) {
        const Vec3& a = c.markers[i];
        // The remainder closes the lap: with 3 markers, marker 2 is measured against marker 0. A
        // last marker that repeats the first is therefore rejected as lying on the next one.
        const Vec3& b = c.markers[(i + 1) % c.markers.size()];
        if (!within(a)) markers.Index(i).Fail("a marker must lie within " + extent);
        // Two markers less than 1 cm apart leave the stretch between them with almost no
        // direction.
        if (glm::length(b - a) < 0.01f)
            markers.Index(i).Fail("marker " + std::to_string(i) + " lies on the next marker");
        lapM += glm::length(b - a);
    }
    if (lapM > kMaxLapM)
        markers.Fail("the lap is " + std::to_string(int(lapM)) + " m long, at most " +
                     std::to_string(int(kMaxLapM)) + " m");
    JsonReader grid = r.Array("grid");
    // One slot per car: ReadRaceCars asks for the same four, and BuildRaceObjects pairs car i with
    // slot i.
    if (grid.Size() != 4) grid.Fail("the grid needs 4 slots, found " + std::to_string(grid.Size()));
    for (const JsonReader& slot : grid.Elements()) {
        slot.AllowOnly({"position", "heading"});
        Vec3 position = slot.Require<Vec3>("position");
        if (!within(position))
            slot.Member("position").Fail("a grid slot must lie within " + extent);
        // Both signs are accepted, so -90 and 270 are two ways to write the same heading.
        c.grid.push_back({position, slot.RequireRange<float>("heading", -360, 360)});
    }
    return c;
}

namespace {

// Builds torque over engine speed from [rpm, N·m] pairs. The keys go in with flat tangents first,
// and the tangents are smoothed in a second pass, once every key has its neighbours in place.
AnimationCurve ReadTorqueCurve(const JsonReader& curve) {
    std::vector<Keyframe> keys;
    // Starts below zero so that a first key at 0 rpm passes the strictly rising test; a repeated
    // rpm, such as 1000 then 1000, fails it.
    float lastRpm = -1;
    for (const JsonReader& key : curve.Elements()) {
        const Vec2 k = key.As<Vec2>();
        // Written as a negated comparison so that NaN fails as well. The same form guards the
        // torque below and the gear ratios in ReadCar.
        if (!(k.x > lastRpm)) key.Fail("torque keys must rise in rpm");
        if (!(k.y >= 0) || !std::isfinite(k.y))
            key.Fail("torque must be a finite number of N·m, at least 0");
        lastRpm = k.x;
        keys.push_back({k.x, k.y, 0, 0});
    }
    if (keys.empty()) curve.Fail("a torque curve needs at least one key");
    AnimationCurve c(keys);
    for (int i = 0; i < c.length(); ++i) c.SmoothTangents(i, 0);
    return c;
}

// Reads one car. Which car may be the player's is not decided here, because that depends on its
// place in the list; ReadRaceCars checks it once all are read.
RaceCarData ReadCar(const JsonReader& r) {
    r.AllowOnly({"name", "class", "player", "colour", "massKg", "torqueCurve", "gearRatios",
                 "diffRatio", "topSpeed", "brakeTorque", "tractionControl", "suspension",
                 "driver"});
    RaceCarData car;
    car.name = r.Require<std::string>("name");
    car.player = r.Optional<bool>("player", false);
    // The name must be read first, as it stands in for a class that is not given.
    car.carClass = r.Optional<std::string>("class", car.name);
    const Vec3 colour = r.Require<Vec3>("colour");
    car.colour = Color(colour.x, colour.y, colour.z, 1);
    car.massKg = r.RequireRange<float>("massKg", 200, 5000);
    // A reference into `car`: what is set through it is returned with the car. Optional engine
    // values left out of the file keep the defaults of CarEngineSettings.
    CarEngineSettings& e = car.engine;
    e._engineTorqueCurve = ReadTorqueCurve(r.Array("torqueCurve"));
    JsonReader ratios = r.Array("gearRatios");
    e._gearRatios = ratios.As<std::vector<float>>();
    if (e._gearRatios.empty()) ratios.Fail("at least one gear is needed");
    for (size_t i = 0; i < e._gearRatios.size(); ++i)
        if (!(e._gearRatios[i] > 0)) ratios.Index(i).Fail("a gear ratio must be above 0");
    e._diffRatio = r.RequireRange<float>("diffRatio", 0.5f, 20);
    e._topSpeed = r.RequireRange<float>("topSpeed", 10, 1000);
    e._brakeTorque = r.RequireRange<float>("brakeTorque", 0, 100000);
    e._tractionControl = r.Optional<bool>("tractionControl", false);
    // The engine settings carry their own player flag, copied here so that the two agree.
    e._isPlayer = car.player;
    if (std::optional<JsonReader> s = r.Find("suspension")) {
        s->AllowOnly({"range", "springFront", "springRear", "damper", "target"});
        e._suspensionRange = s->OptionalRange<float>("range", e._suspensionRange, 0.01f, 1);
        e._suspensionSpringFront =
            s->OptionalRange<float>("springFront", e._suspensionSpringFront, 0, 1e6f);
        e._suspensionSpringRear =
            s->OptionalRange<float>("springRear", e._suspensionSpringRear, 0, 1e6f);
        e._suspensionDamper = s->OptionalRange<float>("damper", e._suspensionDamper, 0, 1e6f);
        e._suspensionTarget = s->OptionalRange<float>("target", e._suspensionTarget, 0, 1);
    }
    // The player's car may have this block too; BuildRaceObjects uses it when the computer drives
    // that car.
    if (std::optional<JsonReader> d = r.Find("driver")) {
        d->AllowOnly({"brakeCondition", "cautiousSpeedFactor", "cautiousMaxDistance",
                      "cautiousMaxAngle", "steerSensitivity", "accelSensitivity",
                      "brakeSensitivity", "lateralWanderDistance"});
        AiDriverSettings& s = car.driver;
        if (std::optional<JsonReader> bc = d->Find("brakeCondition")) {
            // The match is exact, capitals and spelling included, so the data must write the names
            // as the enum does. An unknown name is an error and does not fall back to the default,
            // which applies only when the field is absent.
            const std::string name = bc->As<std::string>();
            if (name == "NeverBrake")
                s._brakeCondition = BrakeCondition::NeverBrake;
            else if (name == "TargetDirectionDiference")
                s._brakeCondition = BrakeCondition::TargetDirectionDiference;
            else if (name == "TargetDistance")
                s._brakeCondition = BrakeCondition::TargetDistance;
            else
                bc->Fail(
                    "expected NeverBrake, TargetDirectionDiference or TargetDistance, found \"" +
                    name + "\"");
        }
        s._cautiousSpeedFactor =
            d->OptionalRange<float>("cautiousSpeedFactor", s._cautiousSpeedFactor, 0, 1);
        s._cautiousMaxDistance =
            d->OptionalRange<float>("cautiousMaxDistance", s._cautiousMaxDistance, 0, 1000);
        s._cautiousMaxAngle =
            d->OptionalRange<float>("cautiousMaxAngle", s._cautiousMaxAngle, 0, 180);
        s._steerSensitivity =
            d->OptionalRange<float>("steerSensitivity", s._steerSensitivity, 0, 1);
        s._accelSensitivity =
            d->OptionalRange<float>("accelSensitivity", s._accelSensitivity, 0, 10);
        s._brakeSensitivity =
            d->OptionalRange<float>("brakeSensitivity", s._brakeSensitivity, 0, 10);
        s._lateralWanderDistance =
            d->OptionalRange<float>("lateralWanderDistance", s._lateralWanderDistance, 0, 20);
    }
    return car;
}

}  // namespace

// The count is checked before the first car is touched, so `front()` has an element to return. The
// player must come first because BuildRaceObjects gives the listener and the driver camera to car
// 0.
std::vector<RaceCarData> ReadRaceCars(const JsonReader& r) {
    r.AllowOnly({"cars"});
    JsonReader list = r.Array("cars");
    std::vector<RaceCarData> cars;
    for (const JsonReader& c : list.Elements()) cars.push_back(ReadCar(c));
    if (cars.size() != 4) list.Fail("the race needs 4 cars, found " + std::to_string(cars.size()));
    if (!cars.front().player) list.Index(0).Fail("the first car must be the player's");
    for (size_t i = 1; i < cars.size(); ++i)
        if (cars[i].player) list.Index(i).Fail("only the first car may be the player's");
    return cars;
}

RaceCircuitData LoadRaceCircuit(const std::filesystem::path& dataDir) {
    return ReadRaceCircuit(JsonReader::FromFile(dataDir / "race" / "circuit.json"));
}

std::vector<RaceCarData> LoadRaceCars(const std::filesystem::path& dataDir) {
    return ReadRaceCars(JsonReader::FromFile(dataDir / "race" / "cars.json"));
}

}  // namespace sl
