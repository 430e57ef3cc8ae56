/*
 * Turns the car JSON files into checked stock data and registers a template and that data for each
 * car. InstallCarCatalogue loads the whole folder through LoadCarCatalogue, LoadCarFile and
 * ReadCarFile before it hands the list to RegisterCarTemplates, so a bad car file is found before
 * the engine's resources are touched. A failed check throws JsonError, which travels up to
 * InstallCarCatalogue and becomes a log line and a false result. Callers that use the other
 * functions directly have to handle the exception themselves.
 */
#include "car/car_catalogue.h"

#include <algorithm>
#include <map>
#include <memory>

#include "car/car_content.h"
#include "car/car_template.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/json/json.h"

namespace sl {

namespace {

Color ReadColor(const JsonReader& car, std::string_view key) {
    JsonReader member = car.Member(key);
    Vec4 v = member.As<Vec4>();
    // The test is written as "not inside" rather than "outside" so that a NaN, which fails both
    // comparisons, is refused too. Alpha is checked like the other channels.
    for (int i = 0; i < 4; ++i)
        if (!(v[i] >= 0.0f && v[i] <= 1.0f)) member.Fail("every channel must lie in [0, 1]");
    return Color(v[0], v[1], v[2], v[3]);
}

// Ids stay text because leading zeros count: "010" must not become 10. One to eight digits pass,
// so an id can go into a resource path as it is.
std::string ReadDigits(const JsonReader& car, std::string_view key) {
    JsonReader member = car.Member(key);
    std::string s = member.As<std::string>();
    if (s.empty() || s.size() > 8 ||
        !std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; }))
        member.Fail("expected a short string of digits, found \"" + s + "\"");
    return s;
}

CarShape ReadShape(const JsonReader& car) {
    JsonReader r = car.Child("shape");
    // An unknown key is an error, so a misspelt field is reported instead of being silently
    // ignored.
    r.AllowOnly({"lengthM", "widthM", "heightM", "wheelRadiusM", "trimColor", "lightColor",
                 "wheelPositions"});
    CarShape s;
    s.lengthM = r.RequireRange<float>("lengthM", 2.5f, 7.0f);
    s.widthM = r.RequireRange<float>("widthM", 1.2f, 2.8f);
    s.heightM = r.RequireRange<float>("heightM", 0.9f, 2.5f);
    s.wheelRadiusM = r.RequireRange<float>("wheelRadiusM", 0.2f, 0.6f);
    s.trimColor = ReadColor(r, "trimColor");
    s.lightColor = ReadColor(r, "lightColor");
    // The wheel checks below compare against the width, length and height, so those must be read
    // before this point.
    JsonReader wheels = r.Array("wheelPositions");
    if (wheels.Size() != 4) wheels.Fail("expected 4 wheel positions (FL, FR, RL, RR)");
    for (size_t i = 0; i < 4; ++i) {
        JsonReader w = wheels.Index(i);
        Vec3 p = w.As<Vec3>();
        if (std::abs(p.x) > s.widthM || std::abs(p.z) > s.lengthM || p.y < 0 || p.y > s.heightM)
            w.Fail("wheel position lies outside the body");
        s.wheelPositions[i] = p;
    }
    return s;
}

}  // namespace

std::string CarTemplatePath(std::string_view carId) {
    return "CarPrefabs/" + std::string(carId) + "_Car";
}

StockCarData LoadCarFile(const std::filesystem::path& file) {
    // The stem of "012.json" is "012", which the file's carID then has to match.
    return ReadCarFile(JsonReader::FromFile(file), file.stem().string());
}

StockCarData ReadCarFile(const JsonReader& r, std::string_view fileId) {
    // A new field needs its key here as well as a read below, or files that carry it are refused.
    // "shape" and "physics" are listed because their readers take them from this same document.
    r.AllowOnly({"carID",
                 "requiredLevel",
                 "nameCar",
                 "money",
                 "price",
                 "stockColor",
                 "stockBodySoftness",
                 "stockRimColor",
                 "stockRimSoftness",
                 "stockRimMetallic",
                 "stockCaliperColor",
                 "stockWindowColor",
                 "stockRimID",
                 "stockTireSizeID",
                 "stockCamber",
                 "stockSuspensionHeight",
                 "stockTorque",
                 "stockTopSpeed",
                 "stockHandling",
                 "stockGearDelay",
                 "stockOffroadAbility",
                 "stockLevelPointMultiplier",
                 "stockCarViewDistance",
                 "headLensStrenght",
                 "stockFrontPositionX",
                 "stockRearPositionX",
                 "shape",
                 "physics"});
    StockCarData c;
    c.carID = ReadDigits(r, "carID");
    // The ids are compared as text, so "1" in a file named "001.json" does not match.
    if (c.carID != fileId)
        r.Member("carID").Fail("the id \"" + c.carID + "\" is not the file's name");
    c.requiredLevel = r.RequireRange<int32_t>("requiredLevel", 1, 10);
    c.nameCar = r.Require<std::string>("nameCar");
    if (c.nameCar.empty()) r.Member("nameCar").Fail("the name must not be empty");
    {
        JsonReader m = r.Member("money");
        auto money = MoneyFromName(m.As<std::string>());
        // Fail throws, so the dereference below is reached with a value present.
        if (!money) m.Fail("expected \"cash\", \"diamond\" or \"ads\"");
        c.money = *money;
    }
    c.price = r.RequireRange<int32_t>("price", 0, 100000000);
    c.stockColor = ReadColor(r, "stockColor");
    c.stockBodySoftness = r.RequireRange<float>("stockBodySoftness", 0, 1);
    c.stockRimColor = ReadColor(r, "stockRimColor");
    c.stockRimSoftness = r.RequireRange<float>("stockRimSoftness", 0, 1);
    c.stockRimMetallic = r.RequireRange<float>("stockRimMetallic", 0, 1);
    c.stockCaliperColor = ReadColor(r, "stockCaliperColor");
    c.stockWindowColor = ReadColor(r, "stockWindowColor");
    c.stockRimID = ReadDigits(r, "stockRimID");
    c.stockTireSizeID = ReadDigits(r, "stockTireSizeID");
    {
        // Keep this list equal to TireSizeIds in the car content, which names the same seven
        // sizes.
        static const char* kSizes[] = {"010", "020", "030", "040", "050", "060", "070"};
        if (std::none_of(std::begin(kSizes), std::end(kSizes),
                         [&](const char* s) { return c.stockTireSizeID == s; }))
            r.Member("stockTireSizeID").Fail("expected one of \"010\" to \"070\"");
    }
    c.stockCamber = r.RequireRange<float>("stockCamber", -15, 15);
    c.stockSuspensionHeight = r.RequireRange<float>("stockSuspensionHeight", 0.05f, 0.6f);
    c.stockTorque = r.RequireRange<float>("stockTorque", 50, 12000);
    c.stockTopSpeed = r.RequireRange<float>("stockTopSpeed", 60, 500);
    c.stockHandling = r.RequireRange<float>("stockHandling", 0, 1);
    c.stockGearDelay = r.RequireRange<float>("stockGearDelay", 0, 2);
    c.stockOffroadAbility = r.RequireRange<float>("stockOffroadAbility", 0.1f, 10);
    c.stockLevelPointMultiplier = r.RequireRange<float>("stockLevelPointMultiplier", 0, 10);
    c.stockCarViewDistance = r.RequireRange<float>("stockCarViewDistance", 0.1f, 10);
    c.headLensStrenght = r.RequireRange<float>("headLensStrenght", 0, 10);
    c.stockFrontPositionX = r.RequireRange<float>("stockFrontPositionX", 0.3f, 1.5f);
    c.stockRearPositionX = r.RequireRange<float>("stockRearPositionX", 0.3f, 1.5f);
    c.shape = ReadShape(r);
    c.physics = ReadCarPhysics(r);
    return c;
}

std::vector<StockCarData> LoadCarCatalogue(const std::filesystem::path& dir) {
    std::error_code ec;
    // With the error code a missing folder gives false instead of a filesystem exception, so it is
    // reported as a JsonError, the type InstallCarCatalogue catches.
    if (!std::filesystem::is_directory(dir, ec))
        throw JsonError(dir.string() + ": the car catalogue folder is missing");
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(dir))
        if (entry.is_regular_file() && entry.path().extension() == ".json")
            files.push_back(entry.path());
    // Directory order is not specified. Sorting makes the first error reported the same on every
    // run when several files are broken.
    std::sort(files.begin(), files.end());
    // The map finds repeated ids and also sorts the result. Ids order as text, so "010" comes
    // before "02".
    std::map<std::string, StockCarData> byId;
    for (const auto& f : files) {
        StockCarData car = LoadCarFile(f);
        // Copied first, because the car is moved into the map on the next line and the error
        // message still needs the id.
        std::string id = car.carID;
        if (!byId.emplace(id, std::move(car)).second)
            throw JsonError(f.string() + ": carID: the id \"" + id + "\" is used twice");
    }
    if (byId.empty()) throw JsonError(dir.string() + ": the car catalogue holds no car");
    std::vector<StockCarData> out;
    for (auto& [id, car] : byId) out.push_back(std::move(car));
    return out;
}

void RegisterCarTemplates(Engine& engine, const std::vector<StockCarData>& cars) {
    // This goes before the templates because it can throw when a vehicle file is broken; no
    // template has been registered by then.
    RegisterCarContent(engine, cars);
    for (const StockCarData& car : cars) {
        std::string path = CarTemplatePath(car.carID);
        // A copy of its own, shared by the resource entry and the build function, so templates can
        // still be built after the caller's `cars` is gone.
        auto data = std::make_shared<const StockCarData>(car);
        engine.resources().Register<const StockCarData>(path, data);
        auto tmpl = std::make_shared<Template>();
        tmpl->path = path;
        // Nothing is built here; the function runs when the template is used, and captures `data`
        // by value to keep it alive until then.
        tmpl->build = [data](Engine& e) -> GameObject& { return BuildCarTemplate(e, *data); };
        engine.resources().Register<Template>(path, tmpl);
    }
}

// Broken vehicle files end up here as well, since their errors are also JsonErrors: the log then
// reads "car catalogue: vehicle settings: ..." with the details after it. Other exception types
// pass through to the caller.
bool InstallCarCatalogue(Engine& engine) {
    try {
        RegisterCarTemplates(engine, LoadCarCatalogue(engine.resources().dataDir() / "cars"));
        return true;
    } catch (const JsonError& e) {
        Log::Error(std::string("car catalogue: ") + e.what());
        return false;
    }
}

}  // namespace sl
