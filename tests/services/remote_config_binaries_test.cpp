// The two programs together, as a player would run them: streetline-config-server on a free
// loopback port and the game pointed at it with --remote-config; then the server gone.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <thread>

#include "platform/json/json.h"

namespace {

namespace fs = std::filesystem;

// A file that does not exist yet reads as an empty string; the wait for the port file relies on
// this.
std::string ReadFile(const fs::path& f) {
    std::ifstream in(f);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// std::system returns a wait status, not an exit code. This unpacks it and gives -1 when the
// command did not exit normally, for example when a signal ended it.
int Shell(const std::string& cmd) {
    int rc = std::system(cmd.c_str());
    return WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
}

TEST(ConfigServerBinary, GameFollowsTheServedDocumentThenBootsOnTheCacheWhenItIsGone) {
    // The process id keeps parallel runs apart, and the directory is cleared first because ids are
    // reused and an old port file would be taken for the new one.
    fs::path dir = fs::temp_directory_path() / ("sl_cfgbin_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    sl::Json doc = sl::LoadJsonFile(fs::path(SL_TEST_ASSETS) / "remote" / "remote_config.json");
    // dataNetwork is JSON held as text inside a string value, so it is parsed, changed and dumped
    // back into a string.
    sl::Json net = sl::Json::parse(doc["dataNetwork"].get<std::string>());
    net["typeMediation"] = 2;
    doc["dataNetwork"] = net.dump();
    doc["Banner_type"] = "1";
    // The temporary stream is closed at the end of this statement, so the document is complete on
    // disk before the server starts.
    std::ofstream(dir / "served.json") << doc.dump();

    const std::string bin = SL_BINARY_DIR "/bin/";
    // Port 0 lets the system choose, and the server reports its choice through the port file. The
    // & puts it in the background, so Shell returns at once, and echo $! has already written its
    // process id by then.
    ASSERT_EQ(Shell("\"" + bin + "streetline-config-server\" --port 0 --file \"" +
                    (dir / "served.json").string() + "\" --port-file \"" + (dir / "port").string() +
                    "\" >\"" + (dir / "server.out").string() + "\" 2>&1 & echo $! >\"" +
                    (dir / "pid").string() + "\""),
              0);
    std::string port;
    // Waits at most 500 × 10 ms = 5 s. A port is accepted only with its closing newline, so a
    // half-written number is not used.
    for (int i = 0; i < 500 && port.empty(); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        std::string p = ReadFile(dir / "port");
        if (!p.empty() && p.back() == '\n') port = p.substr(0, p.size() - 1);
    }
    pid_t pid = std::stoi(ReadFile(dir / "pid"));
    ASSERT_FALSE(port.empty()) << ReadFile(dir / "server.out");
    const std::string url = "http://127.0.0.1:" + port + "/remote_config.json";
    // Both runs of the game share one save directory, which is how values fetched by the first
    // reach the second.
    auto game = [&](const char* name) {
        return Shell("\"" + bin + "streetline\" --headless --seconds 8 --sandbox always_fill " +
                     "--save-dir \"" + (dir / "save").string() + "\" --remote-config " + url +
                     " >\"" + (dir / name).string() + "\" 2>&1");
    };
    EXPECT_EQ(game("first.out"), 0);
    std::string first = ReadFile(dir / "first.out");
    EXPECT_NE(first.find("ads: mediation type 2, banner type 1"), std::string::npos) << first;

    ::kill(pid, SIGTERM);
    // Signal 0 sends nothing and only tells whether the process still exists. The server is not a
    // direct child of this test, so it is polled, for up to 2 s, until its port is closed to the
    // second run.
    for (int i = 0; i < 200 && ::kill(pid, 0) == 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    // A returning player (the story seen) lands in the garage all the same.
    std::ofstream(dir / "to_garage.jsonl")
        << R"({"op":"set_pref","key":"Story","int":1})"
           "\n"
        << R"({"op":"wait_scene","name":"MainGarage","timeout":10})"
           "\n"
        << R"({"op":"expect_field","name":"AdsControl.isInit","equals":false})"
           "\n";
    EXPECT_EQ(Shell("\"" + bin + "streetline\" --headless --sandbox always_fill --save-dir \"" +
                    (dir / "save").string() + "\" --remote-config " + url + " --scenario \"" +
                    (dir / "to_garage.jsonl").string() + "\" >\"" + (dir / "second.out").string() +
                    "\" 2>&1"),
              0);
    std::string second = ReadFile(dir / "second.out");
    EXPECT_NE(second.find("connection refused"), std::string::npos) << second;
    EXPECT_NE(second.find("running on the cached values without ads"), std::string::npos);
    // The line the first run had to print must not appear here: cached values alone do not start
    // the ads.
    EXPECT_EQ(second.find("ads: mediation type"), std::string::npos);
    fs::remove_all(dir);
}

}  // namespace
