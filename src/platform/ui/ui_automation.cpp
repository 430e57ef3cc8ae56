// Scenario ops and the state dump for the UI: a scenario clicks and holds widgets by path and
// checks label texts, the way a tester would at the screen.
#include <nlohmann/json.hpp>
#include <string>

#include "platform/core/automation.h"
#include "platform/ui/canvas.h"
#include "platform/ui/graphic.h"
#include "platform/ui/named_action.h"
#include "platform/ui/ui_system.h"

namespace sl {
namespace {

// An empty `rest` means the path named the root alone, so the root itself is the result; otherwise
// the lookup goes on from `from` and gives null when nothing is there.
GameObject* FindPath(Transform& from, std::string_view rest) {
    if (rest.empty()) return &from.gameObject();
    Transform* t = from.Find(rest);
    return t ? &t->gameObject() : nullptr;
}

// Objects by path from a root, inactive ones included (a click on a hidden button must say that
// it is hidden, not that it does not exist).
GameObject* ResolvePath(Engine& engine, std::string_view path) {
    // One leading slash is optional: "/Menu/Play" and "Menu/Play" both give the head "Menu" and
    // the rest "Play". Without a further slash, `find` returns npos, so the head is the whole path
    // and the rest stays empty.
    if (!path.empty() && path.front() == '/') path.remove_prefix(1);
    size_t slash = path.find('/');
    std::string_view head = path.substr(0, slash);
    std::string_view rest =
        slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    // Several roots may share a name. One that lacks the rest of the path does not end the search,
    // so the first root under which the full path exists wins.
    for (GameObject* root : engine.RootObjects()) {
        if (root->name() != head) continue;
        if (GameObject* found = FindPath(root->transform(), rest)) return found;
    }
    return nullptr;
}

// A missing, non-string or empty path gets the same message, and `path` is written only on
// success. The message has no subject because the caller puts the op's name in front.
bool ReadPath(const nlohmann::json& line, std::string& path, std::string& error) {
    auto it = line.find("path");
    if (it == line.end() || !it->is_string() || it->get<std::string>().empty()) {
        error = "needs a \"path\" string naming the widget";
        return false;
    }
    path = it->get<std::string>();
    return true;
}

// Shared front part of the widget ops. A malformed line gives Bad, while a well-formed line whose
// object is not found gives Fail, so the two can be told apart. `fn` is called before this
// returns, which is why the ops can pass lambdas that capture their locals by reference.
AutomationResult WithWidget(
    Engine& engine, const nlohmann::json& line, const char* op,
    const std::function<AutomationResult(GameObject&, const std::string&)>& fn) {
    std::string path, error;
    if (!ReadPath(line, path, error)) return AutomationResult::Bad(std::string(op) + " " + error);
    GameObject* obj = ResolvePath(engine, path);
    if (!obj) return AutomationResult::Fail(std::string(op) + ": no object at \"" + path + "\"");
    return fn(*obj, path);
}

// Null when the engine has no UI system; each op that routes input checks for that before using
// it.
UiSystem* System(Engine& engine) {
    return engine.GetSystem<UiSystem>();
}

// Looks at the graphic's own state only: a text that is masked, covered or off screen still counts
// as visible.
bool Visible(const Graphic& g) {
    return g.gameObject().activeInHierarchy() && g.enabled() && g.DrawColor().a > 0;
}

}  // namespace

// An op with an argument besides the path checks it before looking up the widget, so a malformed
// line is reported as Bad even if its object does not exist either.
void RegisterUiAutomation() {
    Automation::RegisterOp("click", [](Engine& engine, const nlohmann::json& line) {
        return WithWidget(engine, line, "click", [&](GameObject& obj, const std::string&) {
            UiSystem* ui = System(engine);
            if (!ui) return AutomationResult::Fail("click: the UI system is not installed");
            std::string err = ui->Click(engine, obj);
            return err.empty() ? AutomationResult::Pass() : AutomationResult::Fail("click: " + err);
        });
    });
    Automation::RegisterOp("press", [](Engine& engine, const nlohmann::json& line) {
        auto down = line.find("down");
        if (down == line.end() || !down->is_boolean())
            return AutomationResult::Bad("press needs \"down\": true or false");
        return WithWidget(engine, line, "press", [&](GameObject& obj, const std::string&) {
            UiSystem* ui = System(engine);
            if (!ui) return AutomationResult::Fail("press: the UI system is not installed");
            // The hold outlives this op: the UI system remembers it by the widget's path until a
            // later line for the same widget has `down` false.
            std::string err = ui->Press(engine, obj, down->get<bool>());
            return err.empty() ? AutomationResult::Pass() : AutomationResult::Fail("press: " + err);
        });
    });
    Automation::RegisterOp("scroll", [](Engine& engine, const nlohmann::json& line) {
        auto notches = line.find("notches");
        if (notches == line.end() || !notches->is_number())
            return AutomationResult::Bad("scroll needs \"notches\": a number (positive is up)");
        return WithWidget(engine, line, "scroll", [&](GameObject& obj, const std::string&) {
            UiSystem* ui = System(engine);
            if (!ui) return AutomationResult::Fail("scroll: the UI system is not installed");
            std::string err = ui->Scroll(engine, obj, notches->get<float>());
            return err.empty() ? AutomationResult::Pass()
                               : AutomationResult::Fail("scroll: " + err);
        });
    });
    Automation::RegisterOp("expect_text", [](Engine& engine, const nlohmann::json& line) {
        auto equals = line.find("equals");
        if (equals == line.end() || !equals->is_string())
            return AutomationResult::Bad("expect_text needs an \"equals\" string");
        return WithWidget(
            engine, line, "expect_text", [&](GameObject& obj, const std::string& path) {
                auto* text = obj.GetComponent<Text>();
                if (!text) return AutomationResult::Fail("expect_text: " + path + " has no text");
                std::string want = equals->get<std::string>();
                // The comparison is exact, including case and spaces, and does not ask whether the
                // text is visible, so a hidden label can pass.
                if (text->text != want)
                    return AutomationResult::Fail("expect_text: " + path + ": expected \"" + want +
                                                  "\", found \"" + text->text + "\"");
                return AutomationResult::Pass();
            });
    });
    // Hidden texts are not filtered out here; each entry carries a `visible` flag for the reader
    // to judge by.
    Automation::RegisterDump("ui", [](Engine& engine) {
        nlohmann::json texts = nlohmann::json::array();
        for (Text* t : engine.FindObjectsOfType<Text>(true)) {
            texts.push_back({{"path", ObjectPath(t->gameObject())},
                             {"text", t->text},
                             {"visible", Visible(*t)}});
        }
        return nlohmann::json{{"texts", texts}};
    });
}

}  // namespace sl
