/*
 * Leads the player along a course by moving one trigger from checkpoint to checkpoint. Begin
 * copies the course's list, makes the trigger from its template if there is none yet and places it
 * with MoveTo, which is then called for each further step. The trigger's marker and the arrow keep
 * themselves turned in their own LateUpdate, working from object references that the route fills
 * in. RegisterCheckpointTemplates has to run first, because the trigger and the arrow are loaded
 * by path. Hide keeps both objects for the next run, while Destroy forgets them.
 */
#include "challenges/checkpoint_route.h"

#include <cmath>

#include "challenges/checkpoint_keeper.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/resources.h"
#include "platform/physics/collider.h"
#include "platform/render/material.h"
#include "platform/render/mesh.h"
#include "platform/render/mesh_renderer.h"
#include "platform/tween/tween_engine.h"
#include "state/the_manager.h"

namespace sl {

namespace {

// Heading in degrees on the ground plane, height ignored: (5,0,0) gives 90 and (0,0,-5) gives 180.
float YawOf(const Vec3& d) {
    return std::atan2(d.x, d.z) * 57.29578f;
}

// Makes a new material on each call, so recolouring one trigger does not touch another.
std::shared_ptr<Material> Glow(const char* name, Color c) {
    auto m = std::make_shared<Material>("Unlit/Transparent", name);
    m->SetColor(c);
    return m;
}

// An arch of two posts and a bar with a see-through panel between them, and a beam above it
// that is seen over the roofs.
GameObject& BuildTrigger(Engine& e, const char* name, float width, float radius) {
    GameObject& root = e.CreateObject(name);
    root.SetTag("checkpoint");
    SphereCollider& s = root.AddComponent<SphereCollider>();
    // The arch of 18 gets a radius of 9, exactly its half width. The parkour arch of 8 gets 5, so
    // there the trigger reaches 1 past each post.
    s.SetRadius(radius);
    s.SetCenter({0, 2, 0});
    s.SetIsTrigger(true);
    // The arch has its own object under the root so it can turn to the camera and pop in scale
    // while the collider and the beam stay as they are.
    GameObject& marker = e.CreateObject("Marker", &root);
    auto frame = Glow("CheckpointFrame", {0, 1, 1, 0.9f});
    // The panel and the beam share this material, and the rotator gets it as markerMaterial below.
    // SetColor therefore recolours those two and leaves the frame alone.
    auto panel = Glow("CheckpointPanel", {0, 1, 1, 0.2f});
    for (float side : {-1.0f, 1.0f}) {
        GameObject& post = e.CreateObject("Post", &marker);
        post.transform().SetLocalPosition({side * width * 0.5f, 3, 0});
        post.AddComponent<MeshFilter>(Mesh::Box({0.6f, 6, 0.6f}));
        post.AddComponent<MeshRenderer>(frame).shadowCastingMode = ShadowCasting::Off;
    }
    GameObject& bar = e.CreateObject("Bar", &marker);
    bar.transform().SetLocalPosition({0, 6, 0});
    // The extra 0.6 is one post's thickness. At width 18 the posts are centred on -9 and 9, and
    // the bar runs from -9.3 to 9.3, flush with their outer sides.
    bar.AddComponent<MeshFilter>(Mesh::Box({width + 0.6f, 0.6f, 0.6f}));
    bar.AddComponent<MeshRenderer>(frame).shadowCastingMode = ShadowCasting::Off;
    GameObject& face = e.CreateObject("Panel", &marker);
    face.transform().SetLocalPosition({0, 3, 0});
    face.AddComponent<MeshFilter>(Mesh::Box({width, 5.4f, 0.1f}));
    face.AddComponent<MeshRenderer>(panel).shadowCastingMode = ShadowCasting::Off;
    GameObject& beam = e.CreateObject("Beam", &root);
    beam.transform().SetLocalPosition({0, 30, 0});
    beam.AddComponent<MeshFilter>(Mesh::Cylinder(0.8f, 48, 10));
    beam.AddComponent<MeshRenderer>(panel).shadowCastingMode = ShadowCasting::Off;
    CheckpointRotator& r = root.AddComponent<CheckpointRotator>();
    // May still be empty at this moment; Begin fills it in later if so.
    r.ct = TheManager::cameraPosition;
    r.mainSprite = marker;
    r.panelObject = marker;
    r.markerMaterial = panel;
    return root;
}

// The arrow lies flat with its tip towards +Z, the direction of yaw 0, so NavArrow can set YawOf's
// result without an offset.
GameObject& BuildArrow(Engine& e) {
    GameObject& root = e.CreateObject("NavArrow");
    auto look = Glow("NavArrow", {1, 0.85f, 0.1f, 0.85f});
    GameObject& shaft = e.CreateObject("Shaft", &root);
    shaft.transform().SetLocalPosition({0, 0, -0.4f});
    shaft.AddComponent<MeshFilter>(Mesh::Box({0.35f, 0.12f, 1.4f}));
    shaft.AddComponent<MeshRenderer>(look).shadowCastingMode = ShadowCasting::Off;
    for (float side : {-1.0f, 1.0f}) {
        GameObject& head = e.CreateObject("Head", &root);
        head.transform().SetLocalPosition({side * 0.28f, 0, 0.45f});
        // Each half of the head turns inwards by 40 degrees. The right one, at x 0.28, has its
        // front end at about 0.28 - 0.45 * sin 40, close to 0, where it meets the left one.
        head.transform().SetLocalEulerAngles({0, -side * 40, 0});
        head.AddComponent<MeshFilter>(Mesh::Box({0.25f, 0.12f, 0.9f}));
        head.AddComponent<MeshRenderer>(look).shadowCastingMode = ShadowCasting::Off;
    }
    root.AddComponent<NavArrow>();
    return root;
}

}  // namespace

void CheckpointRotator::SetColor(Color c) {
    if (markerMaterial) markerMaterial->SetColor(c);
}

Color CheckpointRotator::color() const {
    return markerMaterial ? markerMaterial->color() : Color{};
}

// Cancels a pop still in progress first, so that two scale tweens do not pull on the same object.
// The marker then jumps to 1.3 and settles back to 1 within 0.3 seconds.
void CheckpointRotator::Pop() {
    if (GameObject* p = panelObject.get()) {
        TweenEngine& tw = TweenEngine::Of(engine());
        tw.Cancel(*p);
        p->transform().SetLocalScale({1.3f, 1.3f, 1.3f});
        tw.Scale(*p, {1, 1, 1}, 0.3f).SetEase(Ease::OutBack);
    }
}

void CheckpointRotator::LateUpdate() {
    GameObject* cam = ct.get();
    GameObject* marker = mainSprite.get();
    if (!cam || !marker) return;
    // Runs from the camera to the marker, so the arch is turned along the line of sight. Only its
    // yaw is used, which keeps the posts vertical.
    const Vec3 d = marker->transform().Position() - cam->transform().Position();
    marker->transform().SetEulerAngles({0, YawOf(d), 0});
}

// Follows the car even when there is no target, and then keeps its last heading.
void NavArrow::LateUpdate() {
    GameObject* car = carTransform.get();
    GameObject* to = target.get();
    if (!car) return;
    const Vec3 at = car->transform().Position() + above;
    transform().SetPosition(at);
    if (!to) return;
    const Vec3 d = to->transform().Position() - at;
    // Within 0.01 of the target on the ground plane the direction means nothing, so the old
    // heading stays instead of jumping.
    if (d.x * d.x + d.z * d.z < 1e-4f) return;
    transform().SetEulerAngles({0, YawOf(d), 0});
}

// Also returns false when the template cannot be loaded. The path is used only while there is no
// trigger, so going from one kind of trigger to another needs Destroy in between.
bool CheckpointRoute::Begin(Engine& engine, const CheckPointKeeper& course,
                            const std::string& triggerPath, Color color) {
    checkpoints_ = course.checkpoints;
    current_ = 0;
    if (checkpoints_.empty()) return false;
    if (!trigger_) {
        auto tmpl = engine.resources().load<Template>(triggerPath);
        if (!tmpl) return false;
        trigger_ = engine.Instantiate(*tmpl);
    }
    // Covers a trigger that was built before the camera was known.
    if (auto* r = trigger_->GetComponent<CheckpointRotator>())
        if (!r->ct) r->ct = TheManager::cameraPosition;
    trigger_->SetActive(true);
    SetColor(color);
    MoveTo(0);
    return true;
}

GameObject* CheckpointRoute::Checkpoint(int index) const {
    // The test comes before the cast, since a negative index would turn into a huge size_t.
    if (index < 0 || index >= count()) return nullptr;
    return checkpoints_[size_t(index)].get();
}

// An index outside the course changes nothing, current_ included. With five checkpoints MoveTo(5)
// leaves the trigger at 4, so the caller has to test IsLast to notice the finish.
void CheckpointRoute::MoveTo(int index) {
    GameObject* t = trigger_.get();
    GameObject* cp = Checkpoint(index);
    if (!t || !cp) return;
    current_ = index;
    t->transform().SetPosition(cp->transform().Position());
    t->SetActive(true);
    // The arrow aims at the trigger itself, so it follows the later moves too.
    if (GameObject* a = arrow_.get())
        if (NavArrow* n = a->GetComponent<NavArrow>()) n->target = *t;
}

void CheckpointRoute::SetColor(Color c) {
    if (GameObject* t = trigger_.get())
        if (auto* r = t->GetComponent<CheckpointRotator>()) r->SetColor(c);
}

Color CheckpointRoute::color() const {
    if (GameObject* t = trigger_.get())
        if (auto* r = t->GetComponent<CheckpointRotator>()) return r->color();
    return {};
}

void CheckpointRoute::Pop() {
    if (GameObject* t = trigger_.get())
        if (auto* r = t->GetComponent<CheckpointRotator>()) r->Pop();
}

// Begin makes the trigger active again but not the arrow, which needs ShowArrow.
void CheckpointRoute::Hide() {
    if (GameObject* t = trigger_.get()) t->SetActive(false);
    if (GameObject* a = arrow_.get()) a->SetActive(false);
}

void CheckpointRoute::Destroy(Engine& engine) {
    if (GameObject* t = trigger_.get()) engine.Destroy(*t);
    if (GameObject* a = arrow_.get()) engine.Destroy(*a);
    // Cleared by hand so that Begin and ShowArrow find no object and make new ones.
    trigger_ = {};
    arrow_ = {};
    checkpoints_.clear();
    current_ = 0;
}

// The arrow is made on the first call that turns it on; turning it off before that does nothing.
// The car is taken once, at that moment. The target may still be empty then, and MoveTo sets it
// later.
void CheckpointRoute::ShowArrow(Engine& engine, bool on) {
    if (on && !arrow_) {
        auto tmpl = engine.resources().load<Template>("Misc/NavArrow");
        if (!tmpl) return;
        arrow_ = engine.Instantiate(*tmpl);
        if (NavArrow* n = arrow_->GetComponent<NavArrow>()) {
            n->carTransform = TheManager::carObject;
            n->target = trigger_;
        }
    }
    if (GameObject* a = arrow_.get()) a->SetActive(on);
}

// The names are the keys used for loading, so they must match the path given to Begin and the one
// written in ShowArrow.
void RegisterCheckpointTemplates(Engine& engine) {
    Resources& res = engine.resources();
    res.Register<Template>("Events/CheckpointCollider",
                           std::make_shared<Template>(
                               Template{"Events/CheckpointCollider", [](Engine& e) -> GameObject& {
                                            return BuildTrigger(e, "CheckpointCollider", 18, 9);
                                        }}));
    res.Register<Template>("Events/CheckpointColliderParkour",
                           std::make_shared<Template>(Template{
                               "Events/CheckpointColliderParkour", [](Engine& e) -> GameObject& {
                                   return BuildTrigger(e, "CheckpointColliderParkour", 8, 5);
                               }}));
    res.Register<Template>(
        "Misc/NavArrow",
        std::make_shared<Template>(
            Template{"Misc/NavArrow", [](Engine& e) -> GameObject& { return BuildArrow(e); }}));
}

}  // namespace sl
