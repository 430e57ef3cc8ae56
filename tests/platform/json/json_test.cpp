// The JSON facade: parsing, files, and the reader's messages.
#include <gtest/gtest.h>

#include <unistd.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/json/json.h"

namespace sl {
namespace {

namespace fs = std::filesystem;

// Runs `f`, expects a JsonError, and checks that its message holds every fragment.
template <class F>
void ExpectJsonError(F&& f, const std::vector<std::string>& fragments) {
    // Only a JsonError is caught here. Any other exception leaves the function and GoogleTest
    // fails the running test with it.
    try {
        f();
        // Reached when `f` returns normally; without it a call that wrongly succeeds would pass
        // unnoticed.
        ADD_FAILURE() << "no JsonError";
    } catch (const JsonError& e) {
        std::string message = e.what();
        // Fragments are looked up one by one as plain substrings, so neither their order nor the
        // text between them is checked.
        for (const std::string& fragment : fragments) {
            EXPECT_NE(message.find(fragment), std::string::npos)
                << "\"" << fragment << "\" not in: " << message;
        }
    }
}

// A scratch folder that lives as long as the object. Its destructor deletes everything inside, so
// paths taken from it are good only while it is in scope.
class TempFolder {
  public:
    TempFolder() {
        // The process id keeps test programs running side by side apart, and the counter keeps
        // folders within one process apart: process 4242 gets `sl_json_test_4242_0`, then `_1`.
        path_ = fs::temp_directory_path() /
                ("sl_json_test_" + std::to_string(::getpid()) + "_" + std::to_string(next_++));
        // Process ids are reused, so a run that was killed may have left a folder of this name.
        // create_directories would accept it with its old files still inside.
        fs::remove_all(path_);
        fs::create_directories(path_);
    }
    ~TempFolder() { fs::remove_all(path_); }
    const fs::path& path() const { return path_; }
    fs::path Write(const std::string& name, const std::string& text) const {
        fs::path file = path_ / name;
        // The unnamed stream is destroyed at the end of this statement, which flushes and closes
        // the file before its path is returned. Binary mode keeps each newline one byte on every
        // platform.
        std::ofstream(file, std::ios::binary) << text;
        return file;
    }

  private:
    static inline int next_ = 0;
    fs::path path_;
};

// The tests below address these cars by position, so their order matters. Car 0 reads without
// errors; cars 1 and 2 hold wrong types, a fraction, a negative price and a number beyond 32 bits.
const char* kCars = R"({
  "version": 2,
  "cars": [
    {"id": "130", "engineTorque": 420.5, "gears": 6, "price": 15000, "color": [1, 0.5, 0]},
    {"id": "131", "engineTorque": "lots", "gears": 6.5, "price": -3},
    {"id": "132", "gears": 3000000000, "engineTorque": 9000, "wheels": [{"radius": 0.35}, {"radius": true}]}
  ],
  "tags": ["fast", "red"],
  "note": null
})";

TEST(Json, ParseErrorNamesSourceLineAndColumn) {
    ExpectJsonError([] { ParseJson("{\n  \"a\": 1,\n  \"b\": tru\n}", "cars.json"); },
                    {"cars.json: ", "line 3", "column"});
    ExpectJsonError([] { ParseJson("", "empty.json"); }, {"empty.json: ", "line 1"});
    ExpectJsonError([] { ParseJson("[1, 2,]", "trailing.json"); }, {"trailing.json"});
    EXPECT_EQ(ParseJson("[1, 2]", "ok.json"), Json::array({1, 2}));
}

// Failures the library reports without a place (a number beyond a double) or that would
// overflow the stack of a reader (deep nesting) still name the file, the field and the place.
TEST(Json, BadDocumentsNameFileFieldAndPlace) {
    struct Case {
        std::string text;
        std::vector<std::string> fragments;
    };
    // 1e400 is above the largest double, about 1.8e308. Paths count from zero, so the third list
    // element is `list[2]`. The 5000 brackets exceed the nesting limit, and the byte 0xff can't
    // occur in UTF-8.
    const std::vector<Case> cases = {
        {"{\"a\": {\"maxSpeed\": 1e400}}", {"s.json: a.maxSpeed: ", "line 1", "overflow"}},
        {"{\"list\": [1, 2, -1e400]}", {"s.json: list[2]: ", "column"}},
        {"{\"a\": [{\"b\": 1}, {\"c\": tru}]}", {"s.json: a[1].c: ", "line 1"}},
        {std::string(5000, '[') + std::string(5000, ']'), {"s.json: ", "nested deeper"}},
        {"\"\xff\"", {"s.json: ", "line 1"}},
    };
    for (const Case& c : cases) {
        // Cut to 40 characters, or a failure in the nesting case would print 10,000 brackets.
        SCOPED_TRACE(c.text.substr(0, 40));
        ExpectJsonError([&] { ParseJson(c.text, "s.json"); }, c.fragments);
    }
    // One hundred levels must still parse, so the depth limit lies somewhere between 100 and 5000.
    EXPECT_NO_THROW(ParseJson(std::string(100, '[') + std::string(100, ']'), "s.json"));
}

TEST(Json, LoadJsonFileNamesTheFile) {
    TempFolder folder;
    fs::path missing = folder.path() / "missing.json";
    ExpectJsonError([&] { LoadJsonFile(missing); }, {missing.string(), "cannot open"});
    fs::path broken = folder.Write("broken.json", "{\"cars\": [1, 2}\n");
    // Counting from 1, `{"cars": [1, 2` fills columns 1 to 14, so the brace that should have been
    // a bracket is at column 15.
    ExpectJsonError([&] { LoadJsonFile(broken); }, {broken.string(), "line 1", "column 15"});
    fs::path good = folder.Write("good.json", kCars);
    EXPECT_EQ(LoadJsonFile(good)["version"], 2);
}

TEST(JsonReader, ReadsValuesOfEveryKind) {
    JsonReader root(ParseJson(kCars, "cars.json"), "cars.json");
    EXPECT_EQ(root.Require<int>("version"), 2);
    // Each step down returns a new reader whose path has grown: `cars`, then `cars[0]`.
    JsonReader car = root.Array("cars").Index(0);
    EXPECT_EQ(car.path(), "cars[0]");
    EXPECT_EQ(car.Where(), "cars.json: cars[0]");
    EXPECT_EQ(car.Require<std::string>("id"), "130");
    EXPECT_FLOAT_EQ(car.Require<float>("engineTorque"), 420.5f);
    EXPECT_EQ(car.Require<double>("gears"), 6.0);  // an integer is a fine number
    EXPECT_EQ(car.RequireRange<int>("price", 0, 100000), 15000);
    EXPECT_EQ(car.Require<Vec3>("color"), Vec3(1, 0.5f, 0));
    EXPECT_EQ(car.Optional<int>("doors", 4), 4);
    EXPECT_EQ(root.Optional<std::string>("note", "none"), "none");  // null reads as missing
    // The extra parentheses keep the preprocessor from splitting the braced list at its comma into
    // two macro arguments.
    EXPECT_EQ(root.Require<std::vector<std::string>>("tags"),
              (std::vector<std::string>{"fast", "red"}));
    EXPECT_EQ(root.Array("cars").Size(), 3u);
    // The root has an empty path, so the message goes straight from the source name to the
    // problem.
    ExpectJsonError([&] { root.Elements(); }, {"cars.json: expected an array, found an object"});
}

TEST(JsonReader, ErrorsNameFileFieldPathAndProblem) {
    JsonReader root(ParseJson(kCars, "cars.json"), "cars.json");
    JsonReader cars = root.Array("cars");
    ExpectJsonError([&] { cars.Index(0).Require<float>("mass"); },
                    {"cars.json: cars[0].mass: missing required field"});
    ExpectJsonError(
        [&] { cars.Index(1).Require<float>("engineTorque"); },
        {"cars.json: cars[1].engineTorque: expected a number, found the string \"lots\""});
    // 6.5 is refused rather than rounded; a number such as 3.0 passes as whole.
    ExpectJsonError([&] { cars.Index(1).Require<int>("gears"); },
                    {"cars.json: cars[1].gears: expected a whole number, found the number 6.5"});
    ExpectJsonError([&] { cars.Index(1).RequireRange<int>("price", 0, 100000); },
                    {"cars.json: cars[1].price: -3 is out of range [0, 100000]"});
    ExpectJsonError([&] { cars.Index(2).RequireRange<float>("engineTorque", 0.0f, 5000.5f); },
                    {"cars.json: cars[2].engineTorque: 9000 is out of range [0, 5000.5]"});
    // 3000000000 is above the int32_t maximum of 2147483647 and must be reported, not wrapped to a
    // negative number.
    ExpectJsonError([&] { cars.Index(2).Require<int32_t>("gears"); },
                    {"cars.json: cars[2].gears: 3000000000 is out of range"});
    // A plain conversion would turn -3 into 4294967293.
    ExpectJsonError([&] { cars.Index(1).Require<unsigned>("price"); },
                    {"cars.json: cars[1].price: -3 is out of range"});
    ExpectJsonError([&] { cars.Index(2).Array("wheels").Index(1).Require<float>("radius"); },
                    {"cars.json: cars[2].wheels[1].radius: expected a number, found true"});
    // Index itself throws; no value has to be read first.
    ExpectJsonError([&] { cars.Index(7); },
                    {"cars.json: cars: index 7 is out of range (the array has 3 elements)"});
    ExpectJsonError([&] { root.Child("cars"); },
                    {"cars.json: cars: expected an object, found an array of 3 elements"});
    ExpectJsonError([&] { root.Array("version"); },
                    {"cars.json: version: expected an array, found the number 2"});
    // Require treats null as a wrong type, while Optional takes it for a missing field and returns
    // the default.
    ExpectJsonError([&] { root.Require<int>("note"); },
                    {"cars.json: note: expected a whole number, found null"});
    // Member hands back a reader for a value of another kind, here an array. The error comes when
    // a field is asked of it, and the path stops at `tags`.
    ExpectJsonError([&] { root.Member("tags").Require<int>("x"); },
                    {"cars.json: tags: expected an object with the field \"x\", found an array"});
    // The colour has three numbers; it is refused as a Vec2, not cut to its first two.
    ExpectJsonError([&] { cars.Index(0).Require<Vec2>("color"); },
                    {"cars.json: cars[0].color: expected an array of 2 numbers"});
    ExpectJsonError([&] { root.Require<std::vector<int>>("tags"); },
                    {"cars.json: tags[0]: expected a whole number, found the string \"fast\""});
    // A wrong type is never replaced by the default.
    ExpectJsonError([&] { cars.Index(1).Optional<float>("engineTorque", 1.0f); },
                    {"cars.json: cars[1].engineTorque: expected a number"});
    // The arguments after the name are the default, the lower limit and the upper limit.
    ExpectJsonError([&] { cars.Index(1).OptionalRange<int>("price", 0, 0, 10); },
                    {"cars.json: cars[1].price: -3 is out of range [0, 10]"});
    EXPECT_EQ(cars.Index(1).OptionalRange<int>("doors", 4, 2, 5), 4);
}

TEST(JsonReader, WholeNumbersAndLimits) {
    JsonReader r(ParseJson(R"({"a": 3.0, "b": 255, "c": 256, "d": -128, "e": 18446744073709551615,
                              "f": 1e39, "g": -2147483648})",
                           "n.json"),
                 "n.json");
    EXPECT_EQ(r.Require<int>("a"), 3);
    EXPECT_EQ(r.Require<uint8_t>("b"), 255);
    // 256 would wrap to 0 in eight bits. The limits must be printed as numbers, although a uint8_t
    // normally streams as a character.
    ExpectJsonError([&] { r.Require<uint8_t>("c"); },
                    {"n.json: c: 256 is out of range", "[0, 255]"});
    EXPECT_EQ(r.Require<int8_t>("d"), -128);
    // This is 2^64 - 1. A double has 53 bits of precision and would round it to 2^64, so the value
    // has to stay an integer from parsing to reading.
    EXPECT_EQ(r.Require<uint64_t>("e"), 18446744073709551615ULL);
    ExpectJsonError([&] { r.Require<int64_t>("e"); }, {"n.json: e: 18446744073709551615"});
    EXPECT_EQ(r.Require<double>("f"), 1e39);
    // 1e39 fits a double but is above the largest float, about 3.4e38.
    ExpectJsonError([&] { r.Require<float>("f"); }, {"n.json: f: ", "too large"});
    EXPECT_EQ(r.Require<int32_t>("g"), -2147483648);
}

TEST(JsonReader, KeysFindAllowOnlyAndOwnership) {
    // Built from a temporary: the reader owns the document, and its children share it.
    JsonReader child =
        JsonReader(ParseJson(R"({"b": {"x": 1, "y": 2}, "a": 0})", "k.json"), "k.json").Child("b");
    EXPECT_EQ(child.Require<int>("y"), 2);
    EXPECT_EQ(child.Keys(), (std::vector<std::string>{"x", "y"}));
    EXPECT_TRUE(child.Has("x"));
    EXPECT_FALSE(child.Has("z"));
    EXPECT_FALSE(child.Find("z").has_value());
    EXPECT_EQ(child.Find("x")->As<int>(), 1);
    // Allowed names need not be present: `z` is listed and absent. Only a present field that isn't
    // listed, like `y` below, is an error.
    child.AllowOnly({"x", "y", "z"});
    ExpectJsonError([&] { child.AllowOnly({"x"}); }, {"k.json: b.y: unknown field"});

    // Built from an lvalue: a view of the caller's document.
    Json doc = {{"speed", 3}};
    // The view holds no copy, so `doc` must outlive it; the change made on the next line shows
    // through.
    JsonReader view(doc, "doc");
    doc["speed"] = 4;
    EXPECT_EQ(view.Require<int>("speed"), 4);
    ExpectJsonError([&] { view.Require<int>("missing"); },
                    {"doc: missing: missing required field"});
}

TEST(JsonReader, FromFile) {
    TempFolder folder;
    fs::path file = folder.Write("cars.json", kCars);
    JsonReader r = JsonReader::FromFile(file);
    EXPECT_EQ(r.source(), file.string());
    ExpectJsonError([&] { r.Array("cars").Index(1).Require<float>("engineTorque"); },
                    {file.string() + ": cars[1].engineTorque: expected a number"});
}

TEST(Json, SaveJsonFileIsAtomicAndRoundTrips) {
    TempFolder folder;
    // Neither `deep` nor `er` exists yet, so saving has to create the parent folders.
    fs::path file = folder.path() / "deep" / "er" / "save.json";
    Json first = {{"cash", 100}, {"name", "Ünïcode"}, {"list", {1, 2.5, "x"}}};
    SaveJsonFile(file, first);
    EXPECT_EQ(LoadJsonFile(file), first);
    Json second = {{"cash", 200}};
    SaveJsonFile(file, second, -1);
    // The second document is shorter than the first. Bytes left over from the first would make
    // this parse fail.
    EXPECT_EQ(LoadJsonFile(file), second);

    // A value that cannot be written leaves the old file as it was and no temporary behind.
    Json bad = {{"name", std::string("\xff\xfe")}};
    // The two bytes aren't valid UTF-8, so the library refuses to serialize the string.
    ExpectJsonError([&] { SaveJsonFile(file, bad); }, {file.string(), "cannot save"});
    EXPECT_EQ(LoadJsonFile(file), second);

    // A target that is a folder cannot be replaced.
    fs::path folderTarget = folder.path() / "taken";
    fs::create_directories(folderTarget / "inside");
    ExpectJsonError([&] { SaveJsonFile(folderTarget, first); },
                    {folderTarget.string(), "cannot save"});

    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(file.parent_path())) {
        names.push_back(entry.path().filename().string());
    }
    EXPECT_EQ(names, std::vector<std::string>{"save.json"});
    // The failed save onto `taken` had this folder as its parent, so a leftover temporary is
    // looked for here as well.
    for (const auto& entry : fs::directory_iterator(folder.path())) {
        EXPECT_EQ(entry.path().filename().string().find(".tmp-"), std::string::npos);
    }
}

}  // namespace
}  // namespace sl
