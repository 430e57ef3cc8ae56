#pragma once
// Each rewarded show of the primary network is labelled with its request through the show's
// placement; the network hands the label back with the reward, so a reward reported after its
// video closed (and after the player asked for the next one) still pays the request it was
// earned for.
#include <cstdint>
#include <optional>
#include <string>

namespace sl {

inline const std::string kRewardShowPrefix = "rewarded_request_";

inline std::string RewardShowPlacement(uint64_t request) {
    return kRewardShowPrefix + std::to_string(request);
}

inline std::optional<uint64_t> RewardShowOf(const std::string& placement) {
    if (placement.rfind(kRewardShowPrefix, 0) != 0) return std::nullopt;
    const std::string digits = placement.substr(kRewardShowPrefix.size());
    if (digits.empty() || digits.size() > 18 ||
        digits.find_first_not_of("0123456789") != std::string::npos)
        return std::nullopt;
    return std::stoull(digits);
}

}  // namespace sl
