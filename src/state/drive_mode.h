#pragma once
// The game's two small enumerations. Their numbers are stored (drive mode in counters, the price
// currency in car content), so they never change.
#include <optional>
#include <string_view>

namespace sl {

// Mode of the current or next free-roam drive. The value names appear in store keys
// ("NumOfDriveMode" + name).
enum class DriveMode : int { free = 0, timer = 1, drift = 2, parkour = 3 };

// Currency of a car's price.
enum class Money : int { cash = 0, diamond = 1, ads = 2 };

std::string_view DriveModeName(DriveMode mode);
std::string_view MoneyName(Money money);
// The currency named `name` ("cash", "diamond", "ads"), nothing for anything else.
std::optional<Money> MoneyFromName(std::string_view name);

}  // namespace sl
