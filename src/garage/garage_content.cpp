/*
 * Reads the garage's four JSON files into one GarageContent and builds body parts out of boxes.
 * GarageContentOf loads the content once and keeps it in the engine's resources; RegisterBodyParts
 * then registers a template for each pairing of a car and a part, and BuildPart runs only when
 * such a template is built. BuildPart does not check kind or style itself but leans on the checks
 * made in LoadGarageContent.
 */
#include "garage/garage_content.h"

#include <memory>
#include <set>

#include "car/car_catalogue.h"
#include "car/stock_car_properties.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/json/json.h"
#include "platform/render/material.h"
#include "platform/render/mesh.h"
#include "platform/render/mesh_renderer.h"

namespace sl {

namespace {

// Three numbers give an opaque colour: [0.5, 0.2, 0.1] gets alpha 1. Fail must not return, since
// the indexing at the end relies on a size of 3 or 4.
Color ReadColor(const JsonReader& r) {
    const auto v = r.As<std::vector<float>>();
    if (v.size() != 3 && v.size() != 4) r.Fail("a colour of 3 or 4 numbers 0..1");
    for (float c : v)
        if (!(c >= 0 && c <= 1)) r.Fail("a colour of 3 or 4 numbers 0..1");
    return Color(v[0], v[1], v[2], v.size() == 4 ? v[3] : 1.0f);
}

std::vector<JsonReader> NonEmptyList(const JsonReader& doc, const char* key) {
    JsonReader list = doc.Array(key);
    if (list.Size() == 0) list.Fail("at least one entry");
    return list.Elements();
}

}  // namespace

// Fills a local and returns it only when all four files have passed, so a caller never sees
// half-read content. The first error ends the reading.
GarageContent LoadGarageContent(const std::filesystem::path& dir) {
    GarageContent c;
    {
        JsonReader doc = JsonReader::FromFile(dir / "rims.json");
        doc.AllowOnly({"rims"});
        std::set<std::string> seen;
        for (const JsonReader& e : NonEmptyList(doc, "rims")) {
            e.AllowOnly({"id", "name", "price"});
            RimOffer r;
            r.id = e.Require<std::string>("id");
            // insert reports false in `second` when the id is already in the set, so the second of
            // two equal ids is the one that fails.
            if (!seen.insert(r.id).second) e.Member("id").Fail("a rim id listed once");
            r.name = e.Require<std::string>("name");
            r.price = e.RequireRange<int32_t>("price", 0, 100000000);
            c.rims.push_back(r);
        }
    }
    {
        JsonReader doc = JsonReader::FromFile(dir / "metals.json");
        doc.AllowOnly({"presets"});
        for (const JsonReader& e : NonEmptyList(doc, "presets")) {
            e.AllowOnly({"name", "color", "metallic", "priceMultiplier"});
            MetalPreset m;
            m.name = e.Require<std::string>("name");
            m.color = ReadColor(e.Member("color"));
            m.metallic = e.RequireRange<float>("metallic", 0, 1);
            m.priceMultiplier = e.RequireRange<int32_t>("priceMultiplier", 1, 1000);
            c.metals.push_back(m);
        }
    }
    {
        JsonReader doc = JsonReader::FromFile(dir / "parts.json");
        doc.AllowOnly({"parts"});
        for (const JsonReader& e : NonEmptyList(doc, "parts")) {
            e.AllowOnly({"kind", "id", "name", "price", "style"});
            BodyPartOffer p;
            p.kind = e.Require<std::string>("kind");
            // The kind is used word for word in the template's path and also picks the paint, so
            // its spelling and capitals matter.
            if (p.kind != "Spoilers" && p.kind != "Hoods")
                e.Member("kind").Fail("\"Spoilers\" or \"Hoods\"");
            p.id = e.Require<std::string>("id");
            p.name = e.Require<std::string>("name");
            p.price = e.RequireRange<int32_t>("price", 0, 100000000);
            p.style = e.Require<std::string>("style");
            // Keep this set in step with the branches in BuildPart: a style added only here would
            // be built as a bulge, the last branch there.
            static const std::set<std::string> styles = {"wing",  "ducktail", "gt",
                                                         "scoop", "vents",    "bulge"};
            if (!styles.count(p.style))
                e.Member("style").Fail("one of wing, ducktail, gt, scoop, vents, bulge");
            c.parts.push_back(p);
        }
    }
    {
        JsonReader doc = JsonReader::FromFile(dir / "story.json");
        doc.AllowOnly({"lines"});
        for (const JsonReader& e : NonEmptyList(doc, "lines"))
            c.storyLines.push_back(e.As<std::string>());
    }
    return c;
}

// The reference points into the object held by the resources under `path`. Later calls return that
// same object without touching the files.
const GarageContent& GarageContentOf(Engine& engine) {
    const char* path = "Garage/Content";
    if (auto c = engine.resources().load<const GarageContent>(path)) return *c;
    auto content = std::make_shared<GarageContent>();
    // The assignment happens only if the whole load succeeds, so an error in one file leaves all
    // four lists empty. The empty content is registered as well, which means the files are not
    // tried again on the next call; callers just find nothing to loop over.
    try {
        *content = LoadGarageContent(engine.resources().dataDir() / "garage");
    } catch (const JsonError& e) {
        Log::Error(std::string("garage content: ") + e.what());
    }
    engine.resources().Register<const GarageContent>(path, content);
    return *content;
}

namespace {

// The size goes into the mesh and the transform's scale is left alone. `pos` and `euler` are
// relative to `parent`.
GameObject& Piece(Engine& e, GameObject& parent, const char* name, Vec3 size, Vec3 pos,
                  std::shared_ptr<Material> mat, Vec3 euler = {0, 0, 0}) {
    GameObject& o = e.CreateObject(name, &parent);
    o.transform().SetLocalPosition(pos);
    o.transform().SetLocalEulerAngles(euler);
    o.AddComponent<MeshFilter>(Mesh::Box(size));
    o.AddComponent<MeshRenderer>(std::move(mat));
    return o;
}

// A part in the car's own frame, placed at its parts pivot (the body's origin).
GameObject& BuildPart(Engine& e, const StockCarData& car, const BodyPartOffer& p) {
    const CarShape& s = car.shape;
    const float W = s.widthM, L = s.lengthM, H = s.heightM;
    GameObject& root = e.CreateObject(p.kind + "_" + p.id);
    // The paint is looked up by path, one material for spoilers and one for hoods, while the trim
    // is made anew for each part built and takes the car's own trim colour.
    auto paint = e.resources().load<Material>(p.kind == "Spoilers" ? "CarMaterials/carpaint_spoiler"
                                                                   : "CarMaterials/carpaint_hood");
    auto trim = std::make_shared<Material>("Standard", "part_trim");
    trim->SetColor(s.trimColor);
    // Heights are counted from the belt and spoiler depths from the tail, with +z towards the
    // front. A car 1.4 m high and 4.5 m long has its belt at 0.868 and its tail at -2.115. Widths
    // scale with the car, but blade thickness and post height are fixed, so those offsets have to
    // be changed together.
    const float belt = 0.62f * H, tail = -L * 0.47f;
    if (p.style == "wing") {
        Piece(e, root, "Blade", {W * 0.92f, 0.04f, 0.32f}, {0, belt + 0.32f, tail + 0.12f}, paint);
        for (float x : {-W * 0.3f, W * 0.3f})
            Piece(e, root, "Post", {0.05f, 0.3f, 0.08f}, {x, belt + 0.16f, tail + 0.14f}, trim);
    } else if (p.style == "gt") {
        // The blade is slightly wider than the body, 1.02 W, so that it reaches past the end
        // plates centred at half the width on either side.
        Piece(e, root, "Blade", {W * 1.02f, 0.05f, 0.38f}, {0, belt + 0.46f, tail + 0.05f}, paint,
              {-8, 0, 0});
        for (float x : {-W * 0.5f, W * 0.5f})
            Piece(e, root, "EndPlate", {0.03f, 0.2f, 0.42f}, {x, belt + 0.42f, tail + 0.05f},
                  paint);
        for (float x : {-W * 0.25f, W * 0.25f})
            Piece(e, root, "Post", {0.05f, 0.44f, 0.08f}, {x, belt + 0.22f, tail + 0.12f}, trim);
    } else if (p.style == "ducktail") {
        Piece(e, root, "Lip", {W * 0.9f, 0.08f, 0.22f}, {0, belt + 0.06f, tail + 0.1f}, paint,
              {-14, 0, 0});
    } else if (p.style == "scoop") {
        Piece(e, root, "Scoop", {W * 0.3f, 0.1f, L * 0.12f}, {0, belt + 0.08f, L * 0.3f}, paint);
        // Sits on the scoop's front face: the scoop is centred at 0.30 L and is 0.12 L long, so it
        // ends at 0.36 L.
        Piece(e, root, "Mouth", {W * 0.26f, 0.06f, 0.02f}, {0, belt + 0.09f, L * 0.36f}, trim);
    } else if (p.style == "vents") {
        for (float x : {-W * 0.22f, W * 0.22f})
            Piece(e, root, "Vent", {W * 0.16f, 0.03f, L * 0.1f}, {x, belt + 0.045f, L * 0.28f},
                  trim);
    } else {  // bulge
        Piece(e, root, "Bulge", {W * 0.42f, 0.07f, L * 0.24f}, {0, belt + 0.05f, L * 0.3f}, paint);
    }
    return root;
}

}  // namespace

// Covers just the cars listed under "CarPrefabs" at the time of the call, so they have to be
// registered first. With empty content it registers nothing.
void RegisterBodyParts(Engine& engine) {
    const GarageContent& content = GarageContentOf(engine);
    for (const std::string& dataPath :
         engine.resources().ListPaths<const StockCarData>("CarPrefabs")) {
        auto car = engine.resources().load<const StockCarData>(dataPath);
        if (!car) continue;
        for (const BodyPartOffer& p : content.parts) {
            auto t = std::make_shared<Template>();
            t->path = "CarParts/" + car->carID + "/" + p.kind + "/" + p.id;
            // The template outlives this loop, so it owns copies of the car's data and the offer
            // instead of pointing at `car` and `p`.
            StockCarData data = *car;
            BodyPartOffer offer = p;
            t->build = [data, offer](Engine& e) -> GameObject& {
                return BuildPart(e, data, offer);
            };
            engine.resources().Register<Template>(t->path, t);
        }
    }
}

}  // namespace sl
