#pragma once
// The remote configuration service the game talks to: registered defaults, one fetch of a JSON
// document of values, activation, values by key, and the fetch info (last status, failure
// reason, fetch time, throttle end).
//
// Where the document comes from:
// - an address (http://host:port/path): fetched over HTTP on a worker thread with the profile's
//   connect and read timeouts and size cap, sending the last ETag (304 = no change) and
//   honouring 429 + Retry-After across runs;
// - no address: the document bundled with the game (<data>/remote/remote_config.json), after a
//   short latency on the run's clock, so a player without a server still gets a configuration.
//
// Every outcome becomes a task result and a fetch status; the completion runs on the main
// thread (posted through the main-thread queue). The document is outside input: it must be one
// JSON object; each member's value is read as text (strings as they are, numbers and flags as
// written); a document that does not parse, is not an object or is too large is rejected as a
// failed fetch and never kept.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <variant>

#include "platform/core/engine.h"
#include "platform/sdk/http_fetch.h"

namespace sl {

enum class DependencyStatus {
    Available = 0,
    UnavailableDisabled,
    UnavailableMissing,
    UnavailableOther
};
std::string_view DependencyStatusName(DependencyStatus s);

enum class FetchTaskOutcome { Completed, Faulted, Cancelled };
enum class LastFetchStatus { Success = 0, Failure = 1, Pending = 2 };
enum class FetchFailureReason { None = 0, Throttled = 1, Error = 2 };

struct RemoteFetchInfo {
    LastFetchStatus lastFetchStatus = LastFetchStatus::Failure;
    FetchFailureReason lastFetchFailureReason = FetchFailureReason::None;
    std::string fetchTime;     // ISO 8601 (UTC) of the last successful fetch, "" for none
    std::string throttledEnd;  // ISO 8601 (UTC) until which fetches are refused, "" for none
    std::string detail;        // what happened, in words, for the one log line
    bool noChange = false;     // the server answered 304: the values are the previous ones
};

// A value as the service hands it out: its text, read as a number on demand.
class RemoteValue {
  public:
    RemoteValue() = default;
    explicit RemoteValue(std::string text, bool fromServer)
        : text_(std::move(text)), server_(fromServer) {}
    const std::string& StringValue() const { return text_; }
    // The text as a number; anything that is not a finite number reads as 0, and `problem`
    // (when given) says why.
    double DoubleValue(std::string* problem = nullptr) const;
    bool FromServer() const { return server_; }

  private:
    std::string text_;
    bool server_ = false;
};

using RemoteDefault = std::variant<int64_t, std::string>;

struct RemoteServiceSettings {
    std::string url;  // empty: the bundled document
    std::filesystem::path bundledDocument;
    std::filesystem::path cacheFile;  // ETag, last document and throttle end; empty: none kept
    HttpFetchLimits limits;
    DependencyStatus dependencies = DependencyStatus::Available;
    bool offline = false;                // the device has no connection: every fetch fails at once
    double bundledLatencySeconds = 0.3;  // real seconds of the run's clock
    // Headless runs: the frame that started a fetch waits for its answer (within the
    // timeouts), so that a run on the virtual clock sees it at a repeatable frame however
    // fast its frames go. A window never waits.
    bool holdFrameForFetch = false;
};

class RemoteConfigService : public EngineSystem {
  public:
    RemoteConfigService(Engine& engine, RemoteServiceSettings settings);
    ~RemoteConfigService() override;

    const RemoteServiceSettings& settings() const { return settings_; }

    void CheckAndFixDependenciesAsync(std::function<void(DependencyStatus)> done);
    void SetDefaultsAsync(std::map<std::string, RemoteDefault> defaults);
    // One fetch; the completion gets the task outcome; FetchInfo() then tells the status.
    void FetchAsync(double cacheExpirationSeconds, std::function<void(FetchTaskOutcome)> done);
    // Makes the last fetched values the active ones; `done` (main thread) once they are.
    void ActivateAsync(std::function<void(bool activated)> done);
    // The active value, else the registered default, else an empty text.
    RemoteValue GetValue(const std::string& key) const;
    RemoteFetchInfo FetchInfo() const;
    bool Activated() const { return activated_; }
    size_t FetchesStarted() const { return fetches_; }

    void OnEndOfFrame(Engine&) override;

    // The document rules above; returns the values or nullopt with `error` set. Public for
    // tests and the config server's self-check.
    static std::optional<std::map<std::string, std::string>> ParseDocument(std::string_view text,
                                                                           size_t maxBytes,
                                                                           std::string& error);

  private:
    struct Completion {
        FetchTaskOutcome outcome;
        RemoteFetchInfo info;
        std::optional<std::map<std::string, std::string>> values;
        std::string etag, document;             // to keep for the next run (success only)
        std::optional<int64_t> throttledUntil;  // seconds since the epoch
    };
    void Finish(Completion c, std::function<void(FetchTaskOutcome)> done);
    Completion FetchOverHttp(const std::string& etag, const std::string& cachedDocument,
                             std::optional<int64_t> throttledUntil);
    Completion FromBundledDocument();
    void LoadCache();
    void SaveCache();

    Engine& engine_;
    RemoteServiceSettings settings_;
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
    std::map<std::string, RemoteDefault> defaults_;
    std::map<std::string, std::string> fetched_, active_;
    bool haveFetched_ = false;
    bool activated_ = false;
    bool fetching_ = false;
    size_t fetches_ = 0;
    RemoteFetchInfo info_;
    // Kept between runs (cache file): the last good document with its ETag, and the throttle.
    std::string cachedEtag_, cachedDocument_;
    std::optional<int64_t> throttledUntil_;

    HttpFetcher fetcher_;
    std::thread worker_;
    struct Delayed {
        double due;
        std::function<void()> fn;
    };
    std::vector<Delayed> delayed_;
};

// ISO 8601 (UTC) of seconds since the epoch.
std::string IsoTimeUtc(int64_t epochSeconds);

}  // namespace sl
