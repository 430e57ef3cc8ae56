#pragma once
// The challenges as content: assets/challenges/*.json, one file per family, checked when
// loaded (errors name the file and the field). Each file holds the starters of one family; a
// starter has one entry per level, and each level its course.
//
//   {
//     "type": "TimeTrial",
//     "starters": [
//       { "no": "0", "name": "HARBOUR LOOP", "position": [x, y, z], "yaw": 90,
//         "levels": [
//           { "winCash": 600, "loseCash": 100, "time": 70, "lap": 0, "cupReward": 5,
//             "course": { "start": { "position": [x, y, z], "yaw": 0 },
//                         "checkpoints": [[x, y, z], ...],
//                         "pieces": [ { "kind": "ramp", "position": [...], "size": [...],
//                                       "yaw": 0, "pitch": 12 } ],
//                         "fallZones": [ { "position": [...], "size": [...] } ] } },
//           ... ] } ] }
//
// A level may move its starter ("position", "yaw") and rename it ("name"). A family may read
// keys of its own in a level and in a course (ChallengeFamily::ExtraLevelKeys, ExtraCourseKeys);
// any other key is an error, so a misspelt field never silently becomes a default.
//
// The loaded content becomes resources, found case-insensitively:
//   "Events/EventStarters/{level}/{Type}/{no}"  the starter (root; its first child holds the
//                                               EventProperties and the "event" trigger)
//   a family's course path (ChallengeFamily::CoursePath), e.g. "Events/0/TimeTrials/3_TimeTrial"
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/core/math_types.h"

namespace sl {

class Engine;
class JsonReader;

struct Pose {
    Vec3 position{0, 0, 0};
    float yaw = 0;  // degrees about the vertical axis
};

// A solid piece of a course: "ramp" (tilted by pitch), "platform", "wall", "block".
struct CoursePiece {
    std::string kind;
    Vec3 position{0, 0, 0};    // centre of the piece
    Vec3 size{1, 1, 1};        // metres
    float yaw = 0, pitch = 0;  // degrees
};

// A volume below a course: entering it means the car fell off.
struct CourseVolume {
    Vec3 position{0, 0, 0};
    Vec3 size{1, 1, 1};
};

struct CourseSpec {
    Pose start;
    std::vector<Vec3> checkpoints;  // in driving order; the last one is the finish
    std::vector<CoursePiece> pieces;
    std::vector<CourseVolume> fallZones;
    nlohmann::json extra;  // the family's own course keys, already checked by the family
};

// One starter at one level: the EventProperties values, where it stands and its course.
struct StarterSpec {
    std::string source;  // "timetrial.json: starters[0].levels[2]", for messages
    std::string type, no, name;
    int32_t level = 0;
    Pose place;
    int32_t winCash = 0, loseCash = 0, cupReward = 0, cashReward = 0;
    float time = 0;
    int32_t requiredPointsToComplete = 0;
    int32_t lap = 0;
    bool freeMode = false, driftCheckpointMode = false;
    CourseSpec course;
    nlohmann::json extra;  // the family's own level keys, already checked by the family
};

struct ChallengeContent {
    // By lower-case type, then number, then level.
    std::map<std::string, std::map<std::string, std::vector<std::shared_ptr<const StarterSpec>>>>
        starters;

    // Null when the family has no such starter at that level.
    std::shared_ptr<const StarterSpec> Find(std::string_view type, std::string_view no,
                                            int32_t level) const;
    size_t Count() const;
};

// Reads one family file; throws JsonError naming the file and the field.
void ReadChallengeFile(const JsonReader& root, ChallengeContent& into);
// Every *.json under <data>/challenges, in name order. Throws JsonError.
std::shared_ptr<const ChallengeContent> LoadChallengeContent(Engine& engine);

// The resource path of a starter: "Events/EventStarters/" + level + "/" + type + "/" + no.
std::string StarterPath(int32_t level, std::string_view type, std::string_view no);

// Registers the starter templates and the families' course templates for every entry.
void RegisterChallengeTemplates(Engine& engine, std::shared_ptr<const ChallengeContent> content);

}  // namespace sl
