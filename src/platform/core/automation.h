#pragma once
// Hooks through which modules extend the scenario runner and the state dump without the app
// knowing them: the UI model adds widget clicks and text reads, for example.
#include <functional>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <string_view>

namespace sl {

class Engine;

struct AutomationResult {
    enum Kind { Ok, Failed, Malformed } kind = Ok;
    std::string message;  // what was expected and what was found, or what is malformed
    static AutomationResult Pass() { return {}; }
    static AutomationResult Fail(std::string m) { return {Failed, std::move(m)}; }
    static AutomationResult Bad(std::string m) { return {Malformed, std::move(m)}; }
};

namespace Automation {
using OpFn = std::function<AutomationResult(Engine&, const nlohmann::json& line)>;
using DumpFn = std::function<nlohmann::json(Engine&)>;

void RegisterOp(const std::string& op, OpFn fn);
const OpFn* FindOp(std::string_view op);
// A section of the state dump ("ui": every text and its visibility, for example).
void RegisterDump(const std::string& section, DumpFn fn);
nlohmann::json DumpSections(Engine& engine);
}  // namespace Automation

}  // namespace sl
