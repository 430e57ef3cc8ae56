// Trigger and collision callbacks. After each step every touching pair of colliders is listed
// (in creation order of the pair, so runs repeat exactly), compared with the previous step's
// list, and reported as enter, stay or exit. A collider that is disabled or destroyed ends its
// pairs at once with exit callbacks to the other side.
#include <algorithm>
#include <map>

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
    struct Touch {
        Collider* a;
        Collider* b;
        bool trigger;
        int contact = -1;
    };
    std::map<Key, Touch> now;
    stepContacts_.clear();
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
            bool swap = c1->CreationIndex() < c0->CreationIndex();
            Collider* a = swap ? c1 : c0;
            Collider* b = swap ? c0 : c1;
            Key key{a->CreationIndex(), b->CreationIndex()};
            auto [it, fresh] = now.try_emplace(key, Touch{a, b, trigger});
            (void)fresh;
            if (trigger) continue;
            Touch& t = it->second;
            if (t.contact < 0) {
                t.contact = int(stepContacts_.size());
                stepContacts_.emplace_back();
            }
            ContactInfo& info = stepContacts_[size_t(t.contact)];
            // Bullet's normal points from body 1 to body 0.
            Vec3 n01 = FromBt(pt.m_normalWorldOnB);
            Vec3 normalForA = swap ? -n01 : n01;
            Vec3 point =
                (FromBt(pt.getPositionWorldOnA()) + FromBt(pt.getPositionWorldOnB())) * 0.5f;
            ContactPoint cp;
            cp.point = point;
            cp.normal = normalForA;
            cp.separation = dist;
            cp.thisCollider = a;
            cp.otherCollider = b;
            if (info.pointsForA.empty()) {
                Vec3 va = a->attachedRigidbody() ? PreVelocityAt(*a->attachedRigidbody(), point)
                                                 : Vec3(0);
                Vec3 vb = b->attachedRigidbody() ? PreVelocityAt(*b->attachedRigidbody(), point)
                                                 : Vec3(0);
                info.relVelForA = vb - va;
            }
            info.pointsForA.push_back(cp);
            info.impulseForA += normalForA * float(pt.getAppliedImpulse());
        }
    }

    // Compare with the previous step, in key order.
    events_.clear();
    std::map<Key, PairState> next;
    for (auto& [key, t] : now) {
        auto old = pairs_.find(key);
        bool known = old != pairs_.end();
        events_.push_back(Event{known ? Event::Stay : Event::Enter, t.trigger, t.a, t.b,
                                size_t(std::max(t.contact, 0))});
        PairState s;
        s.a = t.a;
        s.b = t.b;
        s.trigger = t.trigger;
        next.emplace(key, std::move(s));
    }
    for (auto& [key, s] : pairs_)
        if (!now.count(key)) events_.push_back(Event{Event::Exit, s.trigger, s.a, s.b, 0});
    pairs_ = std::move(next);
}

void PhysicsSystem::DispatchEvents() {
    dispatching_ = true;
    // Callbacks may destroy or disable colliders; their exits join the end of this list.
    for (size_t i = 0; i < events_.size(); ++i) {
        Event e = events_[i];
        Dispatch(e);
    }
    events_.clear();
    dispatching_ = false;
}

void PhysicsSystem::DropPairsOf(Collider& c) {
    std::vector<Event> exits;
    for (auto it = pairs_.begin(); it != pairs_.end();) {
        if (it->second.a.get() == &c || it->second.b.get() == &c) {
            exits.push_back(Event{Event::Exit, it->second.trigger, it->second.a, it->second.b, 0});
            it = pairs_.erase(it);
        } else {
            ++it;
        }
    }
    if (exits.empty()) return;
    if (dispatching_) {
        events_.insert(events_.end(), exits.begin(), exits.end());
        return;
    }
    // Outside the callback phase the exits go out now, while both sides are still readable.
    dispatching_ = true;
    for (const Event& e : exits) Dispatch(e);
    dispatching_ = false;
    // Exits raised by those callbacks.
    std::vector<Event> more;
    more.swap(events_);
    for (size_t i = 0; i < more.size(); ++i) Dispatch(more[i]);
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

void PhysicsSystem::Dispatch(const Event& e) {
    Collider* a = e.a.get();
    Collider* b = e.b.get();
    if (!a || !b) return;  // freed already
    if (e.kind != Event::Exit) {
        // A destroyed or disabled collider stops reporting at once. An event under way still
        // reaches both sides: a pickup that destroys itself on enter is still entered by the
        // car (which then hears the exit).
        if (!Live(a) || !Live(b) || !a->InWorld() || !b->InWorld()) return;
    }
    for (int side = 0; side < 2; ++side) {
        Collider& self = side == 0 ? *a : *b;
        Collider& other = side == 0 ? *b : *a;
        if (self.IsDestroyed()) continue;
        std::vector<Ref<Component>> receivers =
            Receivers(self, e.trigger ? kHearsTriggers : kHearsCollisions);
        if (receivers.empty()) continue;
        if (e.trigger) {
            for (auto& r : receivers) {
                Component* comp = r.get();
                if (!comp || comp->IsDestroyed()) continue;
                switch (e.kind) {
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
        if (e.kind != Event::Exit && e.contactIndex < stepContacts_.size()) {
            const ContactInfo& info = stepContacts_[e.contactIndex];
            float sign = side == 0 ? 1.0f : -1.0f;
            for (ContactPoint cp : info.pointsForA) {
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
            switch (e.kind) {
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
