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

}  // namespace sl::Automation
