#pragma once
// The project's remote configuration server: serves one JSON document over HTTP with an ETag
// (answering 304 to a matching If-None-Match), and on request misbehaves the ways a real
// server does: answers slowly, throttles with 429 + Retry-After, fails with a status, or sends
// a body that is not JSON. The game's tests run it on a loopback port; the
// streetline-config-server binary wraps it for players and manual checks.
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

namespace sl {

struct ConfigServerBehaviour {
    double delaySeconds = 0;  // wait this long before answering
    int throttleSeconds = 0;  // > 0: answer 429 with this Retry-After
    int failStatus = 0;       // != 0: answer with this status and no document
    bool garbage = false;     // send a body that is not JSON
    bool etag = true;         // send an ETag and honour If-None-Match
};

class ConfigServer {
  public:
    ConfigServer();
    ~ConfigServer();
    ConfigServer(const ConfigServer&) = delete;
    ConfigServer& operator=(const ConfigServer&) = delete;

    void SetDocument(std::string text);
    void SetBehaviour(const ConfigServerBehaviour& b);
    // Binds `host` at `port` (0: any free port) and serves on a thread of its own. Returns the
    // bound port, or -1 when it cannot bind.
    int Start(const std::string& host = "127.0.0.1", int port = 0);
    // Serves on the calling thread until Stop() (the binary's way).
    int Bind(const std::string& host, int port);
    void ServeHere();
    void Stop();
    int port() const { return port_; }
    int64_t requests() const { return requests_.load(); }
    // "http://127.0.0.1:PORT/remote_config.json"
    std::string Url() const;

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
    int port_ = -1;
    std::atomic<int64_t> requests_{0};
};

// A short stable tag of the document's bytes.
std::string DocumentTag(const std::string& text);

}  // namespace sl
