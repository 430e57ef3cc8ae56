/*
 * Fetches one document over plain HTTP through a client module that is loaded at run time. Get
 * checks the address, obtains the module's entries, opens a client, runs the blocking request and
 * turns the module's answer into an outcome with a message. While the request runs, the client is
 * published in Impl::running under the mutex, which is how Cancel on another thread can stop it.
 * The cancel flag is not cleared again, so a cancelled fetcher refuses later requests.
 */
#include "platform/sdk/http_fetch.h"

#include <atomic>
#include <cctype>
#include <charconv>
#include <chrono>
#include <mutex>

#include "platform/core/modules.h"
#include "platform/sdk/http_client_module.h"

namespace sl {

std::string_view HttpOutcomeName(HttpOutcome o) {
    switch (o) {
        case HttpOutcome::Response:
            return "response";
        case HttpOutcome::BadUrl:
            return "bad address";
        case HttpOutcome::Refused:
            return "connection refused";
        case HttpOutcome::Timeout:
            return "timed out";
        case HttpOutcome::TooLarge:
            return "document too large";
        case HttpOutcome::Failed:
            return "connection failed";
    }
    return "?";
}

// Splits the address by hand and checks each part. The path and port in `out` may already have
// changed when it returns false, so use `out` only on true.
bool ParseHttpUrl(std::string_view url, HttpUrl& out, std::string& error) {
    constexpr std::string_view scheme = "http://";
    if (url.substr(0, scheme.size()) != scheme) {
        error = "only http:// addresses are supported";
        return false;
    }
    std::string_view rest = url.substr(scheme.size());
    size_t slash = rest.find('/');
    // Without a slash this takes all of the rest. For "demo:8080/a?b=1" hostPort is "demo:8080"
    // and the path is "/a?b=1", query included.
    std::string_view hostPort = rest.substr(0, slash);
    out.path = slash == std::string_view::npos ? "/" : std::string(rest.substr(slash));
    if (hostPort.empty()) {
        error = "no host in the address";
        return false;
    }
    size_t colon = hostPort.rfind(':');
    std::string_view host = hostPort.substr(0, colon);
    out.port = 80;
    if (colon != std::string_view::npos) {
        std::string_view p = hostPort.substr(colon + 1);
        int port = 0;
        auto [end, ec] = std::from_chars(p.data(), p.data() + p.size(), port);
        // The number must use up the whole text: "80x" stops at the x and is rejected, as are an
        // empty port, 0 and 70000.
        if (p.empty() || ec != std::errc() || end != p.data() + p.size() || port < 1 ||
            port > 65535) {
            error = "bad port \"" + std::string(p) + "\"";
            return false;
        }
        out.port = port;
    }
    // Letters, digits, dots and hyphens only, so an underscore, a user name with "@" or a
    // bracketed IPv6 host fails here.
    for (char c : host)
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '-')) {
            error = "bad host \"" + std::string(host) + "\"";
            return false;
        }
    if (host.empty()) {
        error = "no host in the address";
        return false;
    }
    // A space or line break would end the request line early. The unsigned cast lets bytes from
    // 0x80 up through, which may be negative as plain char.
    for (char c : out.path)
        if (static_cast<unsigned char>(c) <= ' ' || c == 0x7f) {
            error = "bad character in the path";
            return false;
        }
    out.host = std::string(host);
    return true;
}

namespace {

// The HTTP client module, opened at the first fetch.
struct Client {
    const HttpClientEntries* entries = nullptr;
    std::string error;
};

// The static makes one load attempt per process, even when several threads fetch at once. A
// failure is remembered too, and each later Get reports the same error.
const Client& TheClient() {
    static const Client client = [] {
        Client c;
        std::string why;
        using EntriesFn = const HttpClientEntries* (*)();
        auto fn = reinterpret_cast<EntriesFn>(LoadModuleSymbol(
            kHttpClientModuleFile, "SL_HTTP_MODULE", "sl_http_client_entries", why));
        const HttpClientEntries* e = fn ? fn() : nullptr;
        if (!fn)
            c.error = "the HTTP client " + why;
        else if (!e || e->abi != kHttpClientAbi || !e->open || !e->get || !e->stop || !e->close)
            c.error = "the HTTP client " + std::string(kHttpClientModuleFile) +
                      " belongs to another build of the game";
        else
            c.entries = e;
        return c;
    }();
    return client;
}

std::string Lower(std::string s) {
    for (char& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

}  // namespace

// The mutex guards `running`. The flag is atomic because Get also reads it without the lock.
struct HttpFetcher::Impl {
    std::mutex mutex;
    void* running = nullptr;  // the module's client while a Get runs
    std::atomic<bool> cancelled{false};
};

HttpFetcher::HttpFetcher() : impl_(new Impl) {}
HttpFetcher::~HttpFetcher() {
    delete impl_;
}

void HttpFetcher::Cancel() {
    // The flag is set before the lock is taken. Either Get sees it before publishing its client,
    // or Cancel finds the client in `running` and stops it.
    impl_->cancelled = true;
    std::lock_guard lock(impl_->mutex);
    if (impl_->running) TheClient().entries->stop(impl_->running);
}

HttpFetchResult HttpFetcher::Get(const std::string& url,
                                 const std::map<std::string, std::string>& headers,
                                 const HttpFetchLimits& limits) {
    HttpFetchResult r;
    HttpUrl u;
    if (!ParseHttpUrl(url, u, r.error)) {
        r.outcome = HttpOutcome::BadUrl;
        return r;
    }
    const Client& module = TheClient();
    if (!module.entries) {
        r.outcome = HttpOutcome::Failed;
        r.error = module.error;
        return r;
    }
    const HttpClientEntries& http = *module.entries;
    void* client =
        http.open(u.host, u.port, limits.connectTimeoutSeconds, limits.readTimeoutSeconds);
    {
        // Check and publish share one lock, so a Cancel cannot slip in between them unnoticed.
        std::lock_guard lock(impl_->mutex);
        if (impl_->cancelled) {
            http.close(client);
            r.error = "cancelled";
            return r;
        }
        impl_->running = client;
    }
    HttpClientAnswer a;
    auto started = std::chrono::steady_clock::now();
    // Runs without the mutex, otherwise Cancel would wait until the request had ended.
    http.get(client, u.path, headers, limits.maxBodyBytes, a);
    double elapsed =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    {
        // Unpublished before it is closed, so Cancel cannot call stop on a deleted client.
        std::lock_guard lock(impl_->mutex);
        impl_->running = nullptr;
    }
    http.close(client);
    if (a.end == HttpClientEnd::TooLarge) {
        r.outcome = HttpOutcome::TooLarge;
        r.error = "the document is larger than " + std::to_string(limits.maxBodyBytes) + " bytes";
        return r;
    }
    if (a.end != HttpClientEnd::Response) {
        r.error = a.error;
        // Looked at first, because a stopped client reports an ordinary error that would read as a
        // network fault.
        if (impl_->cancelled) {
            r.outcome = HttpOutcome::Failed;
            r.error = "cancelled";
        } else if (a.end == HttpClientEnd::ConnectTimeout) {
            r.outcome = HttpOutcome::Timeout;
            r.error = "no connection within the connect timeout";
        } else if (a.end == HttpClientEnd::Connection) {
            // A connect that ran out of time is reported as a plain connection error too.
            r.outcome = elapsed + 0.05 >= limits.connectTimeoutSeconds ? HttpOutcome::Timeout
                                                                       : HttpOutcome::Refused;
            // The 0.05 s allows for timer slack: with a 3 s limit, an error after 2.96 s is a
            // timeout and one after 0.01 s is a refusal.
            if (r.outcome == HttpOutcome::Timeout)
                r.error = "no connection within the connect timeout";
        } else if (a.end == HttpClientEnd::Read && elapsed + 0.05 >= limits.readTimeoutSeconds) {
            // The time covers the whole request, connect included. A read that breaks well before
            // the limit falls through to Failed.
            r.outcome = HttpOutcome::Timeout;
            r.error = "no answer within the read timeout";
        } else {
            r.outcome = HttpOutcome::Failed;
        }
        return r;
    }
    r.outcome = HttpOutcome::Response;
    r.status = a.status;
    r.body = std::move(a.body);
    // Names that differ only in case merge here, and the last one in map order wins.
    for (const auto& [k, v] : a.headers) r.headers[Lower(k)] = v;
    return r;
}

}  // namespace sl
