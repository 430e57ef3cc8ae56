// The wheel model: a ray-cast suspension, a spinning wheel and a tyre on two friction curves.
//
// Order within one step: cast, suspension force, contact frame, slips, tyre forces, spin,
// apply. The spin is integrated in four sub-steps, each linearised around the current spin
// rate (heavy wheels against stiff curves go unstable with a plain explicit update).
#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>

#include "platform/physics/exact_ray.h"
#include "platform/physics/physics_internal.h"
#include "platform/physics/physics_system.h"
#include "platform/physics/rigidbody.h"
#include "platform/physics/terrain_collider.h"
#include "platform/physics/wheel_collider.h"
#include "platform/physics/wheel_solver.h"

namespace sl {
namespace {

constexpr float kSlipSpeed = 0.5f;  // m/s: v₀, keeps the slips finite at standstill
constexpr float kHoldSpeed = 1.0f;  // m/s: below this the parking hold blends in
constexpr float kHoldGain = 0.5f;   // share of the patch velocity the hold cancels per step
constexpr int kSpinSubSteps = 4;

// The spin angle kept within one turn. fmod returns its argument unchanged when that lies
// within one turn already, which is nearly always: the call is skipped then.
float WrapTurn(float a) {
    constexpr float kTurn = 6.2831853f;
    return std::fabs(a) < kTurn ? a : std::fmod(a, kTurn);
}

float Sign(float v) {
    return v > 0 ? 1.0f : (v < 0 ? -1.0f : 0.0f);
}

// Longitudinal tyre force on the car (N, along the heading) for a spin rate.
float LongForce(const WheelFrictionCurve& c, float load, float omega, float radius, float vLong,
                float& slip) {
    float rim = omega * radius;
    slip = (rim - vLong) / std::max({std::fabs(vLong), std::fabs(rim), kSlipSpeed});
    return Sign(slip) * c.Evaluate(slip) * c.stiffness * load;
}

// The mass a push along `dir` at `lever` from the centre of mass meets: less than the body's
// mass, since part of the push turns the body instead of moving it.
// `toBody` turns world directions into the body frame.
float EffectiveMass(const Rigidbody& b, const Quat& toBody, const Vec3& lever, const Vec3& dir) {
    Vec3 arm = toBody * glm::cross(lever, dir);
    Vec3 inertia = b.inertiaTensor();
    float turn = 0;
    for (int i = 0; i < 3; ++i)
        if (inertia[i] > 0) turn += arm[i] * arm[i] / inertia[i];
    return 1.0f / (1.0f / b.mass() + turn);
}

Rigidbody* BodyOf(const WheelCollider& w) {
    for (const Transform* t = &w.transform(); t; t = t->Parent())
        if (Rigidbody* b = t->gameObject().GetComponent<Rigidbody>(); b && b->inWorld()) return b;
    return nullptr;
}

}  // namespace

void WheelSolver::Step(WheelCollider& w, PhysicsSystem& system, float dt) {
    // The body was found (and the mount placed) by ShareSprungMass earlier in this step.
    Rigidbody* body = w.foundBody_;
    w.inputsChanged_ = false;
    if (!body) {
        w.ClearHit();
        w.compression_ = 0;
        w.hasPose_ = false;
        return;
    }
    // A body asleep costs nothing: its wheels keep what they last found. Whatever could move
    // it has woken it before this point (WakeForWheels, contacts, forces, teleports).
    if (body->proxy_->body->getActivationState() == ISLAND_SLEEPING) return;
    const float r = w.radius_;
    const float sd = w.suspensionDistance_;
    const float inertia = 0.5f * w.mass_ * r * r;

    // ---- 1. cast from the mount along the body's down
    const Vec3 mountLocal = w.mountLocal_;
    // The body's pose as the simulation holds it, read once a step for all its wheels
    // (GatherWheelCandidates; the wheels before this one only added forces).
    const Quat bodyRot = body->proxy_->wheelRot;
    const Vec3 bodyPos = body->proxy_->wheelPos;
    Vec3 up = bodyRot * kVecUp;
    Vec3 mount = bodyPos + bodyRot * mountLocal;
    Vec3 end = mount - up * (sd + r);
    // The closest ground, skipping the car's own colliders and every trigger.
    const LayerCollisionMatrix& layers = system.layerMatrix();
    const int layer = w.gameObject().layer();
    // Kept between steps so that a step allocates nothing (the physics runs on one thread).
    static std::vector<ExactRayHit> hits;
    const BodyProxy& bp = *body->proxy_;
    RayTestObjects(
        ToBt(mount), ToBt(end), system.wheelCandidates_.data() + bp.candidateStart,
        size_t(bp.candidateCount),
        [&](const btCollisionObject* obj) { return layers.Collide(layer, LayerOfObject(obj)); },
        [](const btCollisionObject*, int) { return true; }, true, hits);

    w.poseMount_ = mountLocal;
    w.hasPose_ = true;

    const Vec3 g = body->useGravity() ? system.gravity() : Vec3(0);
    const float gLen = glm::length(system.gravity());
    const Vec3 worldUp = gLen > 0 ? -system.gravity() / gLen : kVecUp;

    if (hits.empty()) {
        // Airborne: only the motor, the bearing and the brake act on the spin.
        float h = dt / kSpinSubSteps;
        for (int k = 0; k < kSpinSubSteps; ++k) {
            float torque = w.motorTorque_ - w.dampingRate_ * w.omega_;
            w.omega_ += h * torque / (inertia + h * w.dampingRate_);
            float dB = h * w.brakeTorque_ / inertia;
            w.omega_ = std::fabs(w.omega_) <= dB ? 0.0f : w.omega_ - Sign(w.omega_) * dB;
        }
        w.compression_ = 0;
        w.hasPrevious_ = true;
        w.ClearHit();
        w.spinAngle_ = WrapTurn(w.spinAngle_ + w.omega_ * dt);
        w.poseDrop_ = sd;
        return;
    }

    const ExactRayHit& hit0 = hits.front();
    float dist = hit0.fraction * (sd + r);
    float x = std::clamp(sd + r - dist, 0.0f, sd);
    float xDot = w.hasPrevious_ ? (x - w.compression_) / dt : 0.0f;
    w.compression_ = x;
    w.hasPrevious_ = true;

    // ---- 2. suspension force; the sprung-mass term holds the car at the target at rest
    const JointSpring& s = w.spring_;
    float sprung = w.sprungMass_ * glm::length(g) * std::max(0.0f, glm::dot(up, worldUp));
    float load = std::max(0.0f, sprung + s.spring * (x - s.targetPosition * sd) + s.damper * xDot);

    // ---- 3. contact frame and patch velocity
    Vec3 point = mount + (end - mount) * hit0.fraction;
    Vec3 n = glm::normalize(FromBt(hit0.normal));
    // (AngleAxis about the unit up axis, without its check of the axis's length.)
    Vec3 heading = bodyRot * (glm::angleAxis(w.steerAngle_ * kDeg2Rad, kVecUp) * kVecForward);
    Vec3 fwd = heading - n * glm::dot(heading, n);
    if (glm::dot(fwd, fwd) < 1e-8f) fwd = bodyRot * kVecUp - n * glm::dot(bodyRot * kVecUp, n);
    fwd = glm::normalize(fwd);
    Vec3 side = glm::cross(n, fwd);

    Rigidbody* ground = BodyOfObject(hit0.object);
    Collider* groundCollider = ColliderFromObject(hit0.object, hit0.childIndex);
    Vec3 vPatch = body->GetPointVelocity(point);
    if (ground) vPatch -= ground->GetPointVelocity(point);
    float vLong = glm::dot(vPatch, fwd);
    float vLat = glm::dot(vPatch, side);

    // ---- 4-5-7. slips, longitudinal force and spin, sub-stepped
    const WheelFrictionCurve& fc = w.forward_;
    const WheelFrictionCurve& sc = w.sideways_;
    float h = dt / kSpinSubSteps;
    float fxSum = 0;
    float slip = 0;
    // The force at the current spin, carried from one sub-step to the next.
    float fxNow = LongForce(fc, load, w.omega_, r, vLong, slip);
    for (int k = 0; k < kSpinSubSteps; ++k) {
        float omega = w.omega_;
        float fx = fxNow;
        float torque = w.motorTorque_ - fx * r - w.dampingRate_ * omega;
        float eps = 1e-3f * std::max(1.0f, std::fabs(omega));
        float slip2;
        float fx2 = LongForce(fc, load, omega + eps, r, vLong, slip2);
        float torque2 = w.motorTorque_ - fx2 * r - w.dampingRate_ * (omega + eps);
        float dTorque = std::min(0.0f, (torque2 - torque) / eps);
        omega += h * torque / (inertia - h * dTorque);
        // The brake slows the wheel towards zero and never past it: a locked wheel stops.
        float dB = h * w.brakeTorque_ / inertia;
        omega = std::fabs(omega) <= dB ? 0.0f : omega - Sign(omega) * dB;
        w.omega_ = omega;
        fxNow = LongForce(fc, load, omega, r, vLong, slip);
        fxSum += fxNow;
    }
    float fx = fxSum / kSpinSubSteps;
    float forwardSlip = slip;

    float sideSlip = std::atan2(vLat, std::max(std::fabs(vLong), kSlipSpeed));
    float fy = -Sign(sideSlip) * sc.Evaluate(sideSlip) * sc.stiffness * load;
    // A tyre can at most stop the sideways slide within the step; more would push it back.
    // What the slide meets is the wheel's share of the body's effective mass at the patch
    // (much of a push there rolls the body instead of moving it).
    const float weight = w.sprungMass_ / body->mass();
    const Vec3 com = body->worldCenterOfMass();
    const Quat toBody = glm::inverse(bodyRot);
    float fyStop = weight * EffectiveMass(*body, toBody, point - com, side) * std::fabs(vLat) / dt;
    fy = std::clamp(fy, -fyStop, fyStop);

    // At walking pace the curves alone let a parked car creep: blend in a hold that cancels
    // part of the sliding and this wheel's share of the in-plane gravity. Only a braked wheel
    // holds along its heading, up to what its brake can carry. The sliding is measured at the
    // height of the centre of mass: the body rocking on its springs is not sliding, and holding
    // against it only sets the car rolling from side to side.
    Vec3 holdPoint = point + up * glm::dot(com - point, up);
    Vec3 vHold = body->GetPointVelocity(holdPoint);
    if (ground) vHold -= ground->GetPointVelocity(holdPoint);
    float hLong = glm::dot(vHold, fwd), hLat = glm::dot(vHold, side);
    float speed = std::sqrt(hLong * hLong + hLat * hLat);
    if (speed < kHoldSpeed && load > 0) {
        float blend = 1 - speed / kHoldSpeed;
        float latLimit = load * sc.extremumValue * sc.stiffness;
        float latMass = weight * EffectiveMass(*body, toBody, holdPoint - com, side);
        float holdLat = -kHoldGain * latMass * hLat / dt - w.sprungMass_ * glm::dot(g, side);
        holdLat = std::clamp(holdLat, -latLimit, latLimit);
        fy += (holdLat - fy) * blend;
        if (w.brakeTorque_ > 0) {
            float longLimit = std::min(w.brakeTorque_ / r, load * fc.extremumValue * fc.stiffness);
            float longMass = weight * EffectiveMass(*body, toBody, holdPoint - com, fwd);
            float holdLong = -kHoldGain * longMass * hLong / dt - w.sprungMass_ * glm::dot(g, fwd);
            holdLong = std::clamp(holdLong, -longLimit, longLimit);
            fx += (holdLong - fx) * blend;
        }
    }

    // ---- 6. apply at the contact point raised along the suspension axis
    Vec3 total = n * load + fwd * fx + side * fy;
    Vec3 at = point + up * w.forceAppPointDistance_;
    body->AddWheelForce(total, at, com);
    if (ground && !ground->isKinematic()) ground->AddForceAtPosition(-total, point);

    // ---- outputs
    w.grounded_ = true;
    WheelHit& hit = w.hit_;
    hit.point = point;
    hit.normal = n;
    hit.forwardDir = fwd;
    hit.sidewaysDir = side;
    hit.force = load;
    hit.forwardSlip = forwardSlip;
    hit.sidewaysSlip = sideSlip;
    // Handles are copied only when the ground changes (each copy is a shared count).
    if (hit.collider.get() != groundCollider) hit.collider = groundCollider;
    const PhysicMaterialPtr& material =
        groundCollider ? groundCollider->sharedMaterial() : PhysicMaterialPtr();
    if (hit.material != material) hit.material = material;
    if (w.terrainProbe_ != groundCollider) {
        w.terrainProbe_ = groundCollider;
        w.onTerrain_ = dynamic_cast<TerrainCollider*>(groundCollider) != nullptr;
    }
    hit.textureWeights.clear();
    if (w.onTerrain_)
        static_cast<TerrainCollider*>(groundCollider)->GetTextureWeights(point, hit.textureWeights);
    w.spinAngle_ = WrapTurn(w.spinAngle_ + w.omega_ * dt);
    w.poseDrop_ = sd - x;
}

// ---------------------------------------------------------------- sprung mass

void ShareByCentre(const float* x, const float* z, int n, float* weights) {
    if (n <= 0) return;
    for (int i = 0; i < n; ++i) weights[i] = 1.0f / float(n);
    if (n == 1) return;
    // Minimum change from equal shares that puts the weighted centre at the origin:
    // w = u + Aᵀλ with (A Aᵀ) λ = b − A u, A's rows being 1, x and z.
    int rows = 0;
    double sx = 0, sz = 0;
    for (int i = 0; i < n; ++i) sx += x[i] * x[i], sz += z[i] * z[i];
    double scale = std::max(sx, sz) / n;
    auto trySolve = [&](bool useX, bool useZ) -> bool {
        rows = 1 + int(useX) + int(useZ);
        std::vector<std::vector<double>> A(size_t(rows), std::vector<double>(size_t(n), 0.0));
        for (int i = 0; i < n; ++i) {
            int r0 = 0;
            A[size_t(r0++)][size_t(i)] = 1;
            if (useX) A[size_t(r0++)][size_t(i)] = x[i];
            if (useZ) A[size_t(r0++)][size_t(i)] = z[i];
        }
        std::vector<double> rhs(size_t(rows), 0.0);
        for (int k = 0; k < rows; ++k) {
            double au = 0;
            for (int i = 0; i < n; ++i) au += A[size_t(k)][size_t(i)] / n;
            rhs[size_t(k)] = (k == 0 ? 1.0 : 0.0) - au;
        }
        // M = A Aᵀ, solved by Gaussian elimination with pivoting.
        std::vector<std::vector<double>> M(size_t(rows),
                                           std::vector<double>(size_t(rows) + 1, 0.0));
        for (int p = 0; p < rows; ++p) {
            for (int q = 0; q < rows; ++q) {
                double sum = 0;
                for (int i = 0; i < n; ++i)
                    sum += A[size_t(p)][size_t(i)] * A[size_t(q)][size_t(i)];
                M[size_t(p)][size_t(q)] = sum;
            }
            M[size_t(p)][size_t(rows)] = rhs[size_t(p)];
        }
        for (int c = 0; c < rows; ++c) {
            int piv = c;
            for (int p = c + 1; p < rows; ++p)
                if (std::fabs(M[size_t(p)][size_t(c)]) > std::fabs(M[size_t(piv)][size_t(c)]))
                    piv = p;
            if (std::fabs(M[size_t(piv)][size_t(c)]) < 1e-9 * std::max(1.0, scale * n))
                return false;
            std::swap(M[size_t(c)], M[size_t(piv)]);
            for (int p = 0; p < rows; ++p) {
                if (p == c) continue;
                double f = M[size_t(p)][size_t(c)] / M[size_t(c)][size_t(c)];
                for (int q = c; q <= rows; ++q)
                    M[size_t(p)][size_t(q)] -= f * M[size_t(c)][size_t(q)];
            }
        }
        std::vector<double> w(size_t(n), 1.0 / n);
        for (int k = 0; k < rows; ++k) {
            double lambda = M[size_t(k)][size_t(rows)] / M[size_t(k)][size_t(k)];
            for (int i = 0; i < n; ++i) w[size_t(i)] += A[size_t(k)][size_t(i)] * lambda;
        }
        // A centre outside the wheels cannot be carried without pulling: clamp and share.
        double sum = 0;
        for (double& v : w) sum += (v = std::max(0.0, v));
        if (sum <= 0) return false;
        for (int i = 0; i < n; ++i) weights[i] = float(w[size_t(i)] / sum);
        return true;
    };
    if (trySolve(true, true)) return;
    // The wheels lie on a line (or a point): balance along the line only.
    if (trySolve(sx >= sz, sx < sz)) return;
    for (int i = 0; i < n; ++i) weights[i] = 1.0f / float(n);
}

Rigidbody* PhysicsSystem::WheelBody(WheelCollider& w) {
    const Transform* parent = w.transform().Parent();
    if (w.foundEpoch_ != bodyEpoch_ || w.foundParent_ != parent) {
        w.foundBody_ = BodyOf(w);
        w.foundEpoch_ = bodyEpoch_;
        w.foundParent_ = parent;
    }
    return w.foundBody_;
}

void PhysicsSystem::ShareSprungMass() {
    // Each wheel's body and mount; then the share of each body's mass over its wheels
    // (grouped by body, in creation order of the wheels), solved again only when a mount, the
    // mass, the centre of mass or the set of wheels changed.
    for (WheelCollider* w : wheels_) {
        Rigidbody* b = WheelBody(*w);
        if (w->body_.get() != b) w->body_ = b;
        if (!b) {
            w->sprungMass_ = 0;
            w->sharedGroupSize_ = 0;
            continue;
        }
        // The wheel's pose in the body frame, worked out again only when a transform between
        // the wheel and the body (or the body's scale) changed: the body moving every step
        // changes nothing here.
        const Transform& bt = b->transform();
        const std::optional<uint64_t> below = w->transform().VersionBelow(bt);
        const Vec3 scale = bt.LossyScale();
        WheelCollider::MountChain& mc = w->mountChain_;
        if (!(below && mc.valid && mc.body == &bt && mc.version == *below &&
              std::memcmp(&mc.scale, &scale, sizeof scale) == 0)) {
            RelativePose(w->transform(), bt, mc.pos, mc.rot);
            mc.valid = below.has_value();
            mc.body = &bt;
            mc.version = below.value_or(0);
            mc.scale = scale;
        }
        const Vec3& pos = mc.pos;
        const Quat& rot = mc.rot;
        w->mountLocal_ = pos + rot * w->center();
        w->shareAt_ = pos + (rot * w->center() - b->centerOfMass());
    }
    for (WheelCollider* w : wheels_)
        if (Rigidbody* b = w->foundBody_) {
            BodyProxy& p = *b->proxy_;
            if (p.wheelStep != steps_) p.wheelStep = steps_, p.wheelCount = 0;
            ++p.wheelCount;
        }
    for (size_t i = 0; i < wheels_.size(); ++i) {
        Rigidbody* b = wheels_[i]->foundBody_;
        if (!b || b->proxy_->sharedStep == steps_) continue;
        b->proxy_->sharedStep = steps_;
        // A car's wheels are usually made one after another: the scan ends at the last one.
        shareGroup_.clear();
        for (size_t j = i; j < wheels_.size() && int(shareGroup_.size()) < b->proxy_->wheelCount;
             ++j)
            if (wheels_[j]->foundBody_ == b) shareGroup_.push_back(wheels_[j]);
        const Vec3 com = b->centerOfMass();
        const float mass = b->mass();
        const int n = int(shareGroup_.size());
        bool same = true;
        for (WheelCollider* w : shareGroup_)
            same = same && w->sharedGroupSize_ == n && w->sharedBodyMass_ == mass &&
                   w->sharedCom_ == com && w->sharedAt_ == w->shareAt_;
        if (same) continue;
        shareX_.clear();
        shareZ_.clear();
        shareW_.assign(size_t(n), 0.0f);
        for (WheelCollider* w : shareGroup_) {
            shareX_.push_back(w->shareAt_.x);
            shareZ_.push_back(w->shareAt_.z);
        }
        ShareByCentre(shareX_.data(), shareZ_.data(), n, shareW_.data());
        for (size_t k = 0; k < size_t(n); ++k) {
            WheelCollider* w = shareGroup_[k];
            w->sprungMass_ = shareW_[k] * mass;
            w->sharedGroupSize_ = n;
            w->sharedBodyMass_ = mass;
            w->sharedCom_ = com;
            w->sharedAt_ = w->shareAt_;
        }
    }
}

void PhysicsSystem::WakeForWheels() {
    for (WheelCollider* w : wheels_) {
        Rigidbody* b = w->foundBody_;
        if (!b) continue;
        btRigidBody& rb = *b->proxy_->body;
        if (rb.getActivationState() != ISLAND_SLEEPING) continue;
        // A driven wheel, a changed input or a ground that moves under the wheel wakes it.
        bool wake = w->inputsChanged_ || w->motorTorque_ != 0 || b->wakeRequested_ ||
                    b->hasMoveTarget_ || b->hasRotateTarget_;
        if (!wake && w->grounded_)
            if (Collider* g = w->hit_.collider.get())
                if (Rigidbody* gb = g->attachedRigidbody())
                    wake = gb->inWorld() && gb->proxy_->body->isActive();
        if (wake) rb.activate(true);
    }
}

void PhysicsSystem::GatherWheelCandidates() {
    wheelCandidates_.clear();
    for (size_t i = 0; i < wheels_.size(); ++i) {
        Rigidbody* b = wheels_[i]->foundBody_;
        if (!b) continue;
        BodyProxy& p = *b->proxy_;
        if (p.candidateStep == steps_) continue;
        p.candidateStep = steps_;
        p.candidateStart = int(wheelCandidates_.size());
        p.candidateCount = 0;
        // The pose even of a body asleep: a wheel before its own may wake it in this pass.
        const btTransform& t = p.body->getWorldTransform();
        const Quat rot = FromBt(t.getRotation());
        const Vec3 pos = FromBt(t.getOrigin()) - rot * p.comLocal;
        p.wheelRot = rot;
        p.wheelPos = pos;
        if (p.body->getActivationState() == ISLAND_SLEEPING) continue;
        // The bounds of all this body's wheel rays, worked out as the wheels will cast them.
        const Vec3 up = rot * kVecUp;
        btVector3 lo(BT_LARGE_FLOAT, BT_LARGE_FLOAT, BT_LARGE_FLOAT), hi = -lo;
        int found = 0;
        for (size_t j = i; j < wheels_.size() && found < p.wheelCount; ++j) {
            const WheelCollider& w = *wheels_[j];
            if (w.foundBody_ != b) continue;
            ++found;
            Vec3 mount = pos + rot * w.mountLocal_;
            Vec3 end = mount - up * (w.suspensionDistance_ + w.radius_);
            lo.setMin(ToBt(mount));
            lo.setMin(ToBt(end));
            hi.setMax(ToBt(mount));
            hi.setMax(ToBt(end));
        }
        // The ground: never the car itself, never a trigger (layers are the wheel's to judge).
        AabbCandidates(
            world_->world, lo, hi,
            [b](const btCollisionObject* obj) {
                if (obj->getCollisionFlags() & btCollisionObject::CF_NO_CONTACT_RESPONSE)
                    return false;
                auto* tag = static_cast<const ProxyTag*>(obj->getUserPointer());
                return tag && !(tag->body && tag->body == b);
            },
            wheelCandidates_);
        p.candidateCount = int(wheelCandidates_.size()) - p.candidateStart;
    }
}

}  // namespace sl
