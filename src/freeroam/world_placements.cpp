// Everything placed in the world: ramps, boosters, barrels, props, restart and named zones, the
// diamonds, the garage entrance, the start point, the moving obstacles, the street-show boxes,
// and the five cash layouts as templates.
#include <cmath>

#include "freeroam/world_builder.h"
#include "freeroam/world_builder_internal.h"
#include "freeroam/world_components.h"
#include "freeroam/world_pieces.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/resources.h"
#include "platform/physics/collider.h"
#include "platform/physics/rigidbody.h"
#include "platform/render/mesh_renderer.h"

namespace sl {

namespace {

// Yaw 0 points along +z and 90 along +x, the same turn that SetEulerAngles gives a piece.
Vec3 Heading(float yawDegrees) {
    const float r = yawDegrees * kDeg2Rad;
    return {std::sin(r), 0, std::cos(r)};
}

void Ramp(Engine& e, WorldKit& kit, GameObject& parent, const RampSpec& r) {
    // For a ramp 4 long and 3 high the slab is 5 long and tilted 36.9 degrees. With yaw 0 and the
    // foot at the origin, the middle of the top face is (0, 1.5, 2). Going down half the thickness
    // along the slab's normal (0, 0.8, -0.6) puts the centre at (0, 1.26, 2.18).
    const float angle = std::atan2(r.height, r.length) * kRad2Deg;
    const float hyp = std::hypot(r.height, r.length);
    const float thick = 0.6f;
    const Vec3 d = Heading(r.yaw);
    // The slab's top face runs from the ground at the foot up to `height` at the lip.
    const Vec3 centre = r.position + d * (r.length * 0.5f) + Vec3(0, r.height * 0.5f, 0) -
                        Vec3(-d.x * std::sin(angle * kDeg2Rad), std::cos(angle * kDeg2Rad),
                             -d.z * std::sin(angle * kDeg2Rad)) *
                            (thick * 0.5f);
    GameObject& ramp = Piece(e, "Ramp", &parent, kit.meshes.Box({r.width, thick, hyp}),
                             kit.materials.ramp, centre, 0, true, Grounds().asphalt);
    // Piece can only turn about the vertical, so the full rotation is set here. The negative pitch
    // raises the far end, and the collider tilts with the object.
    ramp.transform().SetEulerAngles({-angle, r.yaw, 0});
    // A support under the lip so the ramp reads as solid.
    Piece(e, "RampSupport", &parent, kit.meshes.Box({r.width, r.height, 0.8f}),
          kit.materials.concrete, r.position + d * (r.length - 0.4f) + Vec3(0, r.height * 0.5f, 0),
          r.yaw, true, Grounds().concrete);
}

void Barrel(Engine& e, WorldKit& kit, GameObject& parent, const TntSpec& t) {
    // The scale applies to the drawn cylinder, its lift off the ground and the trigger alike. A
    // big barrel is 1.76 high with a 1.44 trigger radius, twice the radius of the drum, so it is
    // touched before a car reaches the metal.
    const float scale = t.big ? 1.6f : 1.0f;
    GameObject& b = Piece(e, t.big ? "BigTnt" : "Tnt", &parent,
                          kit.meshes.Cylinder(0.45f * scale, 1.1f * scale),
                          t.big ? kit.materials.bigTnt : kit.materials.tnt,
                          t.position + Vec3(0, 0.55f * scale - 0.6f + 0.6f, 0));
    b.SetTag(t.big ? "bigTnt" : "tnt");
    // The barrel goes away when it blows, so it must not be merged into the static scenery.
    MarkMoving(b);
    SphereCollider& s = b.AddComponent<SphereCollider>();
    s.SetRadius(0.9f * scale);
    s.SetIsTrigger(true);
}

void Prop(Engine& e, WorldKit& kit, GameObject& parent, const PlacedBox& p) {
    GameObject& cone = Piece(e, "Cone", &parent, kit.meshes.Cylinder(0.25f, p.size.y),
                             kit.materials.prop, p.position);
    cone.SetTag("destructibleProp");
    MarkMoving(cone);
    // Piece was called without `solid`, so this trigger is the cone's only collider and a car is
    // not stopped by it.
    BoxCollider& box = cone.AddComponent<BoxCollider>();
    box.SetSize(p.size);
    box.SetIsTrigger(true);
    std::weak_ptr<WorldKit> weak;  // the broken cone needs only the shared look, captured below
    // Fetched now, while the kit is at hand. The function below holds its own shared pointers to
    // the mesh and material, so it works even after the kit is gone.
    auto mesh = kit.meshes.Cylinder(0.25f, p.size.y * 0.5f);
    auto look = kit.materials.prop;
    cone.AddComponent<DestructibleProp>().objectToInstantiate = [mesh, look](GameObject& at) {
        Engine& en = Engine::Current();
        // The halves start 0.3 and 0.8 above the cone's position. That 0.5 spacing is more than
        // the 0.45 height of their boxes, so they do not begin overlapped and push each other
        // apart. They have no parent, so removing the cone leaves them to fall until their own
        // timer ends.
        for (int i = 0; i < 2; ++i) {
            GameObject& piece = en.CreateObject("BrokenCone");
            piece.transform().SetPosition(at.transform().Position() +
                                          Vec3(0, 0.3f + 0.5f * float(i), 0));
            piece.AddComponent<MeshFilter>(mesh);
            piece.AddComponent<MeshRenderer>(look);
            piece.AddComponent<BoxCollider>().SetSize({0.5f, 0.45f, 0.5f});
            piece.AddComponent<Rigidbody>().SetMass(4);
            piece.AddComponent<TimedDestroyer>().time = 8;
        }
    };
}

void StreetShowBox(Engine& e, WorldKit& kit, GameObject& parent, const PlacedBox& b, bool point) {
    GameObject& box =
        Piece(e, point ? "PointBox" : "AntiBox", &parent, kit.meshes.Box(b.size),
              point ? kit.materials.container[3] : kit.materials.container[0], b.position, b.yaw);
    box.SetTag(point ? "pointbox" : "antibox");
    // Piece drew the box as static and without a collider; the trigger added below is the only
    // one, so nothing blocks the car.
    MarkMoving(box);
    BoxCollider& c = box.AddComponent<BoxCollider>();
    c.SetSize(b.size);
    c.SetIsTrigger(true);
}

void Movers(Engine& e, WorldKit& kit, GameObject& parent) {
    const WorldContent& w = *kit.content;
    for (const Vec3& p : w.hammers) {
        // The pivot is placed before its children because they are positioned in world space, and
        // moving it later would carry them along. The arm is 7 tall and centred at 5.5, so it
        // reaches from 2 up to the pivot at 9; the head spans 1 to 3 and overlaps its lower end.
        // Turning the pivot therefore swings both from the top.
        GameObject& pivot = Group(e, "Hammer", &parent);
        pivot.transform().SetPosition(p + Vec3(0, 9, 0));
        pivot.AddComponent<Rigidbody>().SetIsKinematic(true);
        GameObject& arm = Piece(e, "HammerArm", &pivot, kit.meshes.Box({0.6f, 7, 0.6f}),
                                kit.materials.lampPost, p + Vec3(0, 5.5f, 0), 0, true);
        (void)arm;
        Piece(e, "HammerHead", &pivot, kit.meshes.Box({2.5f, 2, 4}), kit.materials.tnt,
              p + Vec3(0, 2, 0), 0, true);
        pivot.AddComponent<HammerMover>().rotateZ = 65;
        // Called after the arm and head are attached so that both are covered. The frame that
        // follows hangs from the parent instead and stays static.
        MarkMoving(pivot);
        Piece(e, "HammerFrame", &parent, kit.meshes.Box({0.8f, 10, 0.8f}), kit.materials.crane,
              p + Vec3(-6, 5, 0), 0, true);
    }
    for (const Vec3& p : w.platforms) {
        // The slab is 1 thick and raised by 0.5, so its underside rests at the given point. The
        // body is kinematic: its mover drives it and collisions do not push it away.
        GameObject& plat = Piece(e, "MovingPlatform", &parent, kit.meshes.Box({10, 1, 10}),
                                 kit.materials.ramp, p + Vec3(0, 0.5f, 0), 0, true);
        plat.AddComponent<Rigidbody>().SetIsKinematic(true);
        plat.AddComponent<PlatformMover>().moveDistance = {0, 0, 20};
        MarkMoving(plat);
    }
    for (const Vec3& p : w.rotators) {
        // A 24 m bar turning about its middle, so it sweeps a circle of 12 m radius. It is 1.2
        // thick and centred at 0.8, which leaves 0.2 clear beneath it.
        GameObject& rot = Piece(e, "Rotator", &parent, kit.meshes.Box({24, 1.2f, 1.2f}),
                                kit.materials.tnt, p + Vec3(0, 0.8f, 0), 0, true);
        Rigidbody& rb = rot.AddComponent<Rigidbody>();
        rb.SetIsKinematic(true);
        RigidbodyRotator& r = rot.AddComponent<RigidbodyRotator>();
        r.rb = rb;
        r.velocity = {0, 60, 0};
        MarkMoving(rot);
    }
}

}  // namespace

// Needs out.root to be set already, since it is dereferenced at once and every group hangs from
// it. The reverb zone, the garage gate and the start point are stored in `out` for later use; the
// rest is reached through tags and components. Cash is not placed here but registered separately
// as templates.
void BuildPlacements(Engine& e, WorldKit& kit, WorldObjects& out) {
    const WorldContent& w = *kit.content;
    const WorldMaterials& m = kit.materials;
    GameObject& root = *out.root.get();
    GameObject& stunts = Group(e, "Stunts", &root);
    for (const RampSpec& r : w.ramps) Ramp(e, kit, stunts, r);
    for (const PlacedBox& b : w.boosters) {
        // The trigger is drawn at its own size by adding the mesh to the same object, so what the
        // player sees is exactly the volume that reacts.
        GameObject& v = TriggerBox(e, "Booster", &stunts, b.position, b.size, b.yaw, "speedBoost");
        v.AddComponent<MeshFilter>(kit.meshes.Box(b.size));
        v.AddComponent<MeshRenderer>(m.booster);
    }
    for (const TntSpec& t : w.tnt) Barrel(e, kit, stunts, t);
    for (const PlacedBox& p : w.props) Prop(e, kit, stunts, p);
    for (const PlacedBox& b : w.pointBoxes) StreetShowBox(e, kit, stunts, b, true);
    for (const PlacedBox& b : w.antiBoxes) StreetShowBox(e, kit, stunts, b, false);
    Movers(e, kit, stunts);
    for (const Vec3& at : w.doubleScores) {
        GameObject& g = Group(e, "DoubleScore", &stunts);
        // Set before the look is added, because the look takes a world position and would be
        // dragged along by a later move. Only the look spins; the tag and the trigger stay on the
        // still parent.
        g.transform().SetPosition(at);
        g.SetTag("doubleScore");
        SphereCollider& s = g.AddComponent<SphereCollider>();
        s.SetRadius(1.8f);
        s.SetIsTrigger(true);
        GameObject& look =
            Piece(e, "DoubleScoreLook", &g, kit.meshes.Box({1.2f, 1.2f, 1.2f}), m.booster, at);
        look.AddComponent<Spinner>().degreesPerSecond = 160;
        MarkMoving(g);
    }

    GameObject& zones = Group(e, "Zones", &root);
    for (const RestartZoneSpec& z : w.restartZones) {
        GameObject& v = TriggerBox(e, "RestartZone", &zones, z.zone.position, z.zone.size,
                                   z.zone.yaw, "restartZone");
        RestartCarPositions& rp = v.AddComponent<RestartCarPositions>();
        // Each point takes its yaw from the same index, so a spec needs at least as many yaws as
        // points. The order is kept in restartPositions.
        for (size_t i = 0; i < z.points.size(); ++i) {
            GameObject& p = e.CreateObject("RestartPoint", &zones);
            p.transform().SetPosition(z.points[i]);
            p.transform().SetEulerAngles({0, z.yaws[i], 0});
            rp.restartPositions.push_back(p);
        }
    }
    for (const NamedZoneSpec& z : w.zones) {
        GameObject& v = TriggerBox(e, "Zone", &zones, z.zone.position, z.zone.size, z.zone.yaw,
                                   "interactiveTrigger");
        InteractiveTrigger& it = v.AddComponent<InteractiveTrigger>();
        it.voidEnterName = z.enter;
        it.voidExitName = z.exit;
    }
    GameObject& reverb = Group(e, "AudioReverbZone", &zones);
    // The zone starts switched off, and the reference in `out` lets other code turn it on.
    reverb.SetActive(false);
    out.audioReverbZone = reverb;

    GameObject& diamonds = Group(e, "Diamonds", &root);
    for (const DiamondSpec& d : w.diamonds) {
        GameObject& g = Group(e, "Diamond", &diamonds);
        // Trigger and gem are raised by the same 0.4, which keeps the gem in the centre of its
        // trigger.
        g.transform().SetPosition(d.position + Vec3(0, 0.4f, 0));
        g.SetTag("diamond");
        SphereCollider& s = g.AddComponent<SphereCollider>();
        s.SetRadius(1.4f);
        s.SetIsTrigger(true);
        g.AddComponent<DiamondProperties>().diamondID = d.id;
        // The gem turns inside its still trigger.
        GameObject& gem =
            Piece(e, "Gem", &g, kit.meshes.Sphere(0.6f), m.diamond, d.position + Vec3(0, 0.4f, 0));
        // The stretch is set on the gem alone, so the trigger stays round. The gem becomes 0.96
        // from centre to tip, well within the 1.4 radius.
        gem.transform().SetLocalScale({1, 1.6f, 1});
        gem.AddComponent<Spinner>().degreesPerSecond = 120;
        MarkMoving(g);
    }

    // The garage: a workshop in its plaza with a glowing gate that asks to go in.
    GameObject& gara =
        TriggerBox(e, "Gara", &root, w.gara.position, w.gara.size, w.gara.yaw, "Gara");
    gara.AddComponent<MeshFilter>(kit.meshes.Box(w.gara.size));
    gara.AddComponent<MeshRenderer>(m.gara);
    // The gate's own height cancels out: the centre is always at 4.65, so the 9 m building starts
    // at 0.15. With yaw 0 and a gate 6 deep, the centre lies 3 + 7 = 10 further along z and the
    // front wall, 7 nearer, meets the gate's far face.
    Piece(e, "Workshop", &root, kit.meshes.Box({w.gara.size.x + 6, 9, 14}), m.hangar,
          w.gara.position + Vec3(0, 4.5f - w.gara.position.y + 0.15f, w.gara.size.z * 0.5f + 7),
          w.gara.yaw, true, Grounds().concrete);
    out.gara = gara;
    GameObject& start = e.CreateObject("carStartPositionMain", &root);
    start.transform().SetPosition(w.carStart);
    start.transform().SetEulerAngles({0, w.carStartYaw, 0});
    out.carStartPositionMain = start;
}

// Registers five templates, "CashParents/0" to "CashParents/4", without building anything yet.
// Each holds the kit weakly, because the resources keep the templates and a strong pointer would
// keep all the kit's meshes and materials alive with them. The kit must stay owned elsewhere for
// as long as cash is to appear.
void RegisterCashTemplates(Engine& engine, const std::shared_ptr<WorldKit>& kit) {
    for (int i = 0; i < 5; ++i) {
        const std::string path = "CashParents/" + std::to_string(i);
        std::weak_ptr<WorldKit> weak = kit;
        auto tmpl = std::make_shared<Template>(
            Template{path, [weak, i](Engine& e) -> GameObject& {
                         GameObject& root = e.CreateObject("CashParent" + std::to_string(i));
                         auto k = weak.lock();
                         // Once the kit is gone the template still returns a valid root, just with
                         // no cash under it. Otherwise the locked pointer keeps the kit alive
                         // until the build is done.
                         if (!k) return root;
                         auto mesh = k->meshes.Box({1.1f, 0.7f, 0.12f});
                         // The layout is read when the template is built, not when it is
                         // registered, and cashLayouts must hold an entry for each of the five
                         // indices. All the notes share the one mesh fetched above.
                         for (const Vec3& p : k->content->cashLayouts[size_t(i)]) {
                             GameObject& c = e.CreateObject("Cash", &root);
                             c.transform().SetPosition(p);
                             c.SetTag("cash");
                             SphereCollider& s = c.AddComponent<SphereCollider>();
                             s.SetRadius(1.6f);
                             s.SetIsTrigger(true);
                             c.AddComponent<CashPickup>();
                             // Only the note turns: a still trigger never has to be re-placed.
                             GameObject& note = e.CreateObject("Note", &c);
                             note.AddComponent<MeshFilter>(mesh);
                             note.AddComponent<MeshRenderer>(k->materials.cash);
                             note.AddComponent<Spinner>();
                         }
                         return root;
                     }});
        engine.resources().Register<Template>(path, tmpl);
    }
}

}  // namespace sl
