/*
 * Runs a script of one JSON object per line against the engine. Loading checks the lines before
 * anything runs; Step then executes them in order until one needs game time, and returns so that
 * the caller can advance the engine by a frame and call again. The status leaves Running when the
 * script passes, fails or proves malformed, and after that Step does nothing. Once the game stops,
 * GameEnded settles a script that is still running, and ExitCode turns the status into the
 * program's exit status.
 */
#include "app/scenario.h"

#include <cmath>
#include <cstdint>
#include <fstream>
#include <limits>
#include <set>
#include <sstream>

#include "platform/core/engine.h"
#include "platform/core/fields.h"
#include "platform/core/log.h"
#include "platform/store/preference_store.h"

namespace sl {

using json = nlohmann::json;

namespace {

// Strings appear without JSON quotes in messages; other values appear as JSON text.
std::string Str(const json& j) {
    return j.is_string() ? j.get<std::string>() : j.dump();
}

// The tolerance is absolute and inclusive, and NaN is close to nothing, itself included.
bool NumbersClose(double a, double b, double tol) {
    return std::fabs(a - b) <= tol;
}

// Which of "int", "float", "string" a pref line uses.
const char* PrefKindOf(const json& line) {
    if (line.contains("int")) return "int";
    if (line.contains("float")) return "float";
    if (line.contains("string")) return "string";
    return nullptr;
}

// The exception carries only the complaint. LoadText catches it and puts the file name and line
// number in front. The key is tested with contains first because indexing a const JSON object by a
// missing key is not allowed.
std::string RequireString(const json& line, const char* key) {
    if (!line.contains(key) || !line[key].is_string())
        throw std::invalid_argument(std::string("needs a string \"") + key + "\"");
    return line[key].get<std::string>();
}

double RequireNumber(const json& line, const char* key) {
    if (!line.contains(key) || !line[key].is_number())
        throw std::invalid_argument(std::string("needs a number \"") + key + "\"");
    return line[key].get<double>();
}

// Keeps the later narrowing to float in range: 1e39 is a fine double but lies above the largest
// float, about 3.4e38.
bool FitsFloat(double v) {
    return std::isfinite(v) && std::fabs(v) <= double(std::numeric_limits<float>::max());
}

// Checks the fields an op needs, so a malformed script fails before it runs.
void Validate(const json& line) {
    if (!line.is_object()) throw std::invalid_argument("is not a JSON object");
    if (!line.contains("op") || !line["op"].is_string())
        throw std::invalid_argument("has no string \"op\"");
    std::string op = line["op"];
    if (op == "args") {
        if (line.contains("argv") && !line["argv"].is_array())
            throw std::invalid_argument("argv must be a list of strings");
    } else if (op == "frames") {
        // A number written as 3.0 is a float to the JSON parser and is refused here; it has to be
        // written as 3.
        if (!line.contains("n") || !line["n"].is_number_integer() || line["n"].get<int64_t>() < 0)
            throw std::invalid_argument("frames needs a whole number \"n\" >= 0");
    } else if (op == "wait") {
        if (RequireNumber(line, "seconds") < 0)
            throw std::invalid_argument("wait needs seconds >= 0");
    } else if (op == "wait_scene" || op == "expect_scene") {
        RequireString(line, "name");
        if (line.contains("timeout") && !line["timeout"].is_number())
            throw std::invalid_argument("timeout must be a number");
    } else if (op == "call") {
        RequireString(line, "target");
        RequireString(line, "method");
        if (line.contains("args") && !line["args"].is_array())
            throw std::invalid_argument("args must be an array");
    } else if (op == "set_pref" || op == "expect_pref") {
        RequireString(line, "key");
        // When a line holds several kinds, int goes before float and float before string. Run
        // tests them in the same order, so the value checked here is the value used there; keep
        // the two in step.
        const char* kind = PrefKindOf(line);
        if (!kind) throw std::invalid_argument(op + " needs one of \"int\", \"float\", \"string\"");
        const json& v = line[kind];
        // A float may be written as a whole number, but an int may not be written with a fraction.
        bool ok = std::string(kind) == "string" ? v.is_string()
                  : std::string(kind) == "int"  ? v.is_number_integer()
                                                : v.is_number();
        if (!ok) throw std::invalid_argument(std::string("\"") + kind + "\" has the wrong type");
        // The store holds 32-bit ints and single floats: a value beyond them would not be the
        // value the line asks for.
        if (std::string(kind) == "int" &&
            (v.get<double>() < INT32_MIN || v.get<double>() > INT32_MAX))
            throw std::invalid_argument("\"int\" must fit 32 bits");
        if (std::string(kind) == "float" && !FitsFloat(v.get<double>()))
            throw std::invalid_argument("\"float\" is beyond a single float");
    } else if (op == "expect_missing") {
        RequireString(line, "key");
    } else if (op == "control") {
        RequireString(line, "name");
        if (!FitsFloat(RequireNumber(line, "value")))
            throw std::invalid_argument("\"value\" is beyond a single float");
    } else if (op == "expect_field" || op == "wait_field") {
        RequireString(line, "name");
        if (!line.contains("equals") && !line.contains("min") && !line.contains("max"))
            throw std::invalid_argument(op + " needs \"equals\", \"min\" or \"max\"");
        // Checked here because json::value throws when the key exists with another type, which
        // would otherwise surface only in the middle of a run.
        for (const char* k : {"min", "max", "tol", "timeout"})
            if (line.contains(k) && !line[k].is_number())
                throw std::invalid_argument(std::string("\"") + k + "\" must be a number");
    } else if (op == "dump") {
        RequireString(line, "file");
    } else if (op == "log") {
        RequireString(line, "text");
    } else if (!Automation::FindOp(op)) {
        // Ops of modules that are not linked in yet (click, press, expect_text) are caught
        // when they run, with a message saying what is missing.
        static const std::set<std::string> kModuleOps = {"click", "press", "expect_text"};
        if (!kModuleOps.count(op)) throw std::invalid_argument("unknown op \"" + op + "\"");
    }
}

// An expect_field or wait_field line held against the field now.
AutomationResult CheckField(const json& j) {
    // Bounds and equality can stand on one line, and then all of them must hold. A field that
    // cannot be read is a failure like any other, so wait_field keeps trying it until its timeout.
    std::string name = j["name"];
    FieldLookup f = ReadField(name);
    if (!f.found) return AutomationResult::Fail("cannot read " + name + ": " + f.error);
    json got = FieldValueToJson(f.value);
    if (j.contains("equals")) {
        const json& want = j["equals"];
        // Two numbers are compared within tol, so 3 matches 3.0000005 at the default. Other pairs
        // must be equal as JSON, and the string "3" does not match the number 3.
        bool same = (want.is_number() && got.is_number())
                        ? NumbersClose(want.get<double>(), got.get<double>(), j.value("tol", 1e-6))
                        : want == got;
        if (!same)
            return AutomationResult::Fail("expected " + name + " = " + Str(want) + ", got " +
                                          Str(got));
    }
    for (const char* bound : {"min", "max"}) {
        if (!j.contains(bound)) continue;
        if (!got.is_number())
            return AutomationResult::Fail("expected " + name + " to be a number, got " + Str(got));
        double b = j[bound].get<double>(), v = got.get<double>();
        bool ok = std::string(bound) == "min" ? v >= b : v <= b;
        // The second letter tells "min" from "max".
        if (!ok)
            return AutomationResult::Fail("expected " + name + (bound[1] == 'i' ? " >= " : " <= ") +
                                          Str(j[bound]) + ", got " + Str(got));
    }
    return AutomationResult::Pass();
}

}  // namespace

bool ScenarioRunner::Load(const std::filesystem::path& file) {
    file_ = file;
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        Finish(Status::Malformed, nullptr, "cannot read scenario " + file.string());
        return false;
    }
    std::ostringstream all;
    all << in.rdbuf();
    return LoadText(all.str(), file);
}

// Lines are appended to lines_ up to the first bad one. Those before it stay in the list, but the
// Malformed status keeps Step from running them.
bool ScenarioRunner::LoadText(std::string_view script, const std::filesystem::path& file) {
    file_ = file;
    std::istringstream in{std::string(script)};
    std::string text;
    int number = 0;
    while (std::getline(in, text)) {
        // Blank and comment lines are counted too, so that messages give the line number an editor
        // shows.
        ++number;
        // A carriage return counts as white space, so an empty line with a Windows ending is
        // skipped as well.
        size_t first = text.find_first_not_of(" \t\r");
        if (first == std::string::npos || text[first] == '#' || text.compare(first, 2, "//") == 0)
            continue;
        json j = json::parse(text, nullptr, false);
        // Built before the parse result is tested, since Finish needs the number even for a line
        // that is not JSON.
        Line line{number, j};
        if (j.is_discarded()) {
            Finish(Status::Malformed, &line, "is not valid JSON");
            return false;
        }
        try {
            Validate(j);
        } catch (const std::exception& e) {
            Finish(Status::Malformed, &line, e.what());
            return false;
        }
        lines_.push_back(std::move(line));
    }
    return true;
}

void ScenarioRunner::Finish(Status s, const Line* line, const std::string& msg) {
    status_ = s;
    std::ostringstream out;
    out << file_.filename().string();
    if (line) out << " line " << line->number;
    out << ": " << msg;
    message_ = out.str();
}

// A script still running counts as 0, so GameEnded has to be called first to turn one with lines
// left into a failure.
int ScenarioRunner::ExitCode() const {
    switch (status_) {
        case Status::Passed:
        case Status::Running:
            return 0;
        case Status::Failed:
            return 1;
        case Status::Malformed:
            return 2;
    }
    return 2;
}

// Does nothing once the status is settled, so an earlier failure keeps its own message.
void ScenarioRunner::GameEnded(const std::string& how) {
    if (status_ != Status::Running) return;
    // Having no lines left is not enough: the last line may still be waiting, and then the script
    // fails.
    if (next_ >= lines_.size() && !waiting_) {
        status_ = Status::Passed;
        message_ = file_.filename().string() + ": every expectation held";
        return;
    }
    // next_ already points past a waiting line. If the third line waits, next_ is 3 and the line
    // to name is lines_[2]. Without a wait, the test above has made sure that next_ is within the
    // list.
    const Line* at = waiting_ ? &lines_[next_ - 1] : &lines_[next_];
    Finish(Status::Failed, at, how + " before the scenario ended");
}

// Each pass first settles a pending wait and then runs the next line. Lines that need no time
// therefore all run within one call, between the same two frames.
ScenarioRunner::Status ScenarioRunner::Step(Engine& engine) {
    while (status_ == Status::Running) {
        if (waiting_) {
            const Line& line = lines_[next_ - 1];
            const std::string op = line.op["op"];
            double now = engine.time().unscaledTime;
            if (op == "frames") {
                // For n = 2 the first call lowers the count to 1 and returns, the second lowers it
                // to 0 and returns, and the third goes on, so exactly two frames pass. With n = 0
                // the script goes on at once.
                if (framesLeft_ > 0) {
                    --framesLeft_;
                    return status_;
                }
            } else if (op == "wait") {
                // The small allowance accepts a clock whose added frame times end a hair below the
                // target, which would otherwise cost one more frame.
                if (now + 1e-9 < waitUntil_) return status_;
            } else if (op == "wait_field") {
                // The field is read before the clock is looked at, so a value that arrives late
                // but is there on this check still passes. On a timeout the message repeats the
                // latest mismatch.
                const AutomationResult r = CheckField(line.op);
                if (r.kind != AutomationResult::Ok) {
                    const double timeout = line.op.value("timeout", 60.0);
                    if (now - waitStart_ > timeout)
                        Finish(Status::Failed, &line,
                               "not within " + Str(json(timeout)) + " s: " + r.message);
                    return status_;
                }
            } else if (op == "wait_scene") {
                std::string want = line.op["name"];
                if (engine.scenes().ActiveSceneName() != want) {
                    double timeout = line.op.value("timeout", 60.0);
                    if (now - waitStart_ > timeout) {
                        Finish(Status::Failed, &line,
                               "expected scene \"" + want + "\" within " + std::to_string(timeout) +
                                   " s, active scene is \"" + engine.scenes().ActiveSceneName() +
                                   "\"");
                        return status_;
                    }
                    return status_;
                }
            }
            // The wait is over, and the next line runs in this same call without another frame.
            waiting_ = false;
        }
        if (next_ >= lines_.size()) {
            status_ = Status::Passed;
            message_ = file_.filename().string() + ": every expectation held";
            return status_;
        }
        // Advanced before the line runs, which is why the waiting branch above looks at next_ - 1.
        const Line& line = lines_[next_++];
        bool needsTime = false;
        AutomationResult r;
        // An exception from an operation, such as a JSON type error, becomes a failure of this
        // line instead of ending the program.
        try {
            r = Run(engine, line, needsTime);
        } catch (const std::exception& e) {
            r = AutomationResult::Fail(e.what());
        }
        if (r.kind == AutomationResult::Failed) {
            Finish(Status::Failed, &line, r.message);
        } else if (r.kind == AutomationResult::Malformed) {
            Finish(Status::Malformed, &line, r.message);
        } else if (needsTime) {
            waiting_ = true;
        }
    }
    return status_;
}

// Executes one line. The waiting operations only note their start or target and set needsTime;
// Step tests the condition itself. As it does so right away, a wait_scene for the scene already
// active costs no frame.
AutomationResult ScenarioRunner::Run(Engine& engine, const Line& line, bool& needsTime) {
    const json& j = line.op;
    const std::string op = j["op"];
    double now = engine.time().unscaledTime;

    if (op == "args") return AutomationResult::Pass();
    if (op == "log") {
        Log::Info("scenario: " + j["text"].get<std::string>());
        return AutomationResult::Pass();
    }
    if (op == "frames") {
        framesLeft_ = j["n"].get<int64_t>();
        needsTime = true;
        return AutomationResult::Pass();
    }
    if (op == "wait") {
        waitUntil_ = now + j["seconds"].get<double>();
        needsTime = true;
        return AutomationResult::Pass();
    }
    if (op == "wait_scene" || op == "wait_field") {
        waitStart_ = now;
        needsTime = true;
        return AutomationResult::Pass();
    }
    if (op == "expect_scene") {
        std::string want = j["name"], got = engine.scenes().ActiveSceneName();
        if (want != got)
            return AutomationResult::Fail("expected scene \"" + want + "\", active scene is \"" +
                                          got + "\"");
        return AutomationResult::Pass();
    }
    if (op == "call") {
        std::string target = j["target"], method = j["method"];
        ActionArgs args;
        if (j.contains("args"))
            for (auto& a : j["args"]) args.push_back(a);
        // The component of that type, else a component of the object of that name.
        std::vector<Component*> candidates;
        // Gathers at most one component from each object that is not marked destroyed.
        for (GameObject* o : engine.AllObjects()) {
            if (o->IsDestroyed()) continue;
            if (Component* c = o->FindComponentByTypeName(target)) candidates.push_back(c);
        }
        // Object names are tried only if no component type matched. A matching type that lacks the
        // method does not fall back to them.
        if (candidates.empty())
            for (GameObject* o : engine.AllObjects())
                if (!o->IsDestroyed() && o->name() == target)
                    for (auto& c : o->Components()) candidates.push_back(c.get());
        if (candidates.empty())
            return AutomationResult::Fail("no component or object named \"" + target + "\"");
        // The first candidate that accepts the method ends the search, so the call takes effect on
        // one component even when several match.
        for (Component* c : candidates)
            if (c->CallAction(method, args)) return AutomationResult::Pass();
        return AutomationResult::Fail("\"" + target + "\" has no operation \"" + method + "\"");
    }
    if (op == "set_pref") {
        PreferenceStore& p = engine.prefs();
        std::string key = j["key"];
        // Validate has already held the number to the range of the type it is read as here.
        if (j.contains("int"))
            p.setInt(key, j["int"].get<int32_t>());
        else if (j.contains("float"))
            p.setFloat(key, j["float"].get<float>());
        else
            p.setString(key, j["string"].get<std::string>());
        return AutomationResult::Pass();
    }
    if (op == "expect_pref") {
        PreferenceStore& p = engine.prefs();
        std::string key = j["key"];
        std::string shown = "pref \"" + key + "\"";
        // Asked first so that a missing key fails by itself, even when the wanted value is 0 or an
        // empty text.
        if (!p.hasKey(key))
            return AutomationResult::Fail("expected " + shown + " to exist, it is missing");
        if (j.contains("int")) {
            int32_t want = j["int"].get<int32_t>(), got = p.getInt(key);
            if (want != got)
                return AutomationResult::Fail("expected " + shown + " = " + std::to_string(want) +
                                              ", got " + std::to_string(got));
        } else if (j.contains("float")) {
            double want = j["float"].get<double>(), got = p.getFloat(key);
            // A stored float rarely equals its decimal text: 0.1 reads back as about 0.1000000015,
            // so an exact comparison would fail.
            double tol = j.value("tol", 1e-4);
            if (!NumbersClose(want, got, tol))
                return AutomationResult::Fail("expected " + shown + " = " + std::to_string(want) +
                                              " (tol " + std::to_string(tol) + "), got " +
                                              std::to_string(got));
        } else {
            std::string want = j["string"], got = p.getString(key);
            if (want != got)
                return AutomationResult::Fail("expected " + shown + " = \"" + want + "\", got \"" +
                                              got + "\"");
        }
        return AutomationResult::Pass();
    }
    if (op == "expect_missing") {
        std::string key = j["key"];
        if (engine.prefs().hasKey(key))
            return AutomationResult::Fail("expected pref \"" + key + "\" to be missing, it exists");
        return AutomationResult::Pass();
    }
    if (op == "control") {
        engine.controls().Set(j["name"].get<std::string>(), j["value"].get<float>());
        return AutomationResult::Pass();
    }
    if (op == "expect_field") return CheckField(j);
    if (op == "dump") {
        std::filesystem::path file = j["file"].get<std::string>();
        // Opening the file this way replaces earlier contents, so two dumps to one name leave the
        // later one.
        std::ofstream out(file);
        if (!out) return AutomationResult::Fail("cannot write dump to " + file.string());
        out << DumpState(engine).dump(2) << "\n";
        return AutomationResult::Pass();
    }
    // Looked up last, so a built-in operation wins over a registered one of the same name. The
    // names Validate lets through without a registration end in the failure below.
    if (const Automation::OpFn* fn = Automation::FindOp(op)) return (*fn)(engine, j);
    return AutomationResult::Fail("op \"" + op +
                                  "\" needs the UI model, which this build does not have");
}

// The JSON object keeps its keys sorted, so the order in which preferences and fields are visited
// does not affect the output.
json DumpState(Engine& engine) {
    json out;
    out["scene"] = engine.scenes().ActiveSceneName();
    out["frame"] = engine.time().frameCount;
    out["time"] = engine.time().time;
    json prefs = json::object();
    for (const auto& e : engine.prefs().Entries()) {
        switch (e.kind) {
            case PrefKind::Int:
                prefs[e.key] = e.intValue;
                break;
            case PrefKind::Float:
                prefs[e.key] = e.floatValue;
                break;
            case PrefKind::String:
                prefs[e.key] = e.stringValue;
                break;
        }
    }
    out["prefs"] = prefs;
    json fields = json::object();
    for (const auto& root : FieldRoots::Names())
        fields[root] = DumpFields([&root](FieldVisitor& v) { FieldRoots::Visit(root, v); });
    out["fields"] = fields;
    json sections = Automation::DumpSections(engine);  // items() must not outlive its object
    // Sections go in at the top level after the built-in keys, so a section called "prefs" or
    // "fields" would replace the one set above.
    for (auto& [k, v] : sections.items()) out[k] = v;
    return out;
}

}  // namespace sl
