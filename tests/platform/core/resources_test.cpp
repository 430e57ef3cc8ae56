/*
 * Tests the resource store of the engine: lookup by key, loading from a data folder, entries
 * registered ready-made or made on demand, and the release of what nobody holds. Content is told
 * apart by its text, and counters in the loader and maker callbacks show whether an object was
 * produced anew or handed out from the store. Ownership is shared, so a shared_ptr kept by a test
 * or a component decides what a release may drop. The tests that need files write them to a
 * temporary folder named after the process id.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/scene.h"

namespace sl {
namespace {

struct TextAsset {
    std::string text;
};

TEST(ResourcesLookup, CaseInsensitiveSortedAndNullWhenMissing) {
    auto dir = std::filesystem::temp_directory_path() / ("sl_res_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir / "Cars");
    // Each file holds its own name, so a loaded text tells which file it came from. They are
    // written out of order, so the sorted result below does not follow from the order of creation.
    for (auto name : {"b.txt", "A.txt", "c.txt"}) std::ofstream(dir / "Cars" / name) << name;
    Resources r(dir);
    r.RegisterLoader<TextAsset>({".txt"}, [](const std::filesystem::path& p) {
        std::ifstream in(p);
        auto t = std::make_shared<TextAsset>();
        std::getline(in, t->text);
        return t;
    });
    // The key sorts before "cars/a", so loadAll must merge registered entries and files into one
    // order by key rather than append one group to the other.
    r.Register<TextAsset>("cars/0_first", std::make_shared<TextAsset>(TextAsset{"registered"}));
    // Asserted rather than expected, because the next line dereferences the result of the same
    // lookup.
    ASSERT_NE(r.load<TextAsset>("CARS/b"), nullptr);
    EXPECT_EQ(r.load<TextAsset>("cars/B")->text, "b.txt");
    EXPECT_EQ(r.load<TextAsset>("cars/missing"), nullptr);
    EXPECT_EQ(r.load<int>("cars/b"), nullptr);  // no loader for that type
    std::vector<std::string> texts;
    for (auto& t : r.loadAll<TextAsset>("Cars")) texts.push_back(t->text);
    EXPECT_EQ(texts, (std::vector<std::string>{"registered", "A.txt", "b.txt", "c.txt"}));
    std::filesystem::remove_all(dir);
}

// The folder may be named relatively, with a trailing slash or with dot segments: the same
// files are found under the same keys.
TEST(ResourcesLookup, TheDataFolderMayBeSpelledAnyWay) {
    auto dir = std::filesystem::temp_directory_path() / ("sl_spell_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir / "Cars" / "Deep");
    std::ofstream(dir / "Cars" / "Deep" / "x.txt") << "deep";
    const auto here = std::filesystem::current_path();
    // The last two spellings are relative to the parent folder, so they name the data folder only
    // while the process works from there.
    std::filesystem::current_path(dir.parent_path());
    const std::string name = dir.filename().string();
    for (std::filesystem::path spelled :
         {dir, std::filesystem::path(dir.string() + "/"), dir / "Cars" / "..",
          std::filesystem::path(name), std::filesystem::path("./" + name + "/")}) {
        Resources r(spelled);
        r.RegisterLoader<TextAsset>({".txt"}, [](const std::filesystem::path& p) {
            std::ifstream in(p);
            auto t = std::make_shared<TextAsset>();
            std::getline(in, t->text);
            return t;
        });
        auto t = r.load<TextAsset>("cars/deep/x");
        ASSERT_NE(t, nullptr) << spelled;
        EXPECT_EQ(t->text, "deep");
        // The listed key is relative to the data folder, in lower case and without the extension:
        // Cars/Deep/x.txt becomes cars/deep/x, whatever the spelling of the folder.
        EXPECT_EQ(r.ListPaths<TextAsset>("Cars/Deep"), std::vector<std::string>{"cars/deep/x"})
            << spelled;
    }
    // The working directory belongs to the whole process, so it is put back for the tests that
    // follow.
    std::filesystem::current_path(here);
    std::filesystem::remove_all(dir);
}

TEST(ResourcesLookup, ALazyEntryIsMadeAtItsFirstLoadOnly) {
    Resources r;
    int made = 0;
    r.RegisterLazy<TextAsset>("Vinyls/Plain/001", [&made] {
        ++made;
        return std::make_shared<TextAsset>(TextAsset{"drawn"});
    });
    EXPECT_EQ(r.ListPaths<TextAsset>("vinyls"), (std::vector<std::string>{"vinyls/plain/001"}));
    EXPECT_EQ(made, 0);  // listed without being made
    auto first = r.load<TextAsset>("vinyls/plain/001");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->text, "drawn");
    // Comparing shared pointers compares addresses: the second load, in another case, must return
    // the very same object and not an equal copy.
    EXPECT_EQ(r.load<TextAsset>("VINYLS/Plain/001"), first);
    EXPECT_EQ(r.loadAll<TextAsset>("Vinyls").size(), 1u);
    EXPECT_EQ(made, 1);
}

TEST(ResourcesRelease, WhatNothingHoldsIsLetGoAndMadeOrReadAgain) {
    auto dir = std::filesystem::temp_directory_path() / ("sl_rel_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    std::ofstream(dir / "held.txt") << "held";
    std::ofstream(dir / "loose.txt") << "loose";
    Resources r(dir);
    int reads = 0, made = 0;
    r.RegisterLoader<TextAsset>({".txt"}, [&reads](const std::filesystem::path& p) {
        ++reads;
        std::ifstream in(p);
        auto t = std::make_shared<TextAsset>();
        std::getline(in, t->text);
        return t;
    });
    r.RegisterLazy<TextAsset>("drawn", [&made] {
        ++made;
        return std::make_shared<TextAsset>(TextAsset{"drawn"});
    });
    r.Register<TextAsset>("fixed", std::make_shared<TextAsset>(TextAsset{"fixed"}));
    // This pointer keeps the entry in use through every release below, while the two results
    // discarded next leave their entries with no outside holder.
    auto held = r.load<TextAsset>("held");
    (void)r.load<TextAsset>("loose");
    (void)r.load<TextAsset>("drawn");
    // A raw pointer, so that the test does not itself hold the entry: it must survive because it
    // was registered ready-made, not because it is in use.
    const TextAsset* fixed = r.load<TextAsset>("fixed").get();
    // One read each for held and loose; the drawn and fixed entries do not pass through the file
    // loader.
    EXPECT_EQ(reads, 2);
    EXPECT_EQ(r.UnloadUnused(), 2u);             // the loose file and the drawn entry
    EXPECT_EQ(r.load<TextAsset>("held"), held);  // still held: the same object, not read again
    EXPECT_EQ(reads, 2);
    EXPECT_EQ(r.load<TextAsset>("loose")->text, "loose");  // read again
    EXPECT_EQ(reads, 3);
    EXPECT_EQ(r.load<TextAsset>("drawn")->text, "drawn");  // made again
    EXPECT_EQ(made, 2);
    EXPECT_EQ(r.load<TextAsset>("fixed").get(), fixed);  // ready-made content cannot be remade
    // The loads of loose and drawn above were temporaries that ended with their statements, so
    // both are unused again. The second call finds nothing more to drop.
    EXPECT_EQ(r.UnloadUnused(), 2u);
    EXPECT_EQ(r.UnloadUnused(), 0u);
    std::filesystem::remove_all(dir);
}

TEST(ResourcesRelease, ASceneLoadFreesWhatOnlyTheOldSceneUsed) {
    Engine engine(EngineOptions{});
    int made = 0;
    engine.resources().RegisterLazy<TextAsset>("Pattern", [&made] {
        ++made;
        return std::make_shared<TextAsset>(TextAsset{"pattern"});
    });
    // The component owns a reference, so the asset stays in use for as long as the scene's object
    // lives.
    struct Holder : Component {
        std::shared_ptr<TextAsset> held;
    };
    // Observes the asset without keeping it alive; a shared_ptr here would prevent the release
    // being tested.
    std::weak_ptr<TextAsset> seen;
    engine.scenes().Register("Uses", 0, [&seen](Engine& e) {
        auto t = e.resources().load<TextAsset>("Pattern");
        seen = t;
        e.CreateObject("Holder").AddComponent<Holder>().held = t;
    });
    engine.scenes().Register("Other", 1, [](Engine& e) { e.CreateObject("Empty"); });
    ASSERT_TRUE(engine.scenes().LoadSceneNow("Uses"));
    // The old holder goes and a new one comes in one load. If unused content were dropped before
    // the new scene had taken its reference, the maker would run again and the count would be 2.
    ASSERT_TRUE(engine.scenes().LoadSceneNow("Uses"));  // reloaded: still in use, kept
    EXPECT_EQ(made, 1);
    EXPECT_FALSE(seen.expired());
    ASSERT_TRUE(engine.scenes().LoadSceneNow("Other"));
    EXPECT_TRUE(seen.expired());  // nobody uses it in the new scene: freed
}

}  // namespace
}  // namespace sl
