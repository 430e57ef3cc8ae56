/*
 * Fetches a document of named values, from a URL or a bundled file, and serves them as text with
 * registered defaults behind them. A fetch builds a Completion, on a worker thread for HTTP, and
 * posts it to the main queue, where Finish alone merges it into the shared state. Fetched values
 * stay apart until ActivateAsync copies them to the active set that GetValue reads. For URL
 * fetches, the ETag, its document and any server-imposed wait are kept in a cache file, so they
 * carry over to the next run.
 */
#include "platform/sdk/remote_config_service.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <chrono>
#include <cmath>
#include <ctime>
#include <fstream>
#include <limits>
#include <nlohmann/json.hpp>
#include <sstream>

#include "platform/core/log.h"
#include "platform/json/json.h"

namespace sl {
namespace {

// Wall-clock time rather than a steady clock, because the throttle deadline is saved to disk and
// compared again in a later run.
int64_t NowEpoch() {
    return std::chrono::duration_cast<std::chrono::seconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// Returns a view into the caller's text, which must outlive it. The casts matter: isspace is
// undefined for a negative char, which UTF-8 bytes can be.
std::string_view Trim(std::string_view s) {
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
    return s;
}

// Retry-After as whole seconds; the date form and nonsense fall back to a minute. Held to a
// day so that one bad answer cannot lock a device out for good.
int64_t RetryAfterSeconds(const std::map<std::string, std::string>& headers) {
    constexpr int64_t kFallback = 60, kMax = 24 * 3600;
    auto it = headers.find("retry-after");
    if (it == headers.end()) return kFallback;
    std::string_view v = Trim(it->second);
    int64_t s = 0;
    auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), s);
    // The whole text must be a number. "120" gives 120, "999999" is cut to 86400 and "-5" is
    // raised to 1, while "120s" or a number too big for 64 bits gives 60.
    if (v.empty() || ec != std::errc() || end != v.data() + v.size()) return kFallback;
    return std::clamp<int64_t>(s, 1, kMax);
}

}  // namespace

// Called from both the worker and the main thread, hence gmtime_r, which fills the caller's struct
// instead of a shared one. 0 gives "1970-01-01T00:00:00Z".
std::string IsoTimeUtc(int64_t epochSeconds) {
    std::time_t t = std::time_t(epochSeconds);
    std::tm tm{};
    gmtime_r(&t, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y-%m-%dT%H:%M:%SZ", &tm);
    return buf;
}

std::string_view DependencyStatusName(DependencyStatus s) {
    switch (s) {
        case DependencyStatus::Available:
            return "Available";
        case DependencyStatus::UnavailableDisabled:
            return "UnavailableDisabled";
        case DependencyStatus::UnavailableMissing:
            return "UnavailableMissing";
        case DependencyStatus::UnavailableOther:
            return "UnavailableOther";
    }
    // Reached only by a value outside the enumeration, such as a bad cast.
    return "UnavailableOther";
}

// Parses independently of the locale, so the decimal point is a dot on any device. `problem` may
// be null and is written only when the text cannot be used as it stands; a caller that reuses the
// string must clear it first.
double RemoteValue::DoubleValue(std::string* problem) const {
    std::string_view s = Trim(text_);
    if (s.empty()) return 0;  // an absent value is 0, as the service answers it
    // from_chars does not accept a leading plus sign.
    if (s.front() == '+') s.remove_prefix(1);
    double d = 0;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), d);
    // Range errors count only if the whole text was consumed: "1e999" saturates to the largest
    // double and "-1e999" to its negative, but "1e999x" falls through to the not-a-number case.
    if (ec == std::errc::result_out_of_range && end == s.data() + s.size()) {
        // Too large (or too small) for a double: saturate toward its sign, or read a tiny
        // value as 0.
        bool negative = s.front() == '-';
        // from_chars reports the same error for both ends of the range, so a negative exponent
        // tells "1e-999" from "1e999".
        bool tiny =
            s.find("e-") != std::string_view::npos || s.find("E-") != std::string_view::npos;
        if (problem) *problem = "\"" + text_ + "\" is out of range";
        if (tiny) return 0;
        return negative ? -std::numeric_limits<double>::max() : std::numeric_limits<double>::max();
    }
    if (ec != std::errc() || end != s.data() + s.size()) {
        if (problem) *problem = "\"" + text_ + "\" is not a number";
        return 0;
    }
    // from_chars reads "inf" and "nan" without an error, so they have to be caught here.
    if (!std::isfinite(d)) {
        if (problem) *problem = "\"" + text_ + "\" is not a finite number";
        return 0;
    }
    return d;
}

RemoteConfigService::RemoteConfigService(Engine& engine, RemoteServiceSettings settings)
    : engine_(engine), settings_(std::move(settings)) {
    // Runs before any fetch, so the first request can already send the kept ETag and respect a
    // wait imposed in an earlier run.
    LoadCache();
}

RemoteConfigService::~RemoteConfigService() {
    // Cancel goes before the join, which waits for the request to end; destroying a thread that is
    // still joinable would terminate the program. A completion still in the main queue is dropped
    // later, because its weak pointer to alive_ has expired.
    fetcher_.Cancel();
    if (worker_.joinable()) worker_.join();
}

void RemoteConfigService::LoadCache() {
    if (settings_.cacheFile.empty() || !std::filesystem::exists(settings_.cacheFile)) return;
    try {
        Json j = LoadJsonFile(settings_.cacheFile);
        if (!j.is_object()) throw JsonError("not an object");
        std::string doc = j.value("document", "");
        std::string error;
        // Only a document that still reads is kept: the ETag is worthless without it.
        if (!doc.empty() && ParseDocument(doc, settings_.limits.maxBodyBytes, error)) {
            cachedDocument_ = doc;
            cachedEtag_ = j.value("etag", "");
        }
        if (j.contains("throttledUntil") && j["throttledUntil"].is_number_integer())
            throttledUntil_ = j["throttledUntil"].get<int64_t>();
    } catch (const std::exception& e) {
        // Only a cache of the service: the next good fetch writes a fresh one.
        Log::Error("remote configuration: cache " + settings_.cacheFile.string() +
                   " unreadable, ignored: " + e.what());
    }
}

// Writes the current state whole, leaving out what is not set, so a lifted throttle vanishes from
// the file. A failed write is logged and not passed on; the values in memory keep working.
void RemoteConfigService::SaveCache() {
    if (settings_.cacheFile.empty()) return;
    Json j = Json::object();
    if (!cachedDocument_.empty()) {
        j["etag"] = cachedEtag_;
        j["document"] = cachedDocument_;
    }
    if (throttledUntil_) j["throttledUntil"] = *throttledUntil_;
    try {
        SaveJsonFile(settings_.cacheFile, j, -1);
    } catch (const std::exception& e) {
        Log::Error(std::string("remote configuration: cannot keep the cache: ") + e.what());
    }
}

// Turns a JSON object into a map of texts. nullopt with `error` set means unreadable, whereas an
// empty map is a valid document without values; callers rely on that difference.
// {"a":"x","b":5,"c":null,"d":true} gives a="x", b="5", d="true" and no c.
std::optional<std::map<std::string, std::string>> RemoteConfigService::ParseDocument(
    std::string_view text, size_t maxBytes, std::string& error) {
    // Checked ahead of parsing, so an oversized text costs no parse.
    if (text.size() > maxBytes) {
        error = "the document is larger than " + std::to_string(maxBytes) + " bytes";
        return std::nullopt;
    }
    std::map<std::string, std::string> out;
    if (Trim(text).empty()) return out;  // an empty answer defines no values
    Json doc;
    try {
        doc = ParseJson(text, "remote document");
    } catch (const JsonError& e) {
        error = e.what();
        return std::nullopt;
    }
    if (!doc.is_object()) {
        error = std::string("expected an object of values, found ") + doc.type_name();
        return std::nullopt;
    }
    for (auto it = doc.begin(); it != doc.end(); ++it) {
        const Json& v = it.value();
        if (v.is_string())
            out[it.key()] = v.get<std::string>();
        else if (v.is_null())
            continue;  // not defined: the registered default answers
        else
            out[it.key()] = v.dump();  // numbers, flags, nested JSON: as written
    }
    return out;
}

void RemoteConfigService::CheckAndFixDependenciesAsync(std::function<void(DependencyStatus)> done) {
    DependencyStatus s = settings_.dependencies;
    // The weak pointer lets the queued call notice that the service was destroyed in the meantime.
    std::weak_ptr<int> alive = alive_;
    engine_.mainQueue().Post([alive, s, done] {
        if (!alive.expired() && done) done(s);
    });
}

void RemoteConfigService::SetDefaultsAsync(std::map<std::string, RemoteDefault> defaults) {
    // Replaces the earlier defaults as a whole; keys missing from the new map lose their default.
    defaults_ = std::move(defaults);
}

// Picks one source, in this order: offline failure, bundled file, standing throttle, HTTP. Each
// path ends in one posted Completion. The first argument is ignored, and the fetch count includes
// calls that are turned away.
void RemoteConfigService::FetchAsync(double, std::function<void(FetchTaskOutcome)> done) {
    ++fetches_;
    std::weak_ptr<int> alive = alive_;
    auto post = [this, alive, done](Completion c) {
        // mutable lets the queued call move its Completion on into Finish.
        engine_.mainQueue().Post([this, alive, done, c = std::move(c)]() mutable {
            if (!alive.expired()) Finish(std::move(c), done);
        });
    };
    if (fetching_) {
        // The second caller gets a Completed outcome with a Pending status. Finish recognises that
        // status and leaves the running fetch's flag and the stored info alone.
        Completion c{FetchTaskOutcome::Completed, info_, std::nullopt, {}, {}, std::nullopt};
        c.info.lastFetchStatus = LastFetchStatus::Pending;
        c.info.detail = "a fetch is still running";
        post(std::move(c));
        return;
    }
    // Finish clears this flag, so any path added below must post a completion, or later fetches
    // would answer Pending for good.
    fetching_ = true;
    auto failed = [](FetchFailureReason reason, std::string detail) {
        Completion c{FetchTaskOutcome::Faulted, {}, std::nullopt, {}, {}, std::nullopt};
        c.info.lastFetchStatus = LastFetchStatus::Failure;
        c.info.lastFetchFailureReason = reason;
        c.info.detail = std::move(detail);
        return c;
    };
    if (settings_.offline) {
        post(failed(FetchFailureReason::Error, "the device is offline"));
        return;
    }
    if (settings_.url.empty()) {
        // The file is read when the delay ends, not now. With a latency of 0.5 at time 10.0,
        // OnEndOfFrame runs the entry on the first frame at or past 10.5.
        double due = engine_.time().unscaledTime + settings_.bundledLatencySeconds;
        delayed_.push_back({due, [this, post] { post(FromBundledDocument()); }});
        return;
    }
    // Answered locally, without a request. A deadline equal to the current second no longer
    // blocks.
    if (throttledUntil_ && *throttledUntil_ > NowEpoch()) {
        Completion c = failed(FetchFailureReason::Throttled,
                              "the server asked to wait until " + IsoTimeUtc(*throttledUntil_));
        c.info.throttledEnd = IsoTimeUtc(*throttledUntil_);
        c.throttledUntil = throttledUntil_;
        post(std::move(c));
        return;
    }
    // A finished thread stays joinable until joined, and assigning over a joinable one terminates
    // the program. The wait is short: fetching_ was false, so the last worker has already posted.
    if (worker_.joinable()) worker_.join();
    // The ETag and document are copied here on the main thread, so the worker does not read
    // members that Finish changes.
    worker_ = std::thread([this, post, etag = cachedEtag_, doc = cachedDocument_] {
        post(FetchOverHttp(etag, doc, std::nullopt));
    });
}

RemoteConfigService::Completion RemoteConfigService::FetchOverHttp(
    const std::string& etag, const std::string& cachedDocument, std::optional<int64_t>) {
    // Runs on the worker thread: touches only its arguments, the settings and the fetcher.
    Completion c{FetchTaskOutcome::Faulted, {}, std::nullopt, {}, {}, std::nullopt};
    // Starts out as a failure, so the early returns below need only a detail text; the two success
    // paths overwrite all three fields.
    c.info.lastFetchStatus = LastFetchStatus::Failure;
    c.info.lastFetchFailureReason = FetchFailureReason::Error;
    std::map<std::string, std::string> headers{{"Accept", "application/json"}};
    // Sent only with a document in hand, because a 304 answer carries no body to fall back on.
    if (!etag.empty() && !cachedDocument.empty()) headers["If-None-Match"] = etag;
    HttpFetchResult r = fetcher_.Get(settings_.url, headers, settings_.limits);
    if (r.outcome != HttpOutcome::Response) {
        c.info.detail =
            std::string(HttpOutcomeName(r.outcome)) + (r.error.empty() ? "" : " (" + r.error + ")");
        return c;
    }
    std::string error;
    if (r.status == 304) {
        if (cachedDocument.empty()) {
            c.info.detail = "the server answered \"not modified\" but no earlier document is kept";
            return c;
        }
        // The kept text is parsed again so that an unchanged answer yields the full set of values,
        // just as a fresh one does.
        c.values = ParseDocument(cachedDocument, settings_.limits.maxBodyBytes, error);
        if (!c.values) {
            c.info.detail = "the kept document no longer reads: " + error;
            return c;
        }
        c.outcome = FetchTaskOutcome::Completed;
        c.info.lastFetchStatus = LastFetchStatus::Success;
        c.info.lastFetchFailureReason = FetchFailureReason::None;
        // Tells Finish that the cached pair is still current and needs no rewrite.
        c.info.noChange = true;
        c.info.detail = "no change since the last fetch";
        c.etag = etag;
        c.document = cachedDocument;
        return c;
    }
    if (r.status == 429) {
        // Turns the relative wait into an absolute time: at second 1000, a Retry-After of 120
        // gives 1120.
        int64_t until = NowEpoch() + RetryAfterSeconds(r.headers);
        c.info.lastFetchFailureReason = FetchFailureReason::Throttled;
        c.info.throttledEnd = IsoTimeUtc(until);
        c.info.detail = "throttled by the server until " + c.info.throttledEnd;
        c.throttledUntil = until;
        return c;
    }
    // Other success codes, such as 204, count as failures too.
    if (r.status != 200) {
        c.info.detail = "the server answered HTTP " + std::to_string(r.status);
        return c;
    }
    c.values = ParseDocument(r.body, settings_.limits.maxBodyBytes, error);
    if (!c.values) {
        c.info.detail = "malformed document: " + error;
        return c;
    }
    c.outcome = FetchTaskOutcome::Completed;
    c.info.lastFetchStatus = LastFetchStatus::Success;
    c.info.lastFetchFailureReason = FetchFailureReason::None;
    c.info.detail = c.values->empty() ? "the document defines no values" : "fetched";
    // Without an ETag header c.etag stays empty, and Finish then keeps no document.
    if (auto it = r.headers.find("etag"); it != r.headers.end()) c.etag = it->second;
    c.document = r.body;
    return c;
}

// Runs on the main thread from OnEndOfFrame. It leaves the ETag and document empty, as the cache
// belongs to URL fetches.
RemoteConfigService::Completion RemoteConfigService::FromBundledDocument() {
    Completion c{FetchTaskOutcome::Faulted, {}, std::nullopt, {}, {}, std::nullopt};
    c.info.lastFetchStatus = LastFetchStatus::Failure;
    c.info.lastFetchFailureReason = FetchFailureReason::Error;
    // Binary mode hands the parser the bytes as stored.
    std::ifstream in(settings_.bundledDocument, std::ios::binary);
    if (!in) {
        c.info.detail = "cannot read the bundled document " + settings_.bundledDocument.string();
        return c;
    }
    std::ostringstream text;
    text << in.rdbuf();
    std::string error;
    c.values = ParseDocument(text.str(), settings_.limits.maxBodyBytes, error);
    if (!c.values) {
        c.info.detail = settings_.bundledDocument.string() + ": " + error;
        return c;
    }
    c.outcome = FetchTaskOutcome::Completed;
    c.info.lastFetchStatus = LastFetchStatus::Success;
    c.info.lastFetchFailureReason = FetchFailureReason::None;
    c.info.detail = "bundled document " + settings_.bundledDocument.filename().string();
    return c;
}

// Runs on the main thread from the queue and is where fetch results enter the shared state. An
// ordinary failure leaves fetched_ untouched, so values from an earlier success can still be
// activated.
void RemoteConfigService::Finish(Completion c, std::function<void(FetchTaskOutcome)> done) {
    // Cleared before `done` runs, so the callback may start another fetch straight away.
    if (c.info.lastFetchStatus != LastFetchStatus::Pending) fetching_ = false;
    bool keep = false;
    if (c.info.lastFetchStatus == LastFetchStatus::Success && c.values) {
        fetched_ = std::move(*c.values);
        haveFetched_ = true;
        c.info.fetchTime = IsoTimeUtc(NowEpoch());
        if (!settings_.url.empty() && !c.info.noChange) {
            cachedEtag_ = c.etag;
            // A document without an ETag cannot be revalidated, so an empty one is stored and the
            // next request is unconditional.
            cachedDocument_ = c.etag.empty() ? std::string() : c.document;
            keep = true;
        }
        // A success proves the server is answering again; saving drops the old deadline from the
        // file too.
        if (throttledUntil_) {
            throttledUntil_.reset();
            keep = true;
        }
    } else if (c.info.lastFetchFailureReason == FetchFailureReason::Throttled && c.throttledUntil) {
        // A locally refused fetch brings back the same deadline, so the file is written only when
        // the server sets a new one.
        keep = throttledUntil_ != c.throttledUntil;
        throttledUntil_ = c.throttledUntil;
    }
    // Stored ahead of `done`, so a callback that asks FetchInfo sees this fetch's result.
    if (c.info.lastFetchStatus != LastFetchStatus::Pending) info_ = c.info;
    if (keep) SaveCache();
    if (done) done(c.outcome);
}

void RemoteConfigService::ActivateAsync(std::function<void(bool)> done) {
    std::weak_ptr<int> alive = alive_;
    engine_.mainQueue().Post([this, alive, done] {
        if (alive.expired()) return;
        // Read when the queued call runs, so a fetch that finishes in between still counts.
        bool ok = haveFetched_;
        if (ok) {
            // Copied, not moved: activating twice without a new fetch succeeds both times. The old
            // set is replaced whole, so a key gone from the document falls back to its default.
            active_ = fetched_;
            activated_ = true;
        }
        if (done) done(ok);
    });
}

// Looks in the active values, then in the defaults; the flag tells the caller which one answered.
// An empty text in the active set still wins over a default, whereas a JSON null was skipped in
// parsing and lets the default through.
RemoteValue RemoteConfigService::GetValue(const std::string& key) const {
    if (auto it = active_.find(key); it != active_.end()) return RemoteValue(it->second, true);
    if (auto it = defaults_.find(key); it != defaults_.end()) {
        if (const int64_t* i = std::get_if<int64_t>(&it->second))
            return RemoteValue(std::to_string(*i), false);
        return RemoteValue(std::get<std::string>(it->second), false);
    }
    return RemoteValue();
}

RemoteFetchInfo RemoteConfigService::FetchInfo() const {
    return info_;
}

void RemoteConfigService::OnEndOfFrame(Engine& engine) {
    // Blocks the frame until the request ends. The result is then waiting in the main queue and is
    // delivered from there, not here.
    if (settings_.holdFrameForFetch && worker_.joinable()) worker_.join();  // it has posted
    if (delayed_.empty()) return;
    double now = engine.time().unscaledTime;
    std::vector<Delayed> due;
    for (auto it = delayed_.begin(); it != delayed_.end();) {
        // The small tolerance keeps a rounding error in the sum from costing an extra frame.
        if (it->due <= now + 1e-9) {
            due.push_back(std::move(*it));
            it = delayed_.erase(it);
        } else {
            ++it;
        }
    }
    // Called after the loop, so a function that adds to delayed_ cannot invalidate the iterator.
    for (Delayed& d : due) d.fn();
}

}  // namespace sl
