// The scenes --scene accepts and --help lists are the scenes the installed game registers: the
// command line checks a name before the save is opened, so the two lists must not drift apart.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/core/engine.h"
#include "platform/store/preference_store.h"
#include "scenes/registry.h"

namespace sl {
namespace {

TEST(SceneList, TheListedScenesAreTheRegisteredOnes) {
    std::vector<std::string> listed;
    for (const SceneSummary& s : GameSceneSummaries()) {
        EXPECT_FALSE(s.about.empty()) << s.name;
        listed.push_back(s.name);
    }
    std::vector<std::string> registered;
    {
        Engine engine(EngineOptions{SL_TEST_ASSETS, 1});
        engine.SetPrefs(PreferenceStore::InMemory());
        InstallGame(engine);
        registered = engine.scenes().Names();
    }
    std::sort(listed.begin(), listed.end());
    std::sort(registered.begin(), registered.end());
    EXPECT_EQ(listed, registered);
    EXPECT_NE(std::find(listed.begin(), listed.end(), "race_auto"), listed.end());
}

}  // namespace
}  // namespace sl
