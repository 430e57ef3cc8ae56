// The game's edges, through the real binary: every bad argument, content file or save ends the
// run with a status (never a signal), one message naming the option, file or field, and the
// save as it was; a run without a display never touches the real save.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/json/json.h"
#include "platform/store/preference_store.h"

// POSIX leaves this declaration to the program. It stands outside the namespace because inside it
// would name a different variable.
extern char** environ;

namespace sl {
namespace {

namespace fs = std::filesystem;

// What one run of the game left behind: its raw wait status and its output split into lines.
struct GameRun {
    int status = 0;  // as waitpid reports it
    std::vector<std::string> lines;
    bool exited() const { return WIFEXITED(status); }
    // Means something only when exited() is true; after a signal the status holds no exit code.
    int code() const { return WEXITSTATUS(status); }
    std::string Text() const {
        std::string all;
        for (const auto& l : lines) all += l + "\n";
        return all;
    }
};

// A scratch directory that lives as long as the object. Pass it by reference, since the destructor
// of a copy would delete the directory under the original.
class Folder {
  public:
    Folder() {
        static int next = 0;
        // The process ID keeps test programs running side by side apart, and the counter keeps
        // apart the folders within one of them.
        path_ = fs::temp_directory_path() /
                ("sl-app-" + std::to_string(::getpid()) + "-" + std::to_string(next++));
        // Process IDs are used again, so a run that was killed may have left a folder of this
        // name.
        fs::remove_all(path_);
        fs::create_directories(path_);
    }
    ~Folder() {
        // With an error code remove_all reports a failure instead of throwing, and a throw out of
        // a destructor would end the test program.
        std::error_code ec;
        fs::remove_all(path_, ec);
    }
    const fs::path& path() const { return path_; }
    // The name must be relative: joining an absolute path would replace the folder and lead
    // outside it.
    fs::path operator/(const std::string& rel) const { return path_ / rel; }

  private:
    fs::path path_;
};

// Reads the bytes unchanged. A file that can't be opened gives an empty string, not an error.
std::string ReadFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The stream is a temporary, so the file is flushed and closed when the statement ends, before any
// game run reads it. The parent folder must exist already.
void WriteFile(const fs::path& p, const std::string& text) {
    std::ofstream(p, std::ios::binary | std::ios::trunc) << text;
}

// Runs the game with `args` (stdout and stderr together, line by line). `env` replaces or, with
// an empty value, removes variables of this process's environment.
GameRun RunGame(const std::vector<std::string>& args, const fs::path& scratch,
                const std::map<std::string, std::string>& env = {}) {
    std::vector<std::string> argv = {SL_BINARY_DIR "/bin/streetline"};
    argv.insert(argv.end(), args.begin(), args.end());
    // The pointers are taken only after argv has its full size, because growing the vector would
    // move the strings they point into.
    std::vector<char*> cargv;
    for (auto& a : argv) cargv.push_back(a.data());
    cargv.push_back(nullptr);

    // Inherited variables named in env are dropped first and put back below only with a value. So
    // {"DISPLAY", ""} removes the variable, while a new XDG_DATA_HOME replaces the inherited one
    // instead of standing beside it.
    std::vector<std::string> envText;
    for (char** e = environ; *e; ++e) {
        std::string v = *e;
        if (!env.count(v.substr(0, v.find('=')))) envText.push_back(v);
    }
    for (auto& [k, v] : env)
        if (!v.empty()) envText.push_back(k + "=" + v);
    std::vector<char*> cenv;
    for (auto& e : envText) cenv.push_back(e.data());
    cenv.push_back(nullptr);

    // A file, not a pipe: the game can write any amount while the test waits for it to end, where
    // a full pipe would block both. Each run truncates the file, so the output of an earlier run
    // can't leak in.
    fs::path out = scratch / "output.txt";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // Comes after the open, so that stderr follows stdout into the file; the other way round it
    // would go to the test's own output.
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    pid_t pid = 0;
    GameRun r;
    // EXPECT is used because ASSERT can't return from a function with a result. posix_spawn
    // doesn't search PATH, so the first argument has to be the whole path.
    EXPECT_EQ(posix_spawn(&pid, cargv[0], &actions, nullptr, cargv.data(), cenv.data()), 0);
    posix_spawn_file_actions_destroy(&actions);
    EXPECT_EQ(waitpid(pid, &r.status, 0), pid);
    std::istringstream in(ReadFile(out));
    // A last line without a newline still counts, and blank lines stay as empty entries.
    for (std::string line; std::getline(in, line);) r.lines.push_back(line);
    return r;
}

// Exactly one line of output, an error naming every fragment.
void ExpectOneMessage(const GameRun& r, const std::vector<std::string>& fragments) {
    // Checked first because the exit code is read next. A failing ASSERT leaves only this helper;
    // the calling test goes on.
    ASSERT_TRUE(r.exited()) << "ended by signal " << WTERMSIG(r.status) << "\n" << r.Text();
    EXPECT_NE(r.code(), 0) << r.Text();
    // Only lines that begin with "error: " are counted, so ordinary output may stand beside the
    // message. Tests that want no other output check the number of lines themselves.
    std::vector<std::string> errors;
    for (const auto& l : r.lines)
        if (l.rfind("error: ", 0) == 0) errors.push_back(l);
    ASSERT_EQ(errors.size(), 1u) << r.Text();
    for (const auto& f : fragments)
        EXPECT_NE(errors[0].find(f), std::string::npos) << "\"" << f << "\" not in " << errors[0];
}

TEST(CommandLine, MistakesAreRefusedInOneLineBeforeTheSaveIsTouched) {
    Folder scratch;
    // Only a path. The test never makes this folder, so if it exists after a run, the game made
    // it.
    fs::path save = scratch / "save";
    WriteFile(scratch / "plain", "x");
    // Valid JSON whose "op" is a number, so the reader gets past the syntax and fails on the type.
    WriteFile(scratch / "op.jsonl", "{\"op\":1}\n");
    fs::create_directories(scratch / "empty");
    struct Case {
        std::vector<std::string> args;
        std::vector<std::string> fragments;
    };
    // An ordinary file standing where the save folder would have to be.
    const std::string plain = (scratch / "plain").string();
    // Where a value is listed among the fragments, as "-5" is, the message must repeat it beside
    // the option. The screenshot and sound options appear twice: refused together with --headless,
    // and refused for want of a display.
    const std::vector<Case> cases = {
        {{"--headless", "--seconds", "-5"}, {"--seconds", "-5"}},
        {{"--headless", "--frames", "-1"}, {"--frames"}},
        {{"--headless", "--frame-dt", "0"}, {"--frame-dt"}},
        {{"--headless", "--fps-cap", "-3"}, {"--fps-cap", "-3"}},
        {{"--headless", "--at", "3"}, {"--at", "--screenshot"}},
        {{"--headless", "--screenshot", "x.png"}, {"--screenshot", "--headless"}},
        {{"--screenshot", "x.png"}, {"--screenshot", "display"}},
        {{"--headless", "--sound-file", "x.wav"}, {"--sound-file", "--headless"}},
        {{"--sound-file", "x.wav"}, {"--sound-file", "display"}},
        {{"--headless", "--data-dir", "/no/such/folder"}, {"--data-dir", "/no/such/folder"}},
        {{"--headless", "--data-dir", (scratch / "empty").string()}, {"empty", "no cars/"}},
        {{"--headless", "--save-dir", plain}, {"--save-dir", plain}},
        {{"--headless", "--scene", "nowhere"}, {"--scene", "nowhere"}},
        {{"--headless", "--size", "10x10"}, {"--size", "10x10"}},
        {{"--headless", "--seed", "many"}, {"--seed"}},
        {{"--no-such-option"}, {"--no-such-option"}},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = c.args;
        // Every case names the save folder, but the one about --save-dir itself.
        if (std::find(args.begin(), args.end(), "--save-dir") == args.end())
            args.insert(args.end(), {"--save-dir", save.string()});
        SCOPED_TRACE(c.args.back());
        // Without the display variables the outcome is the same on a desktop and on a server, and
        // the cases without --headless meet a missing display.
        GameRun r = RunGame(args, scratch.path(), {{"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""}});
        ExpectOneMessage(r, c.fragments);
        // Stricter than the helper: nothing but the error may be printed.
        EXPECT_EQ(r.lines.size(), 1u) << r.Text();
        EXPECT_FALSE(fs::exists(save)) << "the save folder was made";
    }
    // A scenario whose first line has an "op" that is not a string names the file and line.
    GameRun r =
        RunGame({"--scenario", (scratch / "op.jsonl").string(), "--save-dir", save.string()},
                scratch.path());
    ExpectOneMessage(r, {"op.jsonl line 1", "\"op\""});
    EXPECT_EQ(r.code(), 2);
}

// A copy of the game's content with one file changed.
fs::path ContentWith(const Folder& scratch, const std::string& file,
                     const std::function<std::string(const std::string&)>& change) {
    // Each call uses the same folder, so the path from an earlier call now leads to the newest
    // content.
    fs::path data = scratch / "assets";
    // Without this, a file broken by the case before would still be broken in this one.
    fs::remove_all(data);
    fs::copy(SL_TEST_ASSETS, data, fs::copy_options::recursive);
    // The old text is read and changed before WriteFile opens the file and empties it.
    WriteFile(data / file, change(ReadFile(data / file)));
    return data;
}

// Sets the value at `pointer` to `raw`, written as it is (so 1e400 reaches the file).
std::function<std::string(const std::string&)> SetRaw(const std::string& pointer,
                                                      const std::string& raw) {
    // Captures by value, because the returned function is called after the arguments are gone.
    return [=](const std::string& text) {
        Json j = Json::parse(text);
        // A marker string holds the place, since a number such as 1e400 is too large for a double
        // and couldn't be stored in the parsed value. The marker with its quotes is 7 characters,
        // which are then swapped for raw. An empty pointer replaces the whole document, and a
        // pointer to an absent member adds it.
        j[Json::json_pointer(pointer)] = "@raw@";
        std::string out = j.dump(1);
        return out.replace(out.find("\"@raw@\""), 7, raw);
    };
}

// Cuts the JSON before its outermost bracket closes, which makes it a syntax error whatever the
// file holds.
std::string Half(const std::string& text) {
    return text.substr(0, text.size() / 2);
}

// Every entry of the save, as text to compare.
std::string EntriesOf(const fs::path& file) {
    // Floats are written as their bits, so a change too small for decimal text, or one between 0
    // and -0, still shows.
    std::string out;
    for (const PrefEntry& e : PreferenceStore::OpenFile(file)->Entries()) {
        uint32_t bits = 0;
        std::memcpy(&bits, &e.floatValue, sizeof bits);
        out += e.key + " " + std::to_string(int(e.kind)) + " " + std::to_string(e.intValue) + " " +
               std::to_string(bits) + " " + e.stringValue + "\n";
    }
    return out;
}

TEST(Content, ABrokenFileEndsTheRunWithItsNameAndFieldAndTheSaveAsItWas) {
    Folder scratch;
    fs::path save = scratch / "save";
    {
        // The inner scope closes the store before the game opens the same file.
        auto store = PreferenceStore::OpenFile(save / "prefs.sqlite");
        store->setInt("Cash", 1234);
        store->setString("CurrentCar", "130");
    }
    const std::string before = EntriesOf(save / "prefs.sqlite");
    struct Case {
        std::string file;
        std::function<std::string(const std::string&)> change;
        std::string scene;
        std::vector<std::string> fragments;
    };
    // Half makes a syntax error, and SetRaw leaves readable JSON with a wrong value. Each case
    // names a scene that needs the changed file. Fields are expected in the reader's own spelling:
    // the pointer /frictions/0/forwardStiffness is reported as frictions[0].forwardStiffness.
    const std::vector<Case> cases = {
        {"race/circuit.json", SetRaw("/markers", "[]"), "race", {"circuit.json", "markers"}},
        {"race/circuit.json", Half, "race_auto", {"circuit.json", "line"}},
        {"race/cars.json", SetRaw("/cars/0/player", "false"), "race", {"cars.json", "cars[0]"}},
        {"race/race_hud.json", Half, "race", {"race_hud.json"}},
        {"race/race_hud.json", SetRaw("", "[]"), "race", {"race_hud.json"}},
        {"ui/pause_panel.json", SetRaw("/name", "7"), "uikit", {"pause_panel.json", "name"}},
        {"ui/uitest.json", Half, "uitest", {"uitest.json"}},
        {"vehicle/vehicle_settings.json",
         SetRaw("/fixedTimeStep", "1e400"),
         "testdrive",
         {"vehicle_settings.json", "fixedTimeStep"}},
        {"vehicle/ground_materials.json",
         SetRaw("/frictions/0/forwardStiffness", "1e400"),
         "testdrive",
         {"ground_materials.json", "frictions[0].forwardStiffness"}},
        {"cars/130.json",
         SetRaw("/stockTorque", "\"lots\""),
         "testdrive",
         {"130.json", "stockTorque"}},
        {"cars/130.json",
         SetRaw("/stockTorque", "-1e400"),
         "testdrive",
         {"130.json", "stockTorque"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file + " in " + c.scene);
        fs::path data = ContentWith(scratch, c.file, c.change);
        // The frame limit ends the run even if the broken file is wrongly accepted, so the test
        // fails instead of hanging.
        GameRun r = RunGame({"--headless", "--data-dir", data.string(), "--save-dir", save.string(),
                             "--scene", c.scene, "--frames", "30"},
                            scratch.path());
        ExpectOneMessage(r, c.fragments);
        EXPECT_EQ(r.code(), 2) << r.Text();
        EXPECT_EQ(EntriesOf(save / "prefs.sqlite"), before) << "the save changed";
    }
}

TEST(Save, AnUnusableSaveIsKeptAndTheMessageSaysWhatToDo) {
    Folder scratch;
    fs::path save = scratch / "save";
    fs::create_directories(save);
    // Neither text starts with SQLite's file signature. One is shorter than the 100-byte header
    // and the other longer, so both a cut-off file and a foreign one are tried.
    for (std::string bytes : {std::string("x"), std::string(3000, '\x7f')}) {
        WriteFile(save / "prefs.sqlite", bytes);
        GameRun r =
            RunGame({"--headless", "--save-dir", save.string(), "--frames", "5"}, scratch.path());
        ExpectOneMessage(r, {(save / "prefs.sqlite").string(), "kept", "--save-dir"});
        // Differs from the 2 that broken content gives, so a script can tell a bad save from bad
        // content.
        EXPECT_EQ(r.code(), 4);
        // Compared as raw bytes, because a file that isn't a database can't be read through
        // EntriesOf.
        EXPECT_EQ(ReadFile(save / "prefs.sqlite"), bytes) << "the save was changed";
    }
}

// `make play` on a server: one line on how to get a window, then a demo on a throwaway save;
// the player's real save (and so the first-run story) is untouched.
TEST(NoDisplay, TheDemoRunsOnAThrowawaySave) {
    Folder scratch;
    // Stands in for the player's data folder, so even a run that wrongly writes the real save
    // stays inside the scratch folder.
    fs::path xdg = scratch / "xdg";
    fs::create_directories(xdg);
    GameRun r =
        RunGame({}, scratch.path(),
                {{"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""}, {"XDG_DATA_HOME", xdg.string()}});
    ASSERT_TRUE(r.exited()) << r.Text();
    EXPECT_EQ(r.code(), 0) << r.Text();
    ASSERT_FALSE(r.lines.empty());
    EXPECT_NE(r.lines[0].find("DISPLAY"), std::string::npos) << r.lines[0];
    EXPECT_NE(r.lines[0].find("--headless"), std::string::npos) << r.lines[0];
    EXPECT_FALSE(fs::exists(xdg / "streetline")) << r.Text();
    // The throwaway save is gone too.
    const std::string opened = "preference store ";
    for (const auto& l : r.lines)
        if (l.rfind(opened, 0) == 0) {
            // Cuts the path out from between the prefix and " opened": "preference store
            // /tmp/a/prefs.sqlite opened" gives /tmp/a/prefs.sqlite, whose folder /tmp/a must be
            // gone. The second argument of substr is a length, hence the subtraction.
            fs::path file = l.substr(opened.size(), l.find(" opened") - opened.size());
            EXPECT_FALSE(fs::exists(file.parent_path())) << file;
        }
}

}  // namespace
}  // namespace sl
