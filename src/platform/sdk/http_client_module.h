#pragma once
// The HTTP client (the HTTP library and the TLS libraries it links) as a module that the game
// opens only when it fetches something. Most runs never do (the remote configuration comes from
// the bundled document unless an address is set), and loading those libraries took a good part
// of every start. Only http_fetch.cpp uses this.
#include <cstddef>
#include <map>
#include <string>

namespace sl {

// Raised whenever the entries change shape, so that a binary never calls a module of another
// build.
inline constexpr int kHttpClientAbi = 1;

// Beside the binary in the build and under lib/streetline when installed.
inline constexpr const char* kHttpClientModuleFile = "streetline-http.so";

// How a request ended, as the module sees it; http_fetch.cpp turns it into an HttpOutcome.
enum class HttpClientEnd {
    Response,
    TooLarge,
    ConnectTimeout,
    Connection,  // refused, unknown host, or a connect that ran out of time
    Read,        // the read failed or ran out of time
    Other,
};

struct HttpClientAnswer {
    HttpClientEnd end = HttpClientEnd::Other;
    int status = 0;
    std::string body;
    std::map<std::string, std::string> headers;  // as the server wrote the names
    std::string error;                           // the library's words
};

struct HttpClientEntries {
    int abi = kHttpClientAbi;
    // A client for one host; `stop` may be called from another thread while `get` runs.
    void* (*open)(const std::string& host, int port, double connectSeconds,
                  double readSeconds) = nullptr;
    void (*get)(void* client, const std::string& path,
                const std::map<std::string, std::string>& headers, std::size_t maxBodyBytes,
                HttpClientAnswer& answer) = nullptr;
    void (*stop)(void* client) = nullptr;
    void (*close)(void* client) = nullptr;
};

}  // namespace sl

// The one symbol the game looks up in the module.
extern "C" const sl::HttpClientEntries* sl_http_client_entries();
