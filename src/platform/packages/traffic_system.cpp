/*
 * Keeps a fixed pool of cars driving on a lane graph around the player. Start builds the pool, so
 * the lanes must be filled in before it runs; afterwards cars are moved and reused, not created. A
 * car's place is its lane, next lane and distance along, which Pose turns into a position and a
 * heading. FixedUpdate first recycles cars through Place, then lists them by lane, then moves each
 * with Advance, which asks GapAhead how fast it may go. A hard hit takes a car out of this scheme
 * until Place resets it.
 */
#include "platform/packages/traffic_system.h"

#include <algorithm>
#include <cmath>

#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/physics/collider.h"
#include "platform/physics/collision.h"
#include "platform/physics/rigidbody.h"
#include "platform/render/mesh_renderer.h"

namespace sl {

namespace {

constexpr float kKnockSpeed = 4;         // m/s of approach that hands a car to the physics
constexpr float kFollowGap = 9;          // m kept to the car ahead
constexpr float kAccel = 3, kBrake = 9;  // m/s²
// By default cars are placed within 260 m but recycled beyond 300 m, so one that drives just over
// the edge isn't moved again at once.
constexpr float kRecycleMargin = 40;     // m beyond the spawn radius

Vec3 Flat(Vec3 v) {
    return {v.x, 0, v.z};
}

// The point where the line through a along da meets the line through b along db (on the
// ground), or the midpoint when they run parallel.
Vec3 Meet(Vec3 a, Vec3 da, Vec3 b, Vec3 db) {
    // Cross product of the two directions, near zero when they are parallel and the division below
    // would blow up. Example: a (0,0,0) heading +z and b (5,0,5) heading +x give det -1 and t 5,
    // so the lines meet at (0,0,5).
    const float det = da.x * db.z - da.z * db.x;
    if (std::fabs(det) < 1e-4f) return (a + b) * 0.5f;
    const float t = ((b.x - a.x) * db.z - (b.z - a.z) * db.x) / det;
    return a + da * t;
}

}  // namespace

void TrafficCar::OnCollisionEnter(const Collision& c) {
    // Contacts without a rigidbody are ignored, and a car that is already a wreck keeps its timer
    // when it is hit again.
    if (knocked || !c.rigidbody) return;
    const float approach = glm::length(c.relativeVelocity);
    if (approach < kKnockSpeed) return;
    Rigidbody* rb = body.get();
    if (!rb) return;
    // From here on the car is a wreck the physics moves: pushed, spun, then at rest.
    knocked = true;
    knockedSeconds = 0;
    rb->SetIsKinematic(false);
    // The wreck carries on at its driving speed instead of stopping dead, so speed has to be read
    // before it is zeroed below.
    rb->SetVelocity(gameObject().transform().Forward() * speed);
    speed = 0;
}

float TrafficSystem::LaneLength(int lane) const {
    const TrafficLane& l = lanes[size_t(lane)];
    return glm::length(l.to - l.from);
}

void TrafficSystem::Pose(int lane, int next, float along, Vec3& position, Vec3& forward) const {
    const TrafficLane& l = lanes[size_t(lane)];
    const float len = LaneLength(lane);
    // A zero-length lane has no direction of its own; facing +z avoids dividing by zero.
    const Vec3 dir = len > 0 ? (l.to - l.from) / len : Vec3(0, 0, 1);
    // Distances up to len lie on the lane, and the stretch beyond it is the junction. Without a
    // next lane the car is held at the lane's end.
    if (along <= len || next < 0) {
        position = l.from + dir * std::min(along, len);
        forward = dir;
        return;
    }
    // Across the junction on a quadratic curve from this lane's end to the next lane's start.
    const TrafficLane& n = lanes[size_t(next)];
    const float nlen = LaneLength(next);
    const Vec3 ndir = nlen > 0 ? (n.to - n.from) / nlen : dir;
    // Placing the control point where the two lanes' lines meet makes the curve leave and arrive
    // along the lanes. Meet works on flattened points and returns height 0, so the mean height of
    // both ends is added. For a turn from (0,0,0) heading +z to (5,0,5) heading +x the control
    // point is (0,0,5), and half-way across the car is at (1.25,0,3.75), facing diagonally.
    const Vec3 c = Meet(Flat(l.to), Flat(dir), Flat(n.from), Flat(ndir)) +
                   Vec3(0, (l.to.y + n.from.y) * 0.5f, 0);
    // The straight distance between the lane ends stands in for the curve's length. Advance
    // computes the same span to decide when the crossing is over; if the two differed, cars would
    // jump at the lane change.
    const float span = std::max(1.0f, glm::length(n.from - l.to));
    const float t = std::clamp((along - len) / span, 0.0f, 1.0f);
    const float u = 1 - t;
    position = l.to * (u * u) + c * (2 * u * t) + n.from * (t * t);
    const Vec3 d = (c - l.to) * (2 * u) + (n.from - c) * (2 * t);
    // The derivative vanishes when the lane ends coincide, and normalizing it would then give NaN.
    forward = glm::length(d) > 1e-4f ? glm::normalize(d) : ndir;
}

void TrafficSystem::Start() {
    // Must come before BuildCar and Place, which draw cruise speeds, positions and turns from this
    // generator.
    rnd_.Seed(seed);
    if (lanes.empty()) return;
    for (int i = 0; i < carCount; ++i) {
        GameObject& g = BuildCar(i);
        TrafficCar* car = g.GetComponent<TrafficCar>();
        cars_.push_back(*car);
        // A car that finds no free spot starts inactive, and FixedUpdate tries it again on later
        // steps.
        if (!Place(*car, true)) g.SetActive(false);
    }
}

GameObject& TrafficSystem::BuildCar(int index) {
    Engine& e = engine();
    GameObject& root = e.CreateObject("TrafficCar", &gameObject());
    TrafficCar& car = root.AddComponent<TrafficCar>();
    Rigidbody& rb = root.AddComponent<Rigidbody>();
    rb.SetMass(1200);
    rb.SetIsKinematic(true);
    car.body = rb;
    BoxCollider& box = root.AddComponent<BoxCollider>();
    box.SetSize({1.8f, 1.3f, 4.3f});
    // The box spans 0.1 to 1.4 m above the car's origin, which leaves it clear of the road
    // surface.
    box.SetCenter({0, 0.75f, 0});
    car.cruise = rnd_.Range(9.0f, 14.0f);
    auto part = [&](const char* name, GameObject* parent, const std::shared_ptr<Mesh>& mesh,
                    const std::shared_ptr<Material>& mat, Vec3 at, Vec3 scale) -> GameObject& {
        GameObject& o = e.CreateObject(name, parent);
        o.transform().SetLocalPosition(at);
        o.transform().SetLocalScale(scale);
        // Without both a mesh and a material the object gets no renderer; the light groups below
        // use this to act as plain parents.
        if (mesh && mat) {
            o.AddComponent<MeshFilter>(mesh);
            o.AddComponent<MeshRenderer>(mat);
        }
        return o;
    };
    // Paints are dealt out in turn: with three paints, car 4 gets paint 1. An empty list gives
    // null, and the body is then built without a renderer.
    const auto& paint =
        look.paints.empty() ? nullptr : look.paints[size_t(index) % look.paints.size()];
    part("Body", &root, look.body, paint, {0, 0.65f, 0}, {1.8f, 0.7f, 4.3f});
    part("Cabin", &root, look.cabin, look.glass, {0, 1.25f, -0.2f}, {1.6f, 0.55f, 2.2f});
    for (float x : {-0.85f, 0.85f})
        for (float z : {-1.35f, 1.35f}) {
            GameObject& w =
                part("Wheel", &root, look.wheel, look.tyre, {x, 0.34f, z}, {0.68f, 0.25f, 0.68f});
            // The mesh's y axis, scaled to the 0.25 m tyre width, is turned to lie across the car.
            w.transform().SetLocalEulerAngles({0, 0, 90});
            if (MeshRenderer* r = w.GetComponent<MeshRenderer>()) car.wheels.push_back(*r);
        }
    GameObject& head = part("HeadLights", &root, nullptr, nullptr, {0, 0, 0}, {1, 1, 1});
    for (float x : {-0.6f, 0.6f})
        part("HeadLamp", &head, look.lamp, look.headLamp, {x, 0.7f, 2.16f}, {0.4f, 0.15f, 0.04f});
    GameObject& tail = part("TailLights", &root, nullptr, nullptr, {0, 0, 0}, {1, 1, 1});
    for (float x : {-0.65f, 0.65f})
        part("TailLamp", &tail, look.lamp, look.tailLamp, {x, 0.75f, -2.16f},
             {0.35f, 0.12f, 0.04f});
    car.headLights = head;
    car.tailLights = tail;
    for (GameObject* group : {&head, &tail})
        for (Transform* lamp : group->transform().Children())
            if (MeshRenderer* r = lamp->gameObject().GetComponent<MeshRenderer>())
                car.lamps.push_back(*r);
    // Called once the parts and light groups exist but before the car has a lane or position, so
    // the callback can't rely on either.
    if (onCarBuilt) onCarBuilt(root);
    return root;
}

// Tries up to 24 random lane points and takes the first that is in range and free. On failure the
// car is left untouched and the caller decides what to do with it. Lanes must not be empty; both
// callers check that first.
bool TrafficSystem::Place(TrafficCar& car, bool anywhere) {
    GameObject* p = player.get();
    const Vec3 centre = p ? p->transform().Position() : Vec3(0, 0, 0);
    for (int attempt = 0; attempt < 24; ++attempt) {
        const int lane = rnd_.Range(0, int(lanes.size()));
        const float along = rnd_.Range(0.0f, LaneLength(lane));
        Vec3 pos, fwd;
        Pose(lane, -1, along, pos, fwd);
        const float d = glm::length(Flat(pos - centre));
        // The initial fill accepts half the minimum distance, 35 m by default, so the streets near
        // the player aren't bare at the start.
        if (d > spawnRadius || d < (anywhere ? minSpawnDistance * 0.5f : minSpawnDistance))
            continue;
        bool clear = true;
        for (const Ref<TrafficCar>& other : cars_) {
            const TrafficCar* o = other.get();
            if (o && o != &car && o->gameObject().activeSelf() &&
                glm::length(o->gameObject().transform().Position() - pos) < 12) {
                clear = false;
                break;
            }
        }
        if (!clear) continue;
        car.lane = lane;
        const auto& next = lanes[size_t(lane)].next;
        // The turn is chosen on entering a lane, not at its end, because GapAhead needs to look
        // into the next lane beforehand.
        car.nextLane = next.empty() ? -1 : next[size_t(rnd_.Range(0, int(next.size())))];
        car.along = along;
        car.speed = car.cruise * 0.8f;
        car.knocked = false;
        if (Rigidbody* rb = car.body.get()) {
            // Undoes a knock: the body returns to lane control and loses any push or spin left
            // from the crash.
            rb->SetIsKinematic(true);
            rb->SetVelocity({0, 0, 0});
            rb->SetAngularVelocity({0, 0, 0});
        }
        Transform& t = car.gameObject().transform();
        t.SetPosition(pos);
        t.SetRotation(LookRotation(fwd));
        car.gameObject().SetActive(true);
        return true;
    }
    return false;
}

// Returns the distance between car origins, not bumpers, or 1e9 when nothing is ahead, which
// Advance clamps to cruise speed.
float TrafficSystem::GapAhead(const TrafficCar& car) const {
    float gap = 1e9f;
    const float len = LaneLength(car.lane);
    for (const TrafficCar* o : onLane_[size_t(car.lane)])
        if (o != &car && o->along > car.along) gap = std::min(gap, o->along - car.along);
    if (car.nextLane >= 0)
        for (const TrafficCar* o : onLane_[size_t(car.nextLane)])
            if (o != &car) gap = std::min(gap, len - car.along + o->along + 10);
    const Vec3 at = car.gameObject().transform().Position();
    for (const TrafficCar* o : knocked_) {
        // A wreck in the road: stop behind it if it is ahead.
        const Vec3 to = o->gameObject().transform().Position() - at;
        // Wrecks have left their lanes, so they are found by position: within 14 m and in the
        // half-space in front of the car.
        if (glm::length(to) < 14 && glm::dot(to, car.gameObject().transform().Forward()) > 0)
            gap = std::min(gap, glm::length(to));
    }
    return gap;
}

void TrafficSystem::Advance(TrafficCar& car, float dt) {
    const float gap = GapAhead(car);
    // At a gap of 9 m or less the car aims to stop, at 19 m it aims for 8 m/s, and a cruise speed
    // of 11 is allowed from 22.75 m. The step below approaches the target at limited acceleration
    // or braking without overshooting it.
    const float target = std::clamp((gap - kFollowGap) * 0.8f, 0.0f, car.cruise);
    car.speed = target > car.speed ? std::min(target, car.speed + kAccel * dt)
                                   : std::max(target, car.speed - kBrake * dt);
    car.along += car.speed * dt;
    const float len = LaneLength(car.lane);
    if (car.nextLane >= 0) {
        const float span = std::max(
            1.0f, glm::length(lanes[size_t(car.nextLane)].from - lanes[size_t(car.lane)].to));
        if (car.along > len + span) {
            // The excess carries over so no distance is lost: with len 100 and span 10, a car at
            // 110.4 enters the next lane at 0.4.
            car.along -= len + span;
            car.lane = car.nextLane;
            const auto& next = lanes[size_t(car.lane)].next;
            car.nextLane = next.empty() ? -1 : next[size_t(rnd_.Range(0, int(next.size())))];
        }
    } else if (car.along >= len) {
        car.along = len;  // a dead end: wait to be recycled
        car.speed = 0;
    }
    Vec3 pos, fwd;
    Pose(car.lane, car.nextLane, car.along, pos, fwd);
    if (Rigidbody* rb = car.body.get()) {
        rb->MovePosition(pos);
        rb->MoveRotation(LookRotation(fwd));
    }
}

void TrafficSystem::FixedUpdate() {
    if (lanes.empty() || !spawning) return;
    const float dt = engine().time().deltaTime;
    GameObject* p = player.get();
    const Vec3 centre = p ? p->transform().Position() : Vec3(0, 0, 0);
    ++step_;
    // Recycle first, then gather who is where, then move.
    for (const Ref<TrafficCar>& r : cars_) {
        TrafficCar* car = r.get();
        if (!car) continue;
        GameObject& g = car->gameObject();
        const float d = glm::length(Flat(g.transform().Position() - centre));
        // Three cases share this path: parked cars, which is also how Resume brings traffic back;
        // cars that are too far away; and wrecks older than 8 seconds and more than 90 m from the
        // player.
        if (!g.activeSelf() || d > spawnRadius + kRecycleMargin ||
            (car->knocked && car->knockedSeconds > 8 && d > 90)) {
            if (Place(*car, false))
                ++recycled_;
            else
                g.SetActive(false);
        }
    }
    // These lists hold raw pointers for one step. They are filled after recycling because Place
    // changes a car's lane and can turn a wreck back into a driver.
    onLane_.resize(lanes.size());
    for (auto& l : onLane_) l.clear();
    knocked_.clear();
    for (const Ref<TrafficCar>& r : cars_)
        if (const TrafficCar* c = r.get())
            if (c->gameObject().activeSelf()) {
                if (c->knocked)
                    knocked_.push_back(c);
                else if (c->lane >= 0)
                    onLane_[size_t(c->lane)].push_back(c);
            }
    // Guards the modulo below against a setting of zero or less.
    const int every = std::max(1, farStepEvery);
    for (size_t i = 0; i < cars_.size(); ++i) {
        TrafficCar* car = cars_[i].get();
        if (!car || !car->gameObject().activeSelf()) continue;
        if (car->knocked) {
            car->knockedSeconds += dt;
            continue;
        }
        const float d = glm::length(Flat(car->gameObject().transform().Position() - centre));
        ShowDetail(*car, d);
        if (d > nearRadius) {
            // Far away: one step in `every`, spread over the cars so the work stays even.
            if ((step_ + i) % uint64_t(every) != 0) continue;
            Advance(*car, dt * float(every));
        } else {
            Advance(*car, dt);
        }
    }
}

void TrafficSystem::ShowDetail(TrafficCar& car, float distance) {
    auto show = [](std::vector<Ref<MeshRenderer>>& parts, bool& shown, bool on) {
        // Runs each step for every driving car, so renderers are touched just when a threshold is
        // crossed.
        if (shown == on) return;
        shown = on;
        for (const Ref<MeshRenderer>& r : parts)
            if (MeshRenderer* m = r.get()) m->SetEnabled(on);
    };
    show(car.wheels, car.wheelsShown, distance < wheelsRadius);
    show(car.lamps, car.lampsShown, distance < lampsRadius);
}

void TrafficSystem::Clear() {
    // Stops FixedUpdate from placing the cars again. They stay in the pool, ready for Resume.
    spawning = false;
    for (const Ref<TrafficCar>& r : cars_)
        if (TrafficCar* c = r.get()) c->gameObject().SetActive(false);
}

void TrafficSystem::DescribeActions(ActionList& a) const {
    a.Add("Clear", &TrafficSystem::Clear);
    a.Add("Resume", &TrafficSystem::Resume);
}

void TrafficSystem::VisitFields(FieldVisitor& v) const {
    int live = 0, knocked = 0;
    for (const Ref<TrafficCar>& r : cars_)
        if (const TrafficCar* c = r.get())
            if (c->gameObject().activeSelf()) {
                ++live;
                if (c->knocked) ++knocked;
            }
    v("liveCars", live);
    v("knockedCars", knocked);
    // Counts successful placements made by FixedUpdate, including cars that return after Resume,
    // but not the initial fill in Start.
    v("recycled", recycled_);
    v("lanes", int(lanes.size()));
}

}  // namespace sl
