/*
 * Translates drive modes and currencies to the fixed names used in store keys and content, and
 * currency names back.
 */
#include "state/drive_mode.h"

namespace sl {

std::string_view DriveModeName(DriveMode mode) {
    switch (mode) {
        case DriveMode::free:
            return "free";
        case DriveMode::timer:
            return "timer";
        case DriveMode::drift:
            return "drift";
        case DriveMode::parkour:
            return "parkour";
    }
    // Reached by a number outside the enumeration, such as a cast 7.
    return "free";
}

std::string_view MoneyName(Money money) {
    switch (money) {
        case Money::cash:
            return "cash";
        case Money::diamond:
            return "diamond";
        case Money::ads:
            return "ads";
    }
    return "cash";
}

// The match is exact and case-sensitive: "Cash" gives nothing.
std::optional<Money> MoneyFromName(std::string_view name) {
    if (name == "cash") return Money::cash;
    if (name == "diamond") return Money::diamond;
    if (name == "ads") return Money::ads;
    return std::nullopt;
}

}  // namespace sl
