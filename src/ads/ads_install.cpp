/*
 * Puts the ad sandbox into an engine and makes it visible to scenarios. InstallAds reads a
 * behaviour profile, builds the AdSandbox system from it and passes that system's profile on to
 * the remote services, so both sides act on the same settings. The scenario check and the dump
 * look the sandbox up again through the engine and read its recorder, so they also cope with an
 * engine that has none. Two small scenes build the boot object with its boot wait switched off.
 */
#include "ads/ads_install.h"

#include <nlohmann/json.hpp>
#include <stdexcept>

#include "ads/ads_boot.h"
#include "ads/ads_control.h"
#include "ads/ads_manager.h"
#include "platform/core/automation.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/json/json.h"
#include "platform/sdk/ad_sandbox.h"
#include "platform/sdk/mask_id.h"

namespace sl {
namespace {

// Only the unnamed default may be missing: it then yields a default-constructed profile. A profile
// asked for by name goes on to the loader even when its file does not exist, so a mistyped name is
// not taken for the default.
SandboxProfile ReadProfile(Engine& engine, const std::filesystem::path& sandbox) {
    const std::filesystem::path& dataDir = engine.resources().dataDir();
    std::filesystem::path file =
        ResolveSandboxProfile(sandbox.empty() ? "default" : sandbox, dataDir);
    if (sandbox.empty() && !std::filesystem::exists(file)) {
        Log::Info("ads: no default sandbox profile at " + file.string() + ", every ad fills");
        return SandboxProfile{};
    }
    try {
        SandboxProfile p = LoadSandboxProfile(file);
        Log::Info("ads: sandbox profile \"" + p.name + "\"");
        return p;
    } catch (const JsonError& e) {
        // Rewrapped so that callers of InstallAds need not know the JSON error type; other
        // exceptions pass through unchanged.
        throw std::runtime_error(std::string("sandbox profile: ") + e.what());
    }
}

// {"op":"expect_ad_calls","network":"max","type":"call","name":"ShowRewardedAd","count":1}
// Filters that are left out match anything; "count", "min" and "max" bound the matches.
AutomationResult ExpectAdCalls(Engine& engine, const Json& j) {
    AdSandbox* sb = engine.GetSystem<AdSandbox>();
    if (!sb) return AutomationResult::Fail("no ad networks are installed");
    // A key that is absent or holds something other than a string reads as empty, the same as a
    // filter left out.
    auto str = [&](const char* k) {
        return j.contains(k) && j[k].is_string() ? j[k].get<std::string>() : "";
    };
    if (AutomationResult r = Automation::CheckCountFields(j, "expect_ad_calls");
        r.kind != AutomationResult::Ok)
        return r;
    // Without a bound the step would accept whatever number of calls was recorded and so check
    // nothing.
    if (!j.contains("count") && !j.contains("min") && !j.contains("max"))
        return AutomationResult::Bad("expect_ad_calls needs \"count\", \"min\" or \"max\"");
    std::string network = str("network"), type = str("type"), name = str("name"),
                unit = str("unit");
    int64_t n = int64_t(sb->recorder().Count(network, type, name, unit));
    // The unit id is masked here and in the dump, so neither output carries the full id.
    std::string what = "ad records (network \"" + network + "\", type \"" + type + "\", name \"" +
                       name + "\"" + (unit.empty() ? "" : ", unit " + MaskId(unit)) + ")";
    return Automation::ExpectCount(j, n, what, 0);
}

// Without a sandbox the result is an empty array rather than an error, the same as when nothing
// was recorded.
Json DumpAds(Engine& engine) {
    Json out = Json::array();
    AdSandbox* sb = engine.GetSystem<AdSandbox>();
    if (!sb) return out;
    for (const SdkRecord& r : sb->recorder().Records())
        out.push_back({{"time", r.time},
                       {"network", r.network},
                       {"type", r.type},
                       {"name", r.name},
                       {"unit", MaskId(r.unit)},
                       {"detail", r.detail}});
    return out;
}

// Scenario files are checked for known ops before the game is installed, so the op is known
// from the start of the program.
const bool kOpsRegistered = [] {
    Automation::RegisterOp("expect_ad_calls", ExpectAdCalls);
    Automation::RegisterDump("ads", DumpAds);
    return true;
}();

// Shows what the ads put on screen, for a look on the desktop: the banner and the native view
// at once, then an app-open ad (which no game screen asks for) after a few seconds.
class AdsShowcase : public Component {
  public:
    float appOpenAt = 2.5f;  // real seconds after the scene starts
    void Start() override { startedAt_ = engine().time().unscaledTime; }
    // Asks again on each frame until isShowingAds is set, because the ad may not be ready at the
    // first try. With the scene started at 10.0 s, the first request goes out at 12.5 s.
    void Update() override {
        if (done_ || engine().time().unscaledTime - startedAt_ < appOpenAt) return;
        AdsControl* c = AdsControl::Instance.get();
        if (!c) return;
        c->ShowOpenAds();
        done_ = c->isShowingAds;
    }

  private:
    double startedAt_ = 0;
    bool done_ = false;
};

void BuildAdsShowcaseScene(Engine& engine) {
    Engine::BuildScope scope(engine);
    GameObject& boot = CreateAdsBootObject(engine);
    // Must be set before the manager's Start runs, which reads it once; otherwise the boot wait
    // would load another scene and leave this one.
    if (AdsManager* m = boot.GetComponent<AdsManager>()) m->runBootWait = false;
    engine.CreateObject("AdsShowcase").AddComponent<AdsShowcase>();
}

void BuildAdsTestScene(Engine& engine) {
    Engine::BuildScope scope(engine);
    GameObject& boot = CreateAdsBootObject(engine);
    if (AdsManager* m = boot.GetComponent<AdsManager>()) m->runBootWait = false;
}

}  // namespace

void InstallAds(Engine& engine, const std::filesystem::path& sandbox,
                const ServicesInstallOptions& services) {
    (void)kOpsRegistered;
    // The sandbox comes first because the services are installed from the profile it holds.
    AdSandbox& sb = engine.AddSystem<AdSandbox>(engine, ReadProfile(engine, sandbox));
    InstallServices(engine, sb.profile(), services);
    engine.scenes().Register("AdsTest", kAdsTestSceneIndex, BuildAdsTestScene);
    engine.scenes().Register("AdsShowcase", kAdsShowcaseSceneIndex, BuildAdsShowcaseScene);
}

}  // namespace sl
