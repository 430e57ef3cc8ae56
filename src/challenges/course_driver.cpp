#include "challenges/course_driver.h"

#include <algorithm>
#include <cmath>

#include "challenges/steering.h"
#include "platform/core/engine.h"
#include "platform/core/fields.h"
#include "platform/core/game_object.h"
#include "platform/input/controls.h"
#include "state/the_manager.h"
#include "vehicle/vehicle_controller.h"

namespace sl {

void CourseDriver::DriveTo(float x, float z, float kmh) {
    if (route.empty() || reached >= int(route.size()))
        if (GameObject* car = TheManager::carObject.get()) start_ = car->transform().Position();
    route.push_back({{x, 0, z}, kmh});
    driving = true;
}

void CourseDriver::Stop() {
    if (driving) {
        Controls& c = engine().controls();
        c.Set("gas", 0);
        c.Set("brake", 0);
        c.Set("steer", 0);
    }
    route.clear();
    reached = 0;
    driving = false;
}

void CourseDriver::Update() {
    if (!driving) return;
    GameObject* car = TheManager::carObject.get();
    VehicleController* vc = TheManager::vehicleController.get();
    Controls& c = engine().controls();
    if (!car || !vc) return;
    if (reached >= int(route.size())) {
        // At the last point: stand still and wait for the next order.
        c.Set("gas", 0);
        c.Set("steer", 0);
        c.Set("brake", std::fabs(vc->speed) > 3 ? 1.0f : 0.0f);
        return;
    }
    const Target& t = route[size_t(reached)];
    const Transform& tr = car->transform();
    Vec3 to = t.point - tr.Position();
    to.y = 0;
    if (glm::length(to) < arriveMetres) {
        ++reached;
        return;
    }
    // Follow the line from the last point to this one, aiming a little way ahead on it, so the
    // car comes back to the line when it has drifted off rather than running beside it.
    Vec3 aim = t.point;
    const Vec3 from = reached > 0 ? route[size_t(reached - 1)].point : start_;
    Vec3 line = t.point - from;
    line.y = 0;
    const float length = glm::length(line);
    if (length > 1) {
        const Vec3 dir = line / length;
        Vec3 rel = tr.Position() - from;
        rel.y = 0;
        const float along = std::clamp(glm::dot(rel, dir), 0.0f, length);
        aim = from + dir * std::min(length, along + kLookAheadMetres);
    }
    const float error = HeadingErrorDegrees(tr, aim);
    c.Set("steer", std::clamp(error / fullSteerDegrees, -1.0f, 1.0f));
    // Slow down for a sharp turn, then hold the asked speed.
    const float speed = std::fabs(vc->speed);
    HoldSpeed(c, speed, std::fabs(error) > 45 ? std::min(t.kmh, 35.0f) : t.kmh);
}

void CourseDriver::DescribeActions(ActionList& a) const {
    a.Add("DriveTo", &CourseDriver::DriveTo);
    a.Add("Stop", &CourseDriver::Stop);
    a.Add("SetArriveMetres", &CourseDriver::SetArriveMetres);
}

void CourseDriver::VisitFields(FieldVisitor& v) const {
    v("reached", reached);
    v("driving", driving);
    v("points", int(route.size()));
}

}  // namespace sl
