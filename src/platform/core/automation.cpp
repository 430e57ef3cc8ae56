/*
 * Keeps two name-to-function tables, one for scenario ops and one for dump sections, which are
 * filled by registration and read by lookup or by a full walk. Each table is a static inside a
 * function, so it exists by the time of the first registration, even one made from another file's
 * static initialiser. The count helpers work as a pair: CheckCountFields has to pass before
 * ExpectCount, which reads the fields as integers without testing their type.
 */
#include "platform/core/automation.h"

#include <map>
#include <nlohmann/json.hpp>

namespace sl::Automation {
namespace {
std::map<std::string, OpFn, std::less<>>& Ops() {
    static std::map<std::string, OpFn, std::less<>> ops;
    return ops;
}
std::map<std::string, DumpFn>& Dumps() {
    static std::map<std::string, DumpFn> dumps;
    return dumps;
}
}  // namespace

void RegisterOp(const std::string& op, OpFn fn) {
    // Registering a name again replaces its function in place, so a pointer from FindOp then leads
    // to the new one.
    Ops()[op] = std::move(fn);
}

const OpFn* FindOp(std::string_view op) {
    auto it = Ops().find(op);
    return it == Ops().end() ? nullptr : &it->second;
}

void RegisterDump(const std::string& section, DumpFn fn) {
    Dumps()[section] = std::move(fn);
}

nlohmann::json DumpSections(Engine& engine) {
    nlohmann::json out = nlohmann::json::object();
    for (auto& [name, fn] : Dumps()) out[name] = fn(engine);
    return out;
}

AutomationResult CheckCountFields(const nlohmann::json& j, const std::string& op) {
    for (const char* k : {"count", "min", "max"})
        if (j.contains(k) && !j[k].is_number_integer())
            return AutomationResult::Bad(op + ": \"" + k + "\" must be an integer");
    return AutomationResult::Pass();
}

AutomationResult ExpectCount(const nlohmann::json& j, int64_t n, const std::string& what,
                             int64_t atLeast) {
    const auto found = ", found " + std::to_string(n);
    if (j.contains("count") && n != j["count"].get<int64_t>())
        return AutomationResult::Fail("expected " + std::to_string(j["count"].get<int64_t>()) +
                                      " " + what + found);
    // A given "count" has already matched exactly, so the lower bound falls to 0 and `atLeast` no
    // longer applies: with "count" 0 and atLeast 1, finding 0 passes.
    const int64_t lo =
        j.contains("min") ? j["min"].get<int64_t>() : (j.contains("count") ? 0 : atLeast);
    if (n < lo)
        return AutomationResult::Fail("expected at least " + std::to_string(lo) + " " + what +
                                      found);
    if (j.contains("max") && n > j["max"].get<int64_t>())
        return AutomationResult::Fail("expected at most " +
                                      std::to_string(j["max"].get<int64_t>()) + " " + what + found);
    return AutomationResult::Pass();
}

}  // namespace sl::Automation
