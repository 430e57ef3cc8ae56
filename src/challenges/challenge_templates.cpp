// The challenge content as templates: a starter per family, number and level, and each level's
// course, built from the checked content when instantiated.
#include <cmath>

#include "challenges/challenge_content.h"
#include "challenges/challenge_family.h"
#include "challenges/checkpoint_keeper.h"
#include "challenges/event_properties.h"
#include "freeroam/world_components.h"
#include "freeroam/world_pieces.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/resources.h"
#include "platform/physics/collider.h"
#include "platform/render/material.h"
#include "platform/render/mesh.h"
#include "platform/render/mesh_renderer.h"

namespace sl {

namespace {

// One set of materials shared by the starters and courses built here, so recolouring one of them
// changes each object that wears it. The marker array is indexed by MarkerIndex.
struct CourseLooks {
    std::shared_ptr<Material> ramp, platform, wall, block, marker[5], pillar;
};

// The materials are made on the first call and kept in a function-local static until the program
// ends. Later calls return the same set, so building many starters adds no new materials.
const CourseLooks& Looks() {
    static const CourseLooks looks = [] {
        CourseLooks l;
        auto make = [](const char* name, Color c) {
            auto m = std::make_shared<Material>("Standard", name);
            m->SetColor(c);
            return m;
        };
        l.ramp = make("CourseRamp", {0.85f, 0.45f, 0.1f, 1});
        l.platform = make("CoursePlatform", {0.35f, 0.38f, 0.45f, 1});
        l.wall = make("CourseWall", {0.8f, 0.15f, 0.15f, 1});
        l.block = make("CourseBlock", {0.9f, 0.8f, 0.2f, 1});
        // One colour per family so a starter is known from afar.
        const Color markers[5] = {{0.1f, 0.9f, 1.0f, 0.55f},
                                  {0.6f, 0.3f, 1.0f, 0.55f},
                                  {1.0f, 0.35f, 0.1f, 0.55f},
                                  {1.0f, 0.9f, 0.1f, 0.55f},
                                  {0.2f, 1.0f, 0.3f, 0.55f}};
        // The five materials share one name, so only the index tells them apart.
        for (int i = 0; i < 5; ++i) l.marker[i] = make("StarterMarker", markers[i]);
        l.pillar = make("StarterPillar", {1, 1, 1, 0.35f});
        return l;
    }();
    return looks;
}

// The numbers follow the order of the markers table in Looks, so the two must change together. A
// type that is not listed gets 4, the last colour, and the index stays inside the array.
int MarkerIndex(std::string_view type) {
    if (type == "TimeTrial") return 0;
    if (type == "Parkour") return 1;
    if (type == "DriftExtreme") return 2;
    if (type == "SpeedCamera") return 3;
    return 4;
}

// Copies the spec's values onto the component and also keeps the shared pointer, so the spec lives
// at least as long as the starter. The course is not copied; DriftExtremeFamily::Prepare reaches
// it through starterSpec.
void FillProperties(EventProperties& p, const std::shared_ptr<const StarterSpec>& s) {
    p.eventType = s->type;
    p.eventNo = s->no;
    p.eventName = s->name;
    p.cashReward = s->cashReward;
    p.cupReward = s->cupReward;
    p.time = s->time;
    p.requiredPointsToComplete = s->requiredPointsToComplete;
    p.freeMode = s->freeMode;
    p.driftCheckpointMode = s->driftCheckpointMode;
    p.lap = s->lap;
    p.winCash = s->winCash;
    p.loseCash = s->loseCash;
    p.level = s->level;
    p.starterSpec = s;
}

// Builds one starter at the spec's place. The root carries the pose and the trigger holder, disc
// and beam hang under it with local positions. The root's name joins type, number and level, for
// example "Parkour_3_Level2".
GameObject& BuildStarter(Engine& e, const std::shared_ptr<const StarterSpec>& s) {
    const ChallengeFamily* family = FamilyRegistry::Get().Definition(s->type);
    GameObject& root = e.CreateObject(s->type + "_" + s->no + "_Level" + std::to_string(s->level));
    root.transform().SetPosition(s->place.position);
    root.transform().SetEulerAngles({0, s->place.yaw, 0});
    // The holder: the record and the trigger the car drives into.
    GameObject& holder = e.CreateObject("Event", &root);
    holder.transform().SetLocalPosition({0, 0, 0});
    FillProperties(holder.AddComponent<EventProperties>(), s);
    holder.SetTag("event");
    BoxCollider& box = holder.AddComponent<BoxCollider>();
    box.SetSize({14, 5, 10});  // across a street lane to lane, so a car passing by takes it
    // Half of the height of 5, so the box stands on the road, from 0 to 5 above the root, rather
    // than half below it.
    box.SetCenter({0, 2.5f, 0});
    box.SetIsTrigger(true);
    // A glowing disc on the road and a thin beam above it.
    const CourseLooks& looks = Looks();
    GameObject& disc = e.CreateObject("Marker", &root);
    disc.transform().SetLocalPosition({0, 0.05f, 0});
    disc.AddComponent<MeshFilter>(Mesh::Cylinder(4.0f, 0.1f, 32));
    disc.AddComponent<MeshRenderer>(looks.marker[MarkerIndex(s->type)]);
    GameObject& beam = e.CreateObject("Beam", &root);
    beam.transform().SetLocalPosition({0, 6, 0});
    beam.AddComponent<MeshFilter>(Mesh::Cylinder(0.5f, 12, 12));
    beam.AddComponent<MeshRenderer>(looks.marker[MarkerIndex(s->type)]);
    // Runs last, when the holder, disc and beam already exist under the root. A type with no
    // registered family keeps the plain starter.
    if (family) family->DecorateStarter(e, root, *s);
    return root;
}

}  // namespace

// Builds the course from the spec alone: start point, checkpoints, solid pieces and fall zones,
// all under the given root so they go away with it. The start and the checkpoints are set with
// SetPosition, so the spec's numbers are world coordinates.
void ChallengeFamily::BuildCourse(Engine& e, GameObject& root, const StarterSpec& s) const {
    const CourseLooks& looks = Looks();
    CheckPointKeeper& keeper = root.AddComponent<CheckPointKeeper>();
    GameObject& start = e.CreateObject("StartPoint", &root);
    start.transform().SetPosition(s.course.start.position);
    start.transform().SetEulerAngles({0, s.course.start.yaw, 0});
    keeper.startPoint = start;
    GameObject& points = Group(e, "Checkpoints", &root);
    for (size_t i = 0; i < s.course.checkpoints.size(); ++i) {
        GameObject& cp = e.CreateObject("Checkpoint" + std::to_string(i), &points);
        cp.transform().SetPosition(s.course.checkpoints[i]);
        // Each checkpoint faces the next one (the finish faces away from the one before).
        const Vec3 from = s.course.checkpoints[i];
        // For points (0,0,0), (0,0,100) and (50,0,100) the first looks along +Z, yaw 0, and the
        // second along +X, yaw 90. The finish has no next point, so the last leg is extended to
        // (100,0,100), again yaw 90. A lone checkpoint looks along +Z.
        const Vec3 to = i + 1 < s.course.checkpoints.size() ? s.course.checkpoints[i + 1]
                        : i > 0 ? from + (from - s.course.checkpoints[i - 1])
                                : from + Vec3(0, 0, 1);
        // With x as the first argument, 0 degrees is +Z and 90 is +X. The factor turns radians
        // into degrees.
        const float yaw = std::atan2(to.x - from.x, to.z - from.z) * 57.29578f;
        cp.transform().SetEulerAngles({0, yaw, 0});
        // The order of this list is the driving order that CheckpointRoute indexes into.
        keeper.checkpoints.push_back(cp);
    }
    GameObject& pieces = Group(e, "Pieces", &root);
    for (const CoursePiece& p : s.course.pieces) {
        // A kind that is none of the three names falls through to the block look. The kind also
        // becomes the object's name.
        std::shared_ptr<Material> look = p.kind == "ramp"       ? looks.ramp
                                         : p.kind == "platform" ? looks.platform
                                         : p.kind == "wall"     ? looks.wall
                                                                : looks.block;
        GameObject& o = Piece(e, p.kind.c_str(), &pieces, Mesh::Box(p.size), look, p.position, 0,
                              true, Grounds().asphalt);
        // Piece is handed a yaw of 0 because the whole rotation is set here. The content's pitch
        // is negated on the way.
        o.transform().SetEulerAngles({-p.pitch, p.yaw, 0});
        MarkMoving(o);  // the course comes and goes with its run
    }
    for (const CourseVolume& v : s.course.fallZones) {
        GameObject& z =
            TriggerBox(e, "FallZone", &root, v.position, v.size, 0, "interactiveTrigger");
        z.AddComponent<InteractiveTrigger>().voidEnterName = "FalledFromParkour";
    }
}

// Registers builders only; no object is made until a template is instantiated. The lambdas hold
// the spec by shared pointer, so it outlives the content passed in, but they hold the family as a
// raw pointer, so the registry's definition must outlive the templates.
void RegisterChallengeTemplates(Engine& engine, std::shared_ptr<const ChallengeContent> content) {
    Resources& res = engine.resources();
    for (const auto& [type, numbers] : content->starters)
        for (const auto& [no, levels] : numbers)
            for (const std::shared_ptr<const StarterSpec>& s : levels) {
                res.Register<Template>(
                    StarterPath(s->level, s->type, s->no),
                    std::make_shared<Template>(
                        Template{StarterPath(s->level, s->type, s->no),
                                 [s](Engine& e) -> GameObject& { return BuildStarter(e, s); }}));
                const ChallengeFamily* family = FamilyRegistry::Get().Definition(s->type);
                // The starter is already registered at this point; only its course is skipped.
                if (!family) continue;
                // The family chooses the path, and whoever loads the course must ask for the same
                // one. An empty path means there is no course template for this starter.
                const std::string course = family->CoursePath(s->level, s->no);
                if (course.empty()) continue;
                res.Register<Template>(course, std::make_shared<Template>(Template{
                                                   course, [s, family](Engine& e) -> GameObject& {
                                                       GameObject& root = e.CreateObject(
                                                           s->type + "Course_" + s->no + "_" +
                                                           std::to_string(s->level));
                                                       family->BuildCourse(e, root, *s);
                                                       return root;
                                                   }}));
            }
}

}  // namespace sl
