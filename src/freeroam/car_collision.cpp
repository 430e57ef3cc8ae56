/*
 * Turns the car's physics contacts into game events. FixedUpdate keeps a two-state flag, grounded
 * or airborne, which OnCollisionEnter reads to decide whether a contact sets `touched`.
 * OnTriggerEnter and OnTriggerExit pick a branch by the volume's tag and hand the result to the
 * MenuController or its challenge link; pickups are destroyed once their values have been read.
 * Work that goes through an ad slot is passed on as a callback holding Refs and copies, so it can
 * tell whether its objects are still alive when it runs.
 */
#include "freeroam/car_collision.h"

#include "ads/ads_manager.h"
#include "freeroam/challenge_link.h"
#include "freeroam/menu_controller.h"
#include "freeroam/world_components.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/resources.h"
#include "platform/physics/collider.h"
#include "platform/physics/collision.h"
#include "platform/physics/rigidbody.h"
#include "platform/store/preference_store.h"
#include "state/the_manager.h"
#include "vehicle/vehicle_controller.h"

namespace sl {

namespace {
using P = AdsManager::PositionAds;

// True when at least one live wheel exists and each live wheel matches `wanted`; dead refs are
// skipped, and a car with no wheels gives false. Asking for false therefore means fully airborne,
// not merely one wheel up: with three of four wheels down both questions answer false, and
// FixedUpdate keeps its present state.
bool AllGrounded(VehicleController& vc, bool wanted) {
    int n = 0;
    for (const Ref<VehicleWheel>& w : vc.allWheelColliders)
        if (VehicleWheel* wheel = w.get()) {
            if (wheel->isGrounded() != wanted) return false;
            ++n;
        }
    return n > 0;
}

void Count(PreferenceStore& p, const char* key) {
    p.setInt(key, p.hasKey(key) ? p.getInt(key) + 1 : 1);
}
}  // namespace

void CarCollision::FixedUpdate() {
    VehicleController* vc = playerVehicle.get();
    MenuController* mc = menuController.get();
    if (!vc || !mc) return;
    if (!grounded) {
        if (!AllGrounded(*vc, true)) return;
        // Landing needs every wheel down. Clearing `touched` gives the next jump a fresh start,
        // and clearing restartingCar lets the restartZone branch act again.
        grounded = firstTimeGrounded = true;
        touched = false;
        mc->resetingCar = mc->restartingCar = false;
        return;
    }
    if (AllGrounded(*vc, false)) {  // take-off
        mc->jumpedPoint = gameObject().transform().Position();
        grounded = false;
        if (Rigidbody* rb = vc->rigidbody.get()) rb->SetAngularVelocity({0, 0, 0});
    }
}

void CarCollision::OnCollisionEnter(const Collision& c) {
    // Contacts count only while airborne and out of the menu; `touched` then stays set until the
    // next landing.
    if (TheManager::menu || grounded) return;
    if (c.gameObject && c.gameObject->CompareTag("destructibleProp")) return;
    touched = true;
}

void CarCollision::OnTriggerEnter(Collider& other) {
    MenuController* mc = menuController.get();
    if (!mc) return;
    GameObject& v = other.gameObject();
    const std::string& tag = v.tag();
    Rigidbody* body = playerVehicle ? playerVehicle->rigidbody.get() : nullptr;
    if (tag == "interactiveTrigger") {
        if (auto* it = v.GetComponent<InteractiveTrigger>()) {
            // Copied so that the callback needs nothing from the trigger object itself.
            const std::string name = it->voidEnterName;
            Ref<MenuController> ref = *mc;
            ShowInterstialOrRun(P::gameplay_event_archievement, [ref, name] {
                if (MenuController* m = ref.get()) m->CallByName(name);
            });
        }
    } else if (tag == "cash") {
        // Read before the pickup is destroyed; one without a CashPickup is worth 200.
        const int32_t cash =
            v.GetComponent<CashPickup>() ? v.GetComponent<CashPickup>()->cash : 200;
        engine().Destroy(v);
        mc->GeneralCash(cash);
    } else if (tag == "diamond") {
        if (auto* d = v.GetComponent<DiamondProperties>()) mc->DiamondCollect(d->diamondID);
        engine().Destroy(v);
    } else if (tag == "tnt" || tag == "bigTnt") {
        const bool big = tag == "bigTnt";
        // Position and size are taken now, because the volume is destroyed before the callback
        // uses them.
        const Vec3 at = v.transform().Position();
        Ref<MenuController> ref = *mc;
        Ref<Rigidbody> rb = body ? Ref<Rigidbody>(*body) : Ref<Rigidbody>();
        engine().Destroy(v);
        ShowInterstialOrRun(P::gameplay_checkpoint, [ref, rb, at, big] {
            MenuController* m = ref.get();
            if (!m) return;
            // Only the small charge reports a crash here, with a strength of 50; both kinds then
            // reach TntHit, even when the effect template or the car's body is absent.
            if (!big) m->CrashedCar(50);
            if (Rigidbody* r = rb.get())
                r->AddExplosionForce(big ? kBigTntForce : kTntForce, at, kTntRadius);
            if (auto fx = m->engine().resources().load<Template>("Misc/TntEffect"))
                m->engine().Instantiate(*fx, nullptr, at, QuatIdentity());
            // The blast takes hit points like a hard crash.
            m->TntHit(big);
        });
    } else if (tag == "speedBoost") {
        mc->BoosterEntered();
        if (!boosterObject && body) {
            GameObject& b = engine().CreateObject("SpeedBooster", &gameObject());
            b.AddComponent<SpeedBooster>().carRigidbody = *body;
            boosterObject = b;
        }
    } else if (tag == "restartZone") {
        // Ignored while a restart is under way, so overlapping zones can't begin a second one
        // before the car lands.
        if (!mc->restartingCar) Restart(v);
    } else if (tag == "destructibleProp") {
        if (auto* p = v.GetComponent<DestructibleProp>())
            if (p->objectToInstantiate) p->objectToInstantiate(v);
        engine().Destroy(v);
    } else if (tag == "pointbox" || tag == "antibox") {
        // The street-show box flies off the bumper; its points belong to the street show.
        if (body) body->AddRelativeForce({0, 0, -100000});
        GameObject& flying = engine().CreateObject("FlyingBox");
        flying.transform().SetPosition(v.transform().Position() + Vec3(0, 0.5f, 0));
        flying.AddComponent<BoxCollider>().SetSize({1.5f, 1.5f, 1.5f});
        Rigidbody& rb = flying.AddComponent<Rigidbody>();
        rb.SetMass(30);
        // The box outruns the car: with the car at 20 forward it leaves at 24 forward and 4 up.
        if (body) rb.SetVelocity(body->velocity() * 1.2f + Vec3(0, 4, 0));
        flying.AddComponent<TimedDestroyer>().time = 6;
        engine().Destroy(v);
    } else if (tag == "Gara") {
        mc->BackGara();
    } else if (tag == "event") {
        if (mc->challenges) mc->challenges->StarterEntered(v);
    } else if (tag == "checkpoint") {
        Count(engine().prefs(), "count_check_all_map");
        if (mc->challenges) mc->challenges->CheckpointReached(v);
    } else if (tag == "detailArea") {
        // Only the first child is switched, so the trigger volume itself stays active and can
        // notice the car leaving.
        if (v.transform().ChildCount() > 0) v.transform().GetChild(0).gameObject().SetActive(true);
    } else if (tag == "doubleScore") {
        mc->DoubleScoreTrigger(v);
    }
}

void CarCollision::OnTriggerExit(Collider& other) {
    MenuController* mc = menuController.get();
    if (!mc) return;
    GameObject& v = other.gameObject();
    const std::string& tag = v.tag();
    if (tag == "interactiveTrigger") {
        if (auto* it = v.GetComponent<InteractiveTrigger>()) {
            const std::string name = it->voidExitName;
            Ref<MenuController> ref = *mc;
            ShowInterstialOrRun(P::gameplay_event_archievement, [ref, name] {
                if (MenuController* m = ref.get()) m->CallByName(name);
            });
        }
    } else if (tag == "speedBoost") {
        mc->BoosterLeft();
        // Overlapping volumes keep one push until the car has left the last of them.
        if (mc->boosterCount == 0)
            if (GameObject* b = boosterObject.get()) {
                engine().Destroy(*b);
                boosterObject = {};
            }
    } else if (tag == "detailArea") {
        if (v.transform().ChildCount() > 0) v.transform().GetChild(0).gameObject().SetActive(false);
    }
}

// The caller has already found the MenuController alive, so it is not tested again. A zone with a
// RestartCarPositions ends the score even when no point is found; restartingCar is raised only
// with a point, since the next landing is what lowers it.
void CarCollision::Restart(GameObject& zone) {
    MenuController* mc = menuController.get();
    auto* rp = zone.GetComponent<RestartCarPositions>();
    if (!rp) return;
    touched = true;
    mc->FinishedScore();
    GameObject* point =
        NearestRestartPoint(rp->restartPositions, gameObject().transform().Position());
    if (!point) return;
    mc->restartingCar = true;
    mc->RestartZone(*point);
}

void CarCollision::VisitFields(FieldVisitor& v) const {
    v("grounded", grounded);
    v("firstTimeGrounded", firstTimeGrounded);
    v("touched", touched);
}

}  // namespace sl
