#pragma once
// Hooks through which modules extend the scenario runner and the state dump without the app
// knowing them: the UI model adds widget clicks and text reads, for example.
#include <cstdint>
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

// For ops that count what they find: malformed unless each of "count", "min" and "max" the
// line gives is an integer (`op` names the op in the message).
AutomationResult CheckCountFields(const nlohmann::json& line, const std::string& op);
// Holds `found` matches of `what` ("events \"x\"") against the line's "count", "min" and "max";
// without "count" or "min" at least `atLeast` must be found.
AutomationResult ExpectCount(const nlohmann::json& line, int64_t found, const std::string& what,
                             int64_t atLeast);
}  // namespace Automation

}  // namespace sl
