/*
 * Serves one document to every GET path and can answer badly on request. The handler copies the
 * document and behaviour under a mutex, then works from the copies, so the setters may be called
 * while requests are being served. Bind must succeed before serving begins; Start then serves on
 * its own thread, while ServeHere blocks the caller. Stop ends either way of serving.
 */
#include "tools/config_server/config_server.h"

#include <httplib.h>

#include <chrono>
#include <cstdio>
#include <thread>

namespace sl {

std::string DocumentTag(const std::string& text) {
    // FNV-1a: enough to tell two versions of one document apart.
    uint64_t h = 1469598103934665603ull;
    // Unsigned, so bytes from 0x80 up are not sign-extended into the high bits of the hash.
    for (unsigned char c : text) {
        h ^= c;
        h *= 1099511628211ull;
    }
    // Two quotes, 16 hex digits and the terminator need 19 bytes. The quotes belong to the tag, as
    // HTTP requires them in an ETag.
    char buf[24];
    std::snprintf(buf, sizeof buf, "\"%016llx\"", static_cast<unsigned long long>(h));
    return buf;
}

struct ConfigServer::Impl {
    httplib::Server server;
    std::thread thread;
    // Guards document and behaviour, which the handler reads on server threads.
    std::mutex mutex;
    std::string document = "{}";
    ConfigServerBehaviour behaviour;
};

ConfigServer::ConfigServer() : impl_(std::make_unique<Impl>()) {
    impl_->server.Get(R"(/.*)", [this](const httplib::Request& req, httplib::Response& res) {
        // Counted before any outcome is chosen, so throttled, failed and 304 answers count too.
        ++requests_;
        std::string doc;
        ConfigServerBehaviour b;
        {
            // Held only for the copies, so a delayed answer does not block the setters. A document
            // set during the delay reaches later requests, not this one.
            std::lock_guard lock(impl_->mutex);
            doc = impl_->document;
            b = impl_->behaviour;
        }
        if (b.delaySeconds > 0) {
            // Sleep in small steps so that stopping the server is not held up.
            auto end = std::chrono::steady_clock::now() +
                       std::chrono::microseconds(int64_t(b.delaySeconds * 1e6));
            while (std::chrono::steady_clock::now() < end && impl_->server.is_running())
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        // The first behaviour that applies wins: throttling, then a failure status, then garbage.
        // With throttleSeconds 5 and failStatus 500, the answer is 429.
        if (b.throttleSeconds > 0) {
            res.status = 429;
            res.set_header("Retry-After", std::to_string(b.throttleSeconds));
            res.set_content("{\"error\":\"too many requests\"}", "application/json");
            return;
        }
        if (b.failStatus != 0) {
            res.status = b.failStatus;
            res.set_content("{\"error\":\"server failure\"}", "application/json");
            return;
        }
        // Status 200 with JSON cut off midway, so a client notices only when it parses the body.
        if (b.garbage) {
            res.status = 200;
            res.set_content("{\"dataNetwork\": \"{\\\"typeMediation\\\": 1,", "application/json");
            return;
        }
        if (b.etag) {
            std::string tag = DocumentTag(doc);
            res.set_header("ETag", tag);
            // The whole header is compared, quotes included, so a client must send the tag back
            // exactly as received. A 304 carries no document.
            if (req.get_header_value("If-None-Match") == tag) {
                res.status = 304;
                return;
            }
        }
        res.status = 200;
        res.set_content(doc, "application/json");
    });
}

ConfigServer::~ConfigServer() {
    // The thread must be joined before Impl is destroyed, since destroying a joinable std::thread
    // terminates the process.
    Stop();
}

void ConfigServer::SetDocument(std::string text) {
    std::lock_guard lock(impl_->mutex);
    impl_->document = std::move(text);
}

void ConfigServer::SetBehaviour(const ConfigServerBehaviour& b) {
    std::lock_guard lock(impl_->mutex);
    impl_->behaviour = b;
}

int ConfigServer::Bind(const std::string& host, int port) {
    if (port == 0)
        port_ = impl_->server.bind_to_any_port(host);
    else
        port_ = impl_->server.bind_to_port(host, port) ? port : -1;
    return port_;
}

void ConfigServer::ServeHere() {
    impl_->server.listen_after_bind();
}

int ConfigServer::Start(const std::string& host, int port) {
    if (Bind(host, port) < 0) return -1;
    impl_->thread = std::thread([this] { impl_->server.listen_after_bind(); });
    // The socket is bound already, so a client connecting now waits in the backlog; this only
    // makes Stop() right after Start() safe.
    for (int i = 0; i < 5000 && !impl_->server.is_running(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    // Also reached if the server is not running after 5000 waits of about 1 ms.
    return port_;
}

void ConfigServer::Stop() {
    impl_->server.stop();
    // Only Start creates a thread; after ServeHere, or on a second Stop, there is nothing to join.
    if (impl_->thread.joinable()) impl_->thread.join();
}

std::string ConfigServer::Url() const {
    return "http://127.0.0.1:" + std::to_string(port_) + "/remote_config.json";
}

}  // namespace sl
