#pragma once
// Ad unit ids and keys never appear in full in a log line: "sand...-2 (24)" keeps enough to
// tell units apart while debugging.
#include <string>
#include <string_view>

namespace sl {

inline std::string MaskId(std::string_view id) {
    if (id.empty()) return "(none)";
    if (id.size() <= 8) return "*** (" + std::to_string(id.size()) + ")";
    return std::string(id.substr(0, 4)) + "..." + std::string(id.substr(id.size() - 2)) + " (" +
           std::to_string(id.size()) + ")";
}

}  // namespace sl
