#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/core/engine.h"

namespace sl {
namespace {

struct TextAsset {
    std::string text;
};

TEST(ResourcesLookup, CaseInsensitiveSortedAndNullWhenMissing) {
    auto dir = std::filesystem::temp_directory_path() / ("sl_res_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir / "Cars");
    for (auto name : {"b.txt", "A.txt", "c.txt"}) std::ofstream(dir / "Cars" / name) << name;
    Resources r(dir);
    r.RegisterLoader<TextAsset>({".txt"}, [](const std::filesystem::path& p) {
        std::ifstream in(p);
        auto t = std::make_shared<TextAsset>();
        std::getline(in, t->text);
        return t;
    });
    r.Register<TextAsset>("cars/0_first", std::make_shared<TextAsset>(TextAsset{"registered"}));
    ASSERT_NE(r.load<TextAsset>("CARS/b"), nullptr);
    EXPECT_EQ(r.load<TextAsset>("cars/B")->text, "b.txt");
    EXPECT_EQ(r.load<TextAsset>("cars/missing"), nullptr);
    EXPECT_EQ(r.load<int>("cars/b"), nullptr);  // no loader for that type
    std::vector<std::string> texts;
    for (auto& t : r.loadAll<TextAsset>("Cars")) texts.push_back(t->text);
    EXPECT_EQ(texts, (std::vector<std::string>{"registered", "A.txt", "b.txt", "c.txt"}));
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
    EXPECT_EQ(r.load<TextAsset>("VINYLS/Plain/001"), first);
    EXPECT_EQ(r.loadAll<TextAsset>("Vinyls").size(), 1u);
    EXPECT_EQ(made, 1);
}

}  // namespace
}  // namespace sl
