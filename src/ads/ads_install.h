#pragma once
// Puts advertising into an engine: the stand-in ad networks with their behaviour profile, the
// scenario checks on what they were asked, and a small scene for ad tests.
#include <filesystem>

#include "services/services_install.h"

namespace sl {

class Engine;

// `sandbox` is a profile path or a bare profile name under <data>/sandbox/ (empty: "default").
// A profile that cannot be read throws std::runtime_error naming the file and the field. The
// remote services (configuration, analytics, notifications, permission) come with it, from the
// same profile.
void InstallAds(Engine& engine, const std::filesystem::path& sandbox,
                const ServicesInstallOptions& services = {});

// Build index of the ad test scene ("AdsTest"): the boot object without the boot wait.
inline constexpr int kAdsTestSceneIndex = 95;
// "AdsShowcase": the boot object with the banner and the native view on screen, and an
// app-open ad after a few seconds; for looking at them on the desktop.
inline constexpr int kAdsShowcaseSceneIndex = 96;

}  // namespace sl
