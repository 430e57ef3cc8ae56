// Remote configuration: values at their edges, the document rules, and whole boots against
// the project's config server on a loopback port: a good document reaching the ads, the
// cache rules across runs, and servers that are slow, broken, throttling or gone.
#include <gtest/gtest.h>

#include <climits>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "platform/core/log.h"
#include "platform/json/json.h"
#include "services/services_rig.h"
#include "tools/config_server/config_server.h"

namespace sl {
namespace {

namespace fs = std::filesystem;
using testing::BootRig;
using testing::QuickProfile;

// A served document: type-2 mediation with the AdMob banner, all values as strings.
std::string Document(int typeMediation, int bannerType, bool withNative = true) {
    // dataNetwork is dumped to text first, since the ads expect a string with JSON inside. Banner
    // type 1 is served as "1.9" and has to arrive as 1.
    Json d = {
        {"isShowOpenAds", "1"},
        {"dataNetwork", Json{{"typeMediation", typeMediation},
                             {"maxSDKKey", "test-key-0001"},
                             {"idFA", "max-fa"},
                             {"idRW", "max-rw"},
                             {"idBN", "max-bn"},
                             {"idOpenAds", "max-open"},
                             {"idBNAdmob", "am-bn"}}
                            .dump()},
        {"ads_config",
         R"({"configBanner":{"isShow":true},"structAds":{"menu_settings":{"isShow":true,"timeShow":5}}})"},
        {"Banner_collab", "1"},
        {"Banner_type", std::to_string(bannerType) + ".9"},  // read as the whole number
        {"test_native", "0"},
    };
    if (withNative) d["ads_config_native"] = R"({"isEnable":true,"listId":["am-nat-1"]})";
    return d.dump();
}

// A directory for one test, named by process id and a counter shared by all instances, so several
// in one process do not collide. Tests declare it before the BootRig; objects are destroyed in
// reverse order, so the rig is gone before its files are removed.
struct TempDir {
    TempDir() {
        path = fs::temp_directory_path() /
               ("sl_remote_" + std::to_string(::getpid()) + "_" + std::to_string(++counter));
        fs::remove_all(path);
        fs::create_directories(path);
    }
    ~TempDir() { fs::remove_all(path); }
    fs::path path;
    static inline int counter = 0;
};

// Opens the same file at each call, so a second rig in the same directory reads the preferences
// the first one left.
std::unique_ptr<PreferenceStore> Store(const TempDir& d) {
    return PreferenceStore::OpenFile(d.path / "prefs.sqlite");
}

TEST(RemoteValues, NumbersAreTruncatedAndSaturatedAndNonsenseReadsAsZero) {
    struct Case {
        const char* text;
        int32_t expected;
        // True when the conversion must also report a message; the value alone does not tell "0"
        // from "abc".
        bool problem;
    };
    // Fractions are cut towards zero, so -1.9 gives -1. A number too large even for a double, such
    // as 1e400, still saturates by its sign, while a written "inf" is no number and gives 0. An
    // empty text is a quiet 0, and 1e-400 underflows to 0 but is reported.
    const Case cases[] = {
        {"1.9", 1, false},
        {"-1.9", -1, false},
        {" 2 ", 2, false},
        {"", 0, false},
        {"0", 0, false},
        {"nan", 0, true},
        {"inf", 0, true},
        {"-infinity", 0, true},
        {"1e400", INT32_MAX, true},
        {"-1e400", INT32_MIN, true},
        {"3e9", INT32_MAX, true},
        {"-3e9", INT32_MIN, true},
        {"1e-400", 0, true},
        {"abc", 0, true},
        {"1.5x", 0, true},
        {"0x10", 0, true},
        {"2147483646", 2147483646, false},
    };
    for (const Case& c : cases) {
        std::string problem;
        EXPECT_EQ(RemoteConfig::ToInt32(RemoteValue(c.text, true), &problem), c.expected) << c.text;
        EXPECT_EQ(!problem.empty(), c.problem) << c.text << ": " << problem;
    }
}

TEST(RemoteValues, DocumentRules) {
    std::string error;
    // Each value is kept as text: strings as they are, numbers and booleans as JSON writes them,
    // and a nested object as compact JSON. The 1024 is the largest size accepted.
    auto values = RemoteConfigService::ParseDocument(
        R"({"a":"x","n":5,"f":true,"z":null,"o":{"k":1}})", 1024, error);
    ASSERT_TRUE(values) << error;
    EXPECT_EQ(values->at("a"), "x");
    EXPECT_EQ(values->at("n"), "5");
    EXPECT_EQ(values->at("f"), "true");
    EXPECT_EQ(values->count("z"), 0u);  // null: not defined, the default answers
    EXPECT_EQ(values->at("o"), R"({"k":1})");
    // A blank document is valid and defines nothing, which differs from a refused one.
    EXPECT_TRUE(RemoteConfigService::ParseDocument("  ", 1024, error)->empty());
    // The first two are valid JSON but not objects at the top level; the other three do not parse
    // at all.
    for (const char* bad : {"[1,2]", "\"text\"", "{\"a\":", "<html>", "{\"a\":NaN}"}) {
        // Cleared for each text, so a refusal has to supply its own message and cannot pass on the
        // one before.
        error.clear();
        EXPECT_FALSE(RemoteConfigService::ParseDocument(bad, 1024, error)) << bad;
        EXPECT_FALSE(error.empty()) << bad;
    }
    // 2002 characters that would otherwise be an empty object, so only the size can be the reason
    // for refusal.
    EXPECT_FALSE(RemoteConfigService::ParseDocument(std::string(2000, ' ') + "{}", 1024, error));
    EXPECT_NE(error.find("larger than 1024"), std::string::npos);
}

TEST(RemoteConfigFetch, ServedDocumentReachesStartInitAndSwitchesTheMediationType) {
    for (int type : {0, 2}) {
        ConfigServer server;
        server.SetDocument(Document(type, 1));
        ASSERT_GT(server.Start(), 0);
        TempDir dir;
        BootRig rig(QuickProfile(), server.Url(), dir.path);
        ASSERT_TRUE(rig.Boot());
        RemoteConfig* remote = RemoteConfig::instance.get();
        ASSERT_TRUE(remote);
        // The values go to the ads only once activation has finished.
        bool activeAtStart = false;
        // Wraps the callback after the boot but before the answer is in. It notes whether the
        // service was activated at that moment and then calls the original, so the ads still start
        // and can be checked below.
        auto start = remote->startAds;
        remote->startAds = [&](const std::string& d, const std::string& s) {
            activeAtStart = rig.service->Activated();
            start(d, s);
        };
        ASSERT_TRUE(rig.WaitForFetch()) << "no answer from " << server.Url();
        ASSERT_TRUE(remote->isDataFetched) << remote->lastOutcome;
        EXPECT_TRUE(activeAtStart);
        AdsControl* control = AdsControl::Instance.get();
        ASSERT_TRUE(control && control->Configured());
        // The type has come the whole way: served text, fetch, activation, startAds, and parsing
        // by the ads.
        EXPECT_EQ(control->dataAdsMediationConfig->typeMediation, type);
        EXPECT_EQ(control->banner_type, 1);
        EXPECT_EQ(control->banner_collab, 1);
        EXPECT_EQ(AdsManager::instance->structAds.structAds.count("menu_settings"), 1u);
        PreferenceStore& p = rig.engine.prefs();
        // Served as "1.9" and stored as the whole number.
        EXPECT_EQ(p.getInt("Banner_type"), 1);
        EXPECT_EQ(p.getInt("isShowOpenAds"), 1);
        EXPECT_NE(p.getString("dataNetwork").find("\"typeMediation\":" + std::to_string(type)),
                  std::string::npos);
        // The served key is ads_config_native, while the preference is spelt with a capital A.
        EXPECT_EQ(p.getString("Ads_config_native"), R"({"isEnable":true,"listId":["am-nat-1"]})");
        // One boot costs one request, with no retry or second fetch behind it.
        EXPECT_EQ(server.requests(), 1);
    }
}

TEST(RemoteConfigFetch, SecondRunSendsTheTagAndNoChangeAppliesTheSameValues) {
    ConfigServer server;
    server.SetDocument(Document(2, 0));
    ASSERT_GT(server.Start(), 0);
    TempDir dir;
    {
        // The inner scope ends the first run completely, so its preferences and fetch cache are
        // closed before the second run opens the same files.
        BootRig rig(QuickProfile(), server.Url(), dir.path, Store(dir));
        ASSERT_TRUE(rig.Boot());
        ASSERT_TRUE(rig.WaitForFetch());
        EXPECT_FALSE(rig.service->FetchInfo().noChange);
    }
    BootRig rig(QuickProfile(), server.Url(), dir.path, Store(dir));
    ASSERT_TRUE(rig.Boot());
    ASSERT_TRUE(rig.WaitForFetch());
    // The server has confirmed that nothing changed, so the values come from the cache kept on
    // disk. They must be applied as a normal success: isDataFetched is set and type 2 still
    // selects AutoFloorWaterfall.
    EXPECT_TRUE(rig.service->FetchInfo().noChange);
    ASSERT_TRUE(RemoteConfig::instance->isDataFetched);
    EXPECT_EQ(AdsControl::Instance->Mode(), MediationType::AutoFloorWaterfall);
    // The second run does ask the server; the cache saves the document, not the request.
    EXPECT_EQ(server.requests(), 2);
}

TEST(RemoteConfigFetch, ServerWithoutTheNativeKeyKeepsTheCachedNativeConfiguration) {
    ConfigServer server;
    server.SetDocument(Document(0, 0, /*withNative=*/false));
    ASSERT_GT(server.Start(), 0);
    TempDir dir;
    BootRig rig(QuickProfile(), server.Url(), dir.path);
    // Stored before the boot, as an earlier run would have left it. The served document has no
    // native key, so neither the preference nor the field in RemoteConfig may be overwritten by an
    // empty value.
    rig.engine.prefs().setString("Ads_config_native", R"({"isEnable":true})");
    ASSERT_TRUE(rig.Boot());
    ASSERT_TRUE(rig.WaitForFetch());
    ASSERT_TRUE(RemoteConfig::instance->isDataFetched);
    EXPECT_EQ(rig.engine.prefs().getString("Ads_config_native"), R"({"isEnable":true})");
    EXPECT_EQ(RemoteConfig::instance->Ads_config_native, R"({"isEnable":true})");
}

TEST(RemoteConfigFetch, BrokenValueKeepsTheLastGoodCopy) {
    ConfigServer server;
    Json doc = Json::parse(Document(0, 0));
    // Only the text inside this one value is broken; the document around it is valid JSON. The
    // fetch therefore succeeds, and the fault has to be caught where the single value is read.
    doc["dataNetwork"] = "{\"typeMediation\": 2,";  // cut off
    doc["Banner_type"] = "NaN";
    server.SetDocument(doc.dump());
    ASSERT_GT(server.Start(), 0);
    TempDir dir;
    BootRig rig(QuickProfile(), server.Url(), dir.path);
    const std::string good = R"({"typeMediation":0,"maxSDKKey":"k"})";
    // The good copy has type 0 and the broken text starts with type 2, so DualNetwork further down
    // proves which one the ads received.
    rig.engine.prefs().setString("dataNetwork", good);
    LogCapture log;
    ASSERT_TRUE(rig.Boot());
    ASSERT_TRUE(rig.WaitForFetch());
    ASSERT_TRUE(RemoteConfig::instance->isDataFetched);
    EXPECT_EQ(rig.engine.prefs().getString("dataNetwork"), good);
    EXPECT_EQ(AdsControl::Instance->Mode(), MediationType::DualNetwork);
    EXPECT_EQ(rig.engine.prefs().getInt("Banner_type"), 0);
    EXPECT_TRUE(log.Contains("dataNetwork is not valid JSON, keeping the last good copy"));
    EXPECT_TRUE(log.Contains("Banner_type: \"NaN\" is not a finite number, read as 0"));
}

// Servers that do not give a document: the boot goes on to its next scene on the cached
// values, the ads stay off, one line says what happened, and nothing broken is kept.
TEST(RemoteConfigFetch, SlowBrokenThrottlingOrMissingServersLeaveTheRunOnItsDefaults) {
    struct Case {
        const char* what;
        ConfigServerBehaviour behaviour;
        bool stopServer;
        const char* says;
    };
    // The delay has to be longer than the fetch timeout of the profile for this case to end in
    // "timed out", yet short enough for the 8 s wait below.
    ConfigServerBehaviour slow;
    slow.delaySeconds = 3;
    ConfigServerBehaviour garbage;
    garbage.garbage = true;
    ConfigServerBehaviour failing;
    failing.failStatus = 503;
    ConfigServerBehaviour throttling;
    throttling.throttleSeconds = 120;
    const Case cases[] = {
        {"slow", slow, false, "timed out"},
        {"garbage", garbage, false, "malformed document"},
        {"failing", failing, false, "HTTP 503"},
        {"throttling", throttling, false, "throttled by the server"},
        {"gone", {}, true, "connection refused"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ConfigServer server;
        server.SetDocument(Document(2, 1));
        server.SetBehaviour(c.behaviour);
        ASSERT_GT(server.Start(), 0);
        // The address is taken while the server runs. After Stop() it names a port nobody listens
        // on, so the connection is refused at once.
        std::string url = server.Url();
        if (c.stopServer) server.Stop();
        TempDir dir;
        BootRig rig(QuickProfile(), url, dir.path);
        // The cached values differ on purpose from the served type 2 and banner type 1. If part of
        // a failed answer were applied, the checks for 0 would show it.
        rig.engine.prefs().setInt("Banner_type", 0);
        rig.engine.prefs().setString("dataNetwork", R"({"typeMediation":0})");
        LogCapture log;
        ASSERT_TRUE(rig.Boot());
        ASSERT_TRUE(rig.WaitForFetch(8));
        RemoteConfig* remote = RemoteConfig::instance.get();
        EXPECT_FALSE(remote->isDataFetched);
        EXPECT_NE(remote->lastOutcome.find(c.says), std::string::npos) << remote->lastOutcome;
        EXPECT_TRUE(log.Contains("running on the cached values without ads"));
        EXPECT_EQ(remote->Banner_type, 0);  // the cached copy, not the served 1
        EXPECT_FALSE(AdsControl::Instance->isInit);
        EXPECT_EQ(rig.engine.prefs().getInt("Banner_type"), 0);
        // Nothing of a failed fetch is kept but the throttle.
        std::ifstream cache(dir.path / "remote_config_cache.json");
        // A cache file that was not written reads as empty text and passes as well. The word
        // typeMediation stands in every document served here, so finding it would mean that an
        // answer had been stored.
        std::string kept((std::istreambuf_iterator<char>(cache)), {});
        EXPECT_EQ(kept.find("typeMediation"), std::string::npos) << kept;
        // The game is not held up: the boot wait leaves as usual.
        ASSERT_TRUE(rig.WaitUntil(
            [&] { return rig.engine.scenes().ActiveSceneName() == "StoryIntro"; }, 10));
    }
}

TEST(RemoteConfigFetch, ThrottleIsHonouredByTheNextRunWithoutAskingTheServer) {
    ConfigServer server;
    server.SetDocument(Document(0, 0));
    ConfigServerBehaviour throttling;
    throttling.throttleSeconds = 600;
    server.SetBehaviour(throttling);
    ASSERT_GT(server.Start(), 0);
    TempDir dir;
    {
        // Both runs share only the directory and the server, so the throttle has to reach the
        // second one through what the first wrote to disk.
        BootRig rig(QuickProfile(), server.Url(), dir.path);
        ASSERT_TRUE(rig.Boot());
        ASSERT_TRUE(rig.WaitForFetch());
        EXPECT_EQ(rig.service->FetchInfo().lastFetchFailureReason, FetchFailureReason::Throttled);
        EXPECT_FALSE(rig.service->FetchInfo().throttledEnd.empty());
    }
    // The server would answer normally from here on. A request count that stays at 1 thus shows
    // that the game itself held back until the 600 s are over.
    server.SetBehaviour({});
    BootRig rig(QuickProfile(), server.Url(), dir.path);
    LogCapture log;
    ASSERT_TRUE(rig.Boot());
    ASSERT_TRUE(rig.WaitForFetch());
    EXPECT_EQ(server.requests(), 1);
    EXPECT_TRUE(log.Contains("Fetch throttled until "));
    EXPECT_FALSE(RemoteConfig::instance->isDataFetched);
}

TEST(RemoteConfigFetch, OfflineSecondRunRegistersTheCacheButStartsNoAds) {
    TempDir dir;
    SandboxProfile offline = QuickProfile();
    // The sandbox plays a device without network, so the address is not expected to answer.
    offline.remoteConfig.offline = true;
    BootRig rig(offline, "http://127.0.0.1:9/remote_config.json", dir.path);
    rig.engine.prefs().setInt("Banner_type", 1);
    rig.engine.prefs().setString("dataNetwork", R"({"typeMediation":1})");
    ASSERT_TRUE(rig.Boot());
    ASSERT_TRUE(rig.WaitForFetch());
    RemoteConfig* remote = RemoteConfig::instance.get();
    EXPECT_FALSE(remote->isDataFetched);
    EXPECT_EQ(remote->Banner_type, 1);
    // With nothing fetched, the service answers from the registered defaults, which were filled
    // from the preferences: the stored integer 1 comes back as the text "1".
    EXPECT_EQ(rig.service->GetValue("Banner_type").StringValue(), "1");  // the default answers
    // Having the cached configuration is not enough: without a successful fetch the ads are not
    // started.
    EXPECT_FALSE(AdsControl::Instance->isInit);
    EXPECT_FALSE(AdsControl::Instance->CheckRW());
}

TEST(RemoteConfigFetch, UnavailableDependenciesStopBeforeAnyFetch) {
    TempDir dir;
    SandboxProfile p = QuickProfile();
    p.remoteConfig.dependencies = "unavailable_missing";
    BootRig rig(p, "", dir.path);
    LogCapture log;
    // The boot itself must succeed even though the service cannot be used.
    ASSERT_TRUE(rig.Boot());
    // No fetch will ever finish here, so the test runs a fixed 30 frames, half a second, instead
    // of waiting for one.
    rig.RunFrames(30);
    EXPECT_TRUE(log.Contains("Could not resolve all Firebase dependencies: UnavailableMissing"));
    EXPECT_EQ(rig.service->FetchesStarted(), 0u);
    EXPECT_FALSE(RemoteConfig::instance->isFirebaseInitialized);
}

}  // namespace
}  // namespace sl

namespace sl {
namespace {

TEST(RemoteConfigAddress, CommandLineThenSettingThenProfileElseTheBundledDocument) {
    // For the rows that throw, only the exception is checked; used and logs have no meaning there.
    struct Case {
        const char* option;
        const char* setting;
        const char* profile;
        const char* used;  // "" : the bundled document
        bool throws;
        bool logs;
    };
    // The three sources use different ports, so the address in use tells which one won. The
    // refused options fail for different reasons: a scheme other than http, a space in the host,
    // and a port above 65535.
    const Case cases[] = {
        {"http://127.0.0.1:1/a", "http://127.0.0.1:2/b", "http://127.0.0.1:3/c",
         "http://127.0.0.1:1/a", false, false},
        {"", "http://127.0.0.1:2/b", "http://127.0.0.1:3/c", "http://127.0.0.1:2/b", false, false},
        {"", "", "http://127.0.0.1:3/c", "http://127.0.0.1:3/c", false, false},
        {"", "", "", "", false, false},
        // A bad stored setting is passed over with a line; a bad option stops the start.
        {"", "ftp://x", "", "", false, true},
        {"https://example.org/x", "", "", "", true, false},
        {"http://bad host/", "", "", "", true, false},
        {"http://127.0.0.1:99999/", "", "", "", true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.option) + " | " + c.setting + " | " + c.profile);
        Engine engine(EngineOptions{SL_TEST_ASSETS, 1});
        // The preferences have to be in place before InstallServices, which reads the stored
        // address from them.
        engine.SetPrefs(PreferenceStore::InMemory());
        // An empty setting leaves the key unwritten, as on a first start, and does not store an
        // empty string.
        if (*c.setting) engine.prefs().setString(kRemoteConfigUrlKey, c.setting);
        SandboxProfile p;
        p.remoteConfig.url = c.profile;
        LogCapture log;
        if (c.throws) {
            EXPECT_THROW(InstallServices(engine, p, {c.option, {}}), std::runtime_error);
            // Installation stopped halfway, so there is no service whose address could be looked
            // at.
            continue;
        }
        InstallServices(engine, p, {c.option, {}});
        EXPECT_EQ(engine.GetSystem<RemoteConfigService>()->settings().url, c.used);
        // Compared with the flag and not just expected, so the line must also stay away in the
        // rows where the stored setting is good or not there.
        EXPECT_EQ(log.Contains("setting RemoteConfigUrl \"ftp://x\" ignored"), c.logs);
    }
}

}  // namespace
}  // namespace sl
