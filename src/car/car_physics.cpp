/*
 * Turns the "physics" section of a car's JSON into a CarPhysics and refuses numbers outside fixed
 * ranges, so BuildCarTemplate can hand them to the colliders and the rigid body unchecked.
 * ReadCarPhysics goes through the fields in turn and calls ReadCurve for each of the two tyre
 * friction curves. Two rules tie fields together: a curve's asymptote lies beyond its extremum,
 * and idle speed lies below half the red line.
 */
#include "car/car_physics.h"

#include "platform/json/json.h"

namespace sl {

namespace {

// The slip comparison is strict: with an extremumSlip of 0.4, an asymptoteSlip of 0.8 passes and
// 0.4 fails, although both are inside their own ranges.
WheelFrictionCurve ReadCurve(const JsonReader& physics, std::string_view key) {
    JsonReader r = physics.Child(key);
    r.AllowOnly({"extremumSlip", "extremumValue", "asymptoteSlip", "asymptoteValue", "stiffness"});
    WheelFrictionCurve c;
    c.extremumSlip = r.RequireRange<float>("extremumSlip", 0.01f, 2);
    c.extremumValue = r.RequireRange<float>("extremumValue", 0.1f, 3);
    c.asymptoteSlip = r.RequireRange<float>("asymptoteSlip", 0.02f, 5);
    c.asymptoteValue = r.RequireRange<float>("asymptoteValue", 0.05f, 3);
    c.stiffness = r.RequireRange<float>("stiffness", 0.1f, 5);
    // The curve rises to its extremum first; an asymptote before it would fold the curve back.
    if (!(c.asymptoteSlip > c.extremumSlip))
        r.Member("asymptoteSlip").Fail("must lie beyond extremumSlip");
    return c;
}

}  // namespace

CarPhysics ReadCarPhysics(const JsonReader& car) {
    JsonReader r = car.Child("physics");
    r.AllowOnly({"massKg", "centerOfMass", "spring", "damper", "targetPosition", "wheelDampingRate",
                 "forceAppPointDistance", "forwardFriction", "sidewaysFriction", "maxEngineRPM",
                 "minEngineRPM", "totalGears", "steerAngle", "highspeedsteerAngle", "antiRoll",
                 "angularDrag"});
    CarPhysics p;
    p.massKg = r.RequireRange<float>("massKg", 400, 5000);
    {
        // The field's own reader is kept so that a failed bounds check is reported against
        // centerOfMass and not against the whole section.
        JsonReader m = r.Member("centerOfMass");
        p.centerOfMass = m.As<Vec3>();
        if (std::abs(p.centerOfMass.x) > 0.5f || p.centerOfMass.y < 0 || p.centerOfMass.y > 1.5f ||
            std::abs(p.centerOfMass.z) > 1.5f)
            m.Fail(
                "the centre of mass must lie inside the body: |x| <= 0.5, 0 <= y <= 1.5, |z| <= "
                "1.5");
    }
    p.spring = r.RequireRange<float>("spring", 5000, 200000);
    p.damper = r.RequireRange<float>("damper", 500, 20000);
    p.targetPosition = r.RequireRange<float>("targetPosition", 0, 1);
    p.wheelDampingRate = r.RequireRange<float>("wheelDampingRate", 0, 50);
    p.forceAppPointDistance = r.RequireRange<float>("forceAppPointDistance", 0, 1);
    p.forwardFriction = ReadCurve(r, "forwardFriction");
    p.sidewaysFriction = ReadCurve(r, "sidewaysFriction");
    p.maxEngineRPM = r.RequireRange<float>("maxEngineRPM", 3000, 12000);
    p.minEngineRPM = r.RequireRange<float>("minEngineRPM", 300, 2000);
    // With a red line of 3000 the idle must stay under 1500, though its own range admits 2000.
    // Above 4000 the range alone is enough.
    if (!(p.minEngineRPM < p.maxEngineRPM / 2))
        r.Member("minEngineRPM").Fail("idle must lie below half the red line");
    p.totalGears = r.RequireRange<int>("totalGears", 2, 8);
    p.steerAngle = r.RequireRange<float>("steerAngle", 10, 60);
    p.highspeedsteerAngle = r.RequireRange<float>("highspeedsteerAngle", 2, 60);
    p.antiRoll = r.RequireRange<float>("antiRoll", 0, 50000);
    p.angularDrag = r.RequireRange<float>("angularDrag", 0, 10);
    return p;
}

}  // namespace sl
