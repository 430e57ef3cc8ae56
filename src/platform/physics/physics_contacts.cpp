// Trigger and collision callbacks. After each step every touching pair of colliders is listed
// (in creation order of the pair, so runs repeat exactly), compared with the previous step's
// list, and reported as enter, stay or exit. A collider that is disabled or destroyed ends its
// pairs at once with exit callbacks to the other side.
#include <algorithm>

#include "platform/core/game_object.h"
#include "platform/physics/physics_internal.h"
#include "platform/physics/physics_system.h"

namespace sl {
namespace {

// Contact points farther apart than this are near misses, not touches (m).
constexpr float kTouchDistance = 0.01f;

}  // namespace

Vec3 PhysicsSystem::PreVelocityAt(const Rigidbody& b, const Vec3& point) {
    const BodyProxy& p = *b.proxy_;
    return p.preVelocity + glm::cross(p.preAngularVelocity, point - p.preCom);
}

void PhysicsSystem::GatherPairs() {
    // Every touching contact point of the step, tagged with its pair and its place in
    // Bullet's order; in (pair, place) order, each pair's points stay in Bullet's order.
    touches_.clear();
    btDispatcher& d = world_->dispatcher;
    for (int i = 0; i < d.getNumManifolds(); ++i) {
        btPersistentManifold* m = d.getManifoldByIndexInternal(i);
        int n = m->getNumContacts();
        if (n == 0) continue;
        const btCollisionObject* o0 = m->getBody0();
        const btCollisionObject* o1 = m->getBody1();
        for (int j = 0; j < n; ++j) {
            const btManifoldPoint& pt = m->getContactPoint(j);
            Collider* c0 = ColliderFromObject(o0, pt.m_index0);
            Collider* c1 = ColliderFromObject(o1, pt.m_index1);
            if (!c0 || !c1 || c0 == c1) continue;
            bool trigger = c0->isTrigger() || c1->isTrigger();
            float dist = float(pt.getDistance());
            if (dist > (trigger ? 0.0f : kTouchDistance)) continue;
            const bool swap = c1->CreationIndex() < c0->CreationIndex();
            Collider* a = swap ? c1 : c0;
            Collider* b = swap ? c0 : c1;
            const Key key{a->CreationIndex(), b->CreationIndex()};
            if (trigger) {  // a trigger reports no contacts
                touches_.push_back(Touch{key, true, a, b, ContactPoint{}, 0});
                continue;
            }
            // Bullet's normal points from body 1 to body 0.
            const Vec3 n01 = FromBt(pt.m_normalWorldOnB);
            const Vec3 mid =
                (FromBt(pt.getPositionWorldOnA()) + FromBt(pt.getPositionWorldOnB())) * 0.5f;
            touches_.push_back(Touch{key, false, a, b,
                                     ContactPoint{mid, swap ? -n01 : n01, dist, a, b},
                                     float(pt.getAppliedImpulse())});
        }
    }
    // Sorted through a small index (a resting scene lists the same points in the same order
    // every step, often already in key order).
    sorted_.clear();
    for (size_t i = 0; i < touches_.size(); ++i) sorted_.push_back({touches_[i].key, uint32_t(i)});
    if (!std::is_sorted(sorted_.begin(), sorted_.end())) std::sort(sorted_.begin(), sorted_.end());

    // One entry per pair, compared with the previous step's in key order: enters and stays
    // first, then the exits.
    events_.clear();
    stepContacts_.clear();
    stepPoints_.clear();
    nextPairs_.clear();
    size_t old = 0;
    for (size_t i = 0; i < sorted_.size();) {
        const Touch& first = touches_[sorted_[i].second];
        size_t end = i + 1;
        while (end < sorted_.size() && sorted_[end].first == first.key) ++end;
        while (old < pairs_.size() && pairs_[old].key < first.key) gone_.push_back(old++);
        const bool known = old < pairs_.size() && pairs_[old].key == first.key;
        size_t contact = 0;
        if (!first.trigger) {
            contact = stepContacts_.size();
            ContactInfo& info = stepContacts_.emplace_back();
            info.first = stepPoints_.size();
            info.count = end - i;
            Collider& a = *first.a;
            Collider& b = *first.b;
            const Vec3& p = first.point.point;
            Vec3 va = a.attachedRigidbody() ? PreVelocityAt(*a.attachedRigidbody(), p) : Vec3(0);
            Vec3 vb = b.attachedRigidbody() ? PreVelocityAt(*b.attachedRigidbody(), p) : Vec3(0);
            info.relVelForA = vb - va;
            for (size_t k = i; k < end; ++k) {
                const Touch& t = touches_[sorted_[k].second];
                stepPoints_.push_back(t.point);
                info.impulseForA += t.point.normal * t.impulse;
            }
        }
        if (known) {
            // The pair goes on: its handles move over as they are.
            nextPairs_.push_back(std::move(pairs_[old++]));
            nextPairs_.back().trigger = first.trigger;
            events_.push_back(
                Event::Touching(Event::Stay, first.trigger, *first.a, *first.b, contact));
        } else {
            PairState& s = nextPairs_.emplace_back();
            s.key = first.key;
            s.a = first.a;
            s.b = first.b;
            s.trigger = first.trigger;
            events_.push_back(
                Event::Touching(Event::Enter, first.trigger, *first.a, *first.b, contact));
        }
        i = end;
    }
    while (old < pairs_.size()) gone_.push_back(old++);
    for (size_t g : gone_) {
        PairState& s = pairs_[g];
        events_.push_back(Event::Parting(s.trigger, std::move(s.a), std::move(s.b)));
    }
    gone_.clear();
    pairs_.swap(nextPairs_);
}

void PhysicsSystem::DispatchEvents() {
    dispatching_ = true;
    // Callbacks may destroy or disable colliders; their exits join the end of this list.
    for (size_t i = 0; i < events_.size(); ++i) Dispatch(i);
    events_.clear();
    retiredPairs_.clear();
    dispatching_ = false;
}

void PhysicsSystem::DropPairsOf(Collider& c) {
    const size_t firstExit = events_.size();
    // Kept in key order: the exits go out in the order the pairs were listed.
    std::erase_if(pairs_, [&](PairState& s) {
        if (s.a.get() != &c && s.b.get() != &c) return false;
        events_.push_back(Event::Parting(s.trigger, std::move(s.a), std::move(s.b)));
        return true;
    });
    if (events_.size() == firstExit || dispatching_) return;
    // Outside the callback phase the exits go out now, while both sides are still readable,
    // and so do the exits those callbacks raise.
    dispatching_ = true;
    for (size_t i = firstExit; i < events_.size(); ++i) Dispatch(i);
    events_.resize(firstExit);
    dispatching_ = false;
}

namespace {

bool Live(const Collider* c) {
    return c && !c->IsDestroyed();
}

// Every live component of the collider's object and, when different, of its body's object,
// that listens to this kind of callback (`hears`: kHearsCollisions or kHearsTriggers). Most
// objects have none: then nothing is gathered or made.
std::vector<Ref<Component>> Receivers(Collider& c, uint32_t hears) {
    std::vector<Ref<Component>> out;
    auto add = [&out, hears](GameObject& o) {
        if (o.IsDestroyed() || !o.activeInHierarchy()) return;
        for (auto& comp : o.Components())
            if ((comp->Phases() & hears) && !comp->IsDestroyed()) out.emplace_back(comp.get());
    };
    add(c.gameObject());
    Rigidbody* body = c.attachedRigidbody();
    if (body && &body->gameObject() != &c.gameObject()) add(body->gameObject());
    return out;
}

Collision MakeCollision(Collider& other, Collider& self) {
    Collision col;
    col.collider = &other;
    col.gameObject = &other.gameObject();
    col.rigidbody = other.attachedRigidbody();
    col.transform = &other.transform();
    col.thisCollider = &self;
    return col;
}

}  // namespace

void PhysicsSystem::Dispatch(size_t index) {
    // By index and copied out: callbacks may add events (and so move the list).
    const Event& ev = events_[index];
    Collider* a = ev.A();
    Collider* b = ev.B();
    if (!a || !b) return;  // freed already
    const Event::Kind kind = ev.kind;
    const bool trigger = ev.trigger;
    const size_t contactIndex = ev.contactIndex;
    if (kind != Event::Exit) {
        // A destroyed or disabled collider stops reporting at once. An event under way still
        // reaches both sides: a pickup that destroys itself on enter is still entered by the
        // car (which then hears the exit).
        if (!Live(a) || !Live(b) || !a->InWorld() || !b->InWorld()) return;
    }
    // Whether both sides still exist: a callback may load another scene at once, which frees
    // every collider of this one (their flags are kept, see Event).
    auto bothLive = [this, index] {
        const Event& e = events_[index];
        return e.A() && e.B();
    };
    for (int side = 0; side < 2; ++side) {
        if (!bothLive()) return;
        Collider& self = side == 0 ? *a : *b;
        Collider& other = side == 0 ? *b : *a;
        if (self.IsDestroyed()) continue;
        std::vector<Ref<Component>> receivers =
            Receivers(self, trigger ? kHearsTriggers : kHearsCollisions);
        if (receivers.empty()) continue;
        if (trigger) {
            for (auto& r : receivers) {
                Component* comp = r.get();
                if (!comp || comp->IsDestroyed()) continue;
                if (!bothLive()) return;
                switch (kind) {
                    case Event::Enter:
                        comp->OnTriggerEnter(other);
                        break;
                    case Event::Stay:
                        comp->OnTriggerStay(other);
                        break;
                    case Event::Exit:
                        comp->OnTriggerExit(other);
                        break;
                }
            }
            continue;
        }
        Collision col = MakeCollision(other, self);
        if (kind != Event::Exit && contactIndex < stepContacts_.size()) {
            const ContactInfo& info = stepContacts_[contactIndex];
            float sign = side == 0 ? 1.0f : -1.0f;
            col.contacts.reserve(info.count);
            for (size_t k = info.first; k < info.first + info.count; ++k) {
                ContactPoint cp = stepPoints_[k];
                cp.normal *= sign;
                cp.thisCollider = &self;
                cp.otherCollider = &other;
                col.contacts.push_back(cp);
            }
            col.relativeVelocity = info.relVelForA * sign;
            col.impulse = info.impulseForA * sign;
        }
        for (auto& r : receivers) {
            Component* comp = r.get();
            if (!comp || comp->IsDestroyed()) continue;
            if (!bothLive()) return;
            switch (kind) {
                case Event::Enter:
                    comp->OnCollisionEnter(col);
                    break;
                case Event::Stay:
                    comp->OnCollisionStay(col);
                    break;
                case Event::Exit:
                    comp->OnCollisionExit(col);
                    break;
            }
        }
    }
}

}  // namespace sl
