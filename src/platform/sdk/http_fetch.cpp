#include "platform/sdk/http_fetch.h"

#include <httplib.h>

#include <atomic>
#include <cctype>
#include <charconv>
#include <chrono>
#include <mutex>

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

bool ParseHttpUrl(std::string_view url, HttpUrl& out, std::string& error) {
    constexpr std::string_view scheme = "http://";
    if (url.substr(0, scheme.size()) != scheme) {
        error = "only http:// addresses are supported";
        return false;
    }
    std::string_view rest = url.substr(scheme.size());
    size_t slash = rest.find('/');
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
        if (p.empty() || ec != std::errc() || end != p.data() + p.size() || port < 1 ||
            port > 65535) {
            error = "bad port \"" + std::string(p) + "\"";
            return false;
        }
        out.port = port;
    }
    for (char c : host)
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '-')) {
            error = "bad host \"" + std::string(host) + "\"";
            return false;
        }
    if (host.empty()) {
        error = "no host in the address";
        return false;
    }
    for (char c : out.path)
        if (static_cast<unsigned char>(c) <= ' ' || c == 0x7f) {
            error = "bad character in the path";
            return false;
        }
    out.host = std::string(host);
    return true;
}

struct HttpFetcher::Impl {
    std::mutex mutex;
    httplib::Client* running = nullptr;
    std::atomic<bool> cancelled{false};
};

HttpFetcher::HttpFetcher() : impl_(new Impl) {}
HttpFetcher::~HttpFetcher() {
    delete impl_;
}

void HttpFetcher::Cancel() {
    impl_->cancelled = true;
    std::lock_guard lock(impl_->mutex);
    if (impl_->running) impl_->running->stop();
}

namespace {

std::chrono::microseconds Micros(double seconds) {
    if (!(seconds > 0)) seconds = 0.001;
    if (seconds > 3600) seconds = 3600;
    return std::chrono::microseconds(int64_t(seconds * 1e6));
}

std::string Lower(std::string s) {
    for (char& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

}  // namespace

HttpFetchResult HttpFetcher::Get(const std::string& url,
                                 const std::map<std::string, std::string>& headers,
                                 const HttpFetchLimits& limits) {
    HttpFetchResult r;
    HttpUrl u;
    if (!ParseHttpUrl(url, u, r.error)) {
        r.outcome = HttpOutcome::BadUrl;
        return r;
    }
    httplib::Client client(u.host, u.port);
    client.set_connection_timeout(Micros(limits.connectTimeoutSeconds));
    client.set_read_timeout(Micros(limits.readTimeoutSeconds));
    client.set_write_timeout(Micros(limits.readTimeoutSeconds));
    client.set_follow_location(false);
    client.set_keep_alive(false);
    {
        std::lock_guard lock(impl_->mutex);
        if (impl_->cancelled) {
            r.error = "cancelled";
            return r;
        }
        impl_->running = &client;
    }
    httplib::Headers h;
    for (const auto& [k, v] : headers) h.emplace(k, v);
    bool tooLarge = false;
    std::string body;
    auto started = std::chrono::steady_clock::now();
    httplib::Result res = client.Get(
        u.path, h, [&](const httplib::Response&) { return true; },
        [&](const char* data, size_t len) {
            if (body.size() + len > limits.maxBodyBytes) {
                tooLarge = true;
                return false;
            }
            body.append(data, len);
            return true;
        });
    double elapsed =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    {
        std::lock_guard lock(impl_->mutex);
        impl_->running = nullptr;
    }
    if (tooLarge) {
        r.outcome = HttpOutcome::TooLarge;
        r.error = "the document is larger than " + std::to_string(limits.maxBodyBytes) + " bytes";
        return r;
    }
    if (!res) {
        httplib::Error e = res.error();
        r.error = httplib::to_string(e);
        if (impl_->cancelled) {
            r.outcome = HttpOutcome::Failed;
            r.error = "cancelled";
        } else if (e == httplib::Error::ConnectionTimeout) {
            r.outcome = HttpOutcome::Timeout;
            r.error = "no connection within the connect timeout";
        } else if (e == httplib::Error::Connection) {
            // A connect that ran out of time is reported as a plain connection error too.
            r.outcome = elapsed + 0.05 >= limits.connectTimeoutSeconds ? HttpOutcome::Timeout
                                                                       : HttpOutcome::Refused;
            if (r.outcome == HttpOutcome::Timeout)
                r.error = "no connection within the connect timeout";
        } else if (e == httplib::Error::Read && elapsed + 0.05 >= limits.readTimeoutSeconds) {
            r.outcome = HttpOutcome::Timeout;
            r.error = "no answer within the read timeout";
        } else {
            r.outcome = HttpOutcome::Failed;
        }
        return r;
    }
    r.outcome = HttpOutcome::Response;
    r.status = res->status;
    r.body = std::move(body);
    for (const auto& [k, v] : res->headers) r.headers[Lower(k)] = v;
    return r;
}

}  // namespace sl
