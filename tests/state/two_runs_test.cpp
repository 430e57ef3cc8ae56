// The first run and the next boot, as two runs of the real binary on one save folder.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;

int RunScenario(const fs::path& save, const fs::path& scenario) {
    std::string cmd = std::string("\"") +
                      SL_BINARY_DIR "/bin/streetline\" --headless --save-dir \"" + save.string() +
                      "\" --scenario \"" + scenario.string() + "\" >\"" +
                      (save / (scenario.stem().string() + ".out")).string() + "\" 2>&1";
    int rc = std::system(cmd.c_str());
    return WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
}

TEST(TwoRuns, SecondBootGoesStraightToTheGarage) {
    // Not __FILE__: a compiler cache may record it relative to a directory the test does not
    // run in.
    fs::path here = fs::path(SL_TEST_DATA).parent_path() / "state";
    fs::path save = fs::temp_directory_path() / ("sl_two_runs_" + std::to_string(::getpid()));
    fs::remove_all(save);
    fs::create_directories(save);
    ASSERT_EQ(RunScenario(save, here.parent_path() / "scenarios" / "first_run.jsonl"), 0)
        << "see " << (save / "first_run.out");
    ASSERT_EQ(RunScenario(save, here / "second_boot.jsonl"), 0)
        << "see " << (save / "second_boot.out");
    fs::remove_all(save);
}

}  // namespace
