// The garage's content files: the bundled ones read whole, a broken one names its file and field.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include <unistd.h>

#include "garage/garage_content.h"
#include "platform/json/json.h"

namespace sl {
namespace {

namespace fs = std::filesystem;

// Lower bounds leave room for more rims and story lines, while the metal count and the part kinds
// are pinned exactly.
TEST(GarageContent, TheShippedFilesHoldEnoughOfEverything) {
    const GarageContent c = LoadGarageContent(fs::path(SL_TEST_ASSETS) / "garage");
    EXPECT_GE(c.rims.size(), 8u);
    EXPECT_EQ(c.rims.front().price, 0);  // the first car's stock rim is the free one
    EXPECT_EQ(c.metals.size(), 6u);
    // The set drops repeats, so the comparison fails both for a missing kind and for an unexpected
    // one.
    std::set<std::string> kinds;
    for (const BodyPartOffer& p : c.parts) kinds.insert(p.kind);
    EXPECT_EQ(kinds, (std::set<std::string>{"Hoods", "Spoilers"}));
    EXPECT_GE(c.storyLines.size(), 2u);
}

TEST(GarageContent, ABrokenFileNamesItsFileAndField) {
    // The process id keeps test processes running at the same time out of each other's directory.
    const fs::path dir =
        fs::temp_directory_path() / ("sl_garage_content_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    // All four files start out valid, so a case's error can come only from the one file it
    // replaces.
    for (const char* f : {"rims.json", "metals.json", "parts.json", "story.json"})
        fs::copy_file(fs::path(SL_TEST_ASSETS) / "garage" / f, dir / f,
                      fs::copy_options::overwrite_existing);
    struct Case {
        const char* file;
        const char* text;
        const char* mentions;
    };
    // Each text breaks one rule: a negative price, a repeated id, a colour channel of 2, an
    // unlisted kind, an empty list.
    const Case cases[] = {
        {"rims.json", R"({"rims": [{"id": "001", "name": "A", "price": -5}]})", "price"},
        {"rims.json",
         R"({"rims": [{"id": "001", "name": "A", "price": 1}, {"id": "001", "name": "B", "price": 2}]})",
         "id"},
        {"metals.json",
         R"({"presets": [{"name": "X", "color": [2, 0, 0], "metallic": 1, "priceMultiplier": 1}]})",
         "color"},
        {"parts.json",
         R"({"parts": [{"kind": "Wheels", "id": "1", "name": "N", "price": 1, "style": "wing"}]})",
         "kind"},
        {"story.json", R"({"lines": []})", "lines"},
    };
    for (const Case& c : cases) {
        const fs::path good = dir / (std::string(c.file) + ".good");
        fs::copy_file(dir / c.file, good, fs::copy_options::overwrite_existing);
        // The temporary stream closes at the end of this statement, so the text is on disk before
        // the load reads it.
        std::ofstream(dir / c.file) << c.text;
        try {
            LoadGarageContent(dir);
            // Reached only when the load accepts the broken text; the failure is non-fatal, so the
            // good file is still put back below.
            ADD_FAILURE() << c.text;
        } catch (const JsonError& e) {
            const std::string m = e.what();
            EXPECT_NE(m.find(c.file), std::string::npos) << m;
            EXPECT_NE(m.find(c.mentions), std::string::npos) << m;
        }
        // Restores the valid file, replacing the broken one, so that the next case again has a
        // single fault.
        fs::rename(good, dir / c.file);
    }
    fs::remove_all(dir);
}

}  // namespace
}  // namespace sl
