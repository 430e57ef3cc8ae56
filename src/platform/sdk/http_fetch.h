#pragma once
// One HTTP GET with the limits a game needs against a server it does not control: a connect
// timeout, a read timeout, a cap on the body size, and an outcome that says plainly what went
// wrong. Plain http:// on any host; no redirects are followed.
#include <cstddef>
#include <map>
#include <string>
#include <string_view>

namespace sl {

struct HttpUrl {
    std::string host;
    int port = 80;
    std::string path = "/";
};

// Parses "http://host[:port][/path]"; returns false with `error` set for anything else.
bool ParseHttpUrl(std::string_view url, HttpUrl& out, std::string& error);

struct HttpFetchLimits {
    double connectTimeoutSeconds = 3;
    double readTimeoutSeconds = 5;
    size_t maxBodyBytes = 256 * 1024;
};

enum class HttpOutcome {
    Response,  // the server answered; see status
    BadUrl,
    Refused,   // nothing listens there, or the host is unknown
    Timeout,   // no connection or no answer in time
    TooLarge,  // the body passed the size cap; it was dropped
    Failed,    // the connection broke, or anything else
};
std::string_view HttpOutcomeName(HttpOutcome o);

struct HttpFetchResult {
    HttpOutcome outcome = HttpOutcome::Failed;
    int status = 0;
    std::string body;
    std::map<std::string, std::string> headers;  // names in lower case
    std::string error;                           // what went wrong, for the log
};

class HttpFetcher {
  public:
    HttpFetcher();
    ~HttpFetcher();
    HttpFetcher(const HttpFetcher&) = delete;
    HttpFetcher& operator=(const HttpFetcher&) = delete;

    // Blocks the calling thread until the answer, a limit or Cancel().
    HttpFetchResult Get(const std::string& url, const std::map<std::string, std::string>& headers,
                        const HttpFetchLimits& limits);
    // From another thread: the running Get returns as soon as it can.
    void Cancel();

  private:
    struct Impl;
    Impl* impl_;
};

}  // namespace sl
