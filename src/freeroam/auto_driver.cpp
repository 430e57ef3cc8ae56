/*
 * Steers the player's car round a closed list of waypoints by writing the gas, brake and steer
 * controls. StartRunwayLaps builds the list, places the car on its first point and sets it
 * driving. Each Update then picks the target, turns the heading error into steering and chooses a
 * speed limit. Stop ends this and leaves the brake applied.
 */
#include "freeroam/auto_driver.h"

#include <algorithm>
#include <cmath>

#include "freeroam/menu_controller.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/input/controls.h"
#include "platform/physics/rigidbody.h"
#include "state/the_manager.h"
#include "vehicle/vehicle_controller.h"

namespace sl {

namespace {
constexpr float kPi = 3.14159265f;
constexpr float kReach = 18;  // metres: a waypoint this close counts as reached
}  // namespace

// Without a menu controller or a vehicle nothing changes, and a drive already under way goes on.
void FreeRoamAutoDriver::StartRunwayLaps() {
    MenuController* m = mc.get();
    VehicleController* vc = TheManager::vehicleController.get();
    if (!m || !vc) return;
    // An oval: the south straight eastwards, a half circle, the north straight back west.
    points_.clear();
    const float cx = runwayCentre.x, cz = runwayCentre.z;
    // Seven points a third of halfLength apart: with 700 they run from -700 to 700 about the
    // centre.
    for (int i = 0; i <= 6; ++i)
        points_.push_back({cx - halfLength + float(i) * halfLength / 3, cz - halfWidth});
    // Steps 0 and 6 are left out because they would repeat the ends of the straights. The five
    // points kept lie at -60 to 60 degrees.
    for (int i = 1; i < 6; ++i) {
        const float a = -kPi / 2 + float(i) * kPi / 6;
        points_.push_back(
            {cx + halfLength + halfWidth * std::cos(a), cz + halfWidth * std::sin(a)});
    }
    for (int i = 0; i <= 6; ++i)
        points_.push_back({cx + halfLength - float(i) * halfLength / 3, cz + halfWidth});
    for (int i = 1; i < 6; ++i) {
        const float a = kPi / 2 + float(i) * kPi / 6;
        points_.push_back(
            {cx - halfLength + halfWidth * std::cos(a), cz + halfWidth * std::sin(a)});
    }
    m->EnableAirport();
    Transform& t = vc->gameObject().transform();
    // The waypoints are flat, so their y component is the world z.
    const Vec3 to{points_[0].x, runwayCentre.y + 1.0f, points_[0].y};
    t.SetPosition(to);
    t.SetRotation(AngleAxis(90, kVecUp));  // facing +x, east
    if (Rigidbody* rb = vc->rigidbody.get()) {
        rb->SetVelocity({0, 0, 0});
        rb->SetAngularVelocity({0, 0, 0});
    }
    m->Teleported(to);  // the placing is no distance driven
    // The car already stands on point 0, so it heads for the next one.
    waypoint = 1;
    laps = 0;
    driving = true;
}

void FreeRoamAutoDriver::Stop() {
    if (!driving) return;
    driving = false;
    Controls& c = engine().controls();
    c.Set("gas", 0);
    c.Set("steer", 0);
    c.Set("brake", 1);
}

void FreeRoamAutoDriver::Update() {
    VehicleController* vc = TheManager::vehicleController.get();
    if (!driving || !vc || points_.empty()) return;
    const Vec3 p = vc->gameObject().transform().Position();
    Vec2 target = points_[size_t(waypoint)];
    if (std::hypot(target.x - p.x, target.y - p.z) < kReach) {
        waypoint = (waypoint + 1) % int(points_.size());
        // A lap counts when the last waypoint is reached and the index wraps, slightly before the
        // car is back at point 0.
        if (waypoint == 0) ++laps;
        target = points_[size_t(waypoint)];
    }
    const Vec3 f = vc->gameObject().transform().Forward();
    const float want = std::atan2(target.x - p.x, target.y - p.z);
    const float have = std::atan2(f.x, f.z);
    // Wrapped below to the shorter way round: 170 minus -170 degrees is 340, which becomes -20.
    float diff = want - have;
    while (diff > kPi) diff -= 2 * kPi;
    while (diff < -kPi) diff += 2 * kPi;
    const float degrees = diff * 180 / kPi;
    // On the straights it cruises; near an end of the oval it slows for the half circle.
    const bool nearTurn = std::abs(p.x - runwayCentre.x) > halfLength - 120;
    const float limit = nearTurn || std::abs(degrees) > 15 ? turnKmh : cruiseKmh;
    Controls& c = engine().controls();
    // Steering is proportional up to full lock at 25 degrees, so an error of 10 gives 0.4.
    c.Set("steer", std::clamp(degrees / 25, -1.0f, 1.0f));
    c.Set("gas", vc->speed < limit ? 1.0f : 0.0f);
    // Between the limit and 15 above it the car coasts, which keeps gas and brake from
    // alternating.
    c.Set("brake", vc->speed > limit + 15 ? 1.0f : 0.0f);
}

void FreeRoamAutoDriver::DescribeActions(ActionList& a) const {
    a.Add("StartRunwayLaps", &FreeRoamAutoDriver::StartRunwayLaps);
    a.Add("Stop", &FreeRoamAutoDriver::Stop);
}

void FreeRoamAutoDriver::VisitFields(FieldVisitor& v) const {
    v("driving", driving);
    v("waypoint", waypoint);
    v("laps", laps);
}

}  // namespace sl
