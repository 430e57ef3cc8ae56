#pragma once
// Puts advertising into an engine: the stand-in ad networks with their behaviour profile, the
// scenario checks on what they were asked, and a small scene for ad tests.
#include <filesystem>

namespace sl {

class Engine;

// `sandbox` is a profile path or a bare profile name under <data>/sandbox/ (empty: "default").
// A profile that cannot be read throws std::runtime_error naming the file and the field.
void InstallAds(Engine& engine, const std::filesystem::path& sandbox);

// Build index of the ad test scene ("AdsTest"): the boot object without the boot wait.
inline constexpr int kAdsTestSceneIndex = 95;

}  // namespace sl
