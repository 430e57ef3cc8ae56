// The HTTP client module (http_client_module.h): built on its own, never part of the engine
// library, so that only this file links the HTTP library.
#include "platform/sdk/http_client_module.h"

#include <httplib.h>

#include <chrono>
#include <cstdint>

namespace sl {
namespace {

// Keeps a timeout between 1 ms and one hour, so 3 becomes 3000000. The negated test also catches
// NaN, which would otherwise reach the integer cast.
std::chrono::microseconds Micros(double seconds) {
    if (!(seconds > 0)) seconds = 0.001;
    if (seconds > 3600) seconds = 3600;
    return std::chrono::microseconds(int64_t(seconds * 1e6));
}

// The caller owns the returned client and must hand it to Close once no Get or Stop is using it.
void* Open(const std::string& host, int port, double connectSeconds, double readSeconds) {
    auto* client = new httplib::Client(host, port);
    client->set_connection_timeout(Micros(connectSeconds));
    client->set_read_timeout(Micros(readSeconds));
    client->set_write_timeout(Micros(readSeconds));
    client->set_follow_location(false);
    client->set_keep_alive(false);
    return client;
}

void Get(void* c, const std::string& path, const std::map<std::string, std::string>& headers,
         std::size_t maxBodyBytes, HttpClientAnswer& a) {
    auto& client = *static_cast<httplib::Client*>(c);
    httplib::Headers h;
    for (const auto& [k, v] : headers) h.emplace(k, v);
    bool tooLarge = false;
    std::string body;
    httplib::Result res = client.Get(
        path, h, [&](const httplib::Response&) { return true; },
        [&](const char* data, size_t len) {
            // A body of exactly maxBodyBytes passes. With a cap of 100 and 90 bytes held, a chunk
            // of 11 is refused whole, and returning false ends the transfer.
            if (body.size() + len > maxBodyBytes) {
                tooLarge = true;
                return false;
            }
            body.append(data, len);
            return true;
        });
    // Tested before the result, because a transfer ended by the receiver also comes back as an
    // error.
    if (tooLarge) {
        a.end = HttpClientEnd::TooLarge;
        return;
    }
    if (!res) {
        const httplib::Error e = res.error();
        a.error = httplib::to_string(e);
        a.end = e == httplib::Error::ConnectionTimeout ? HttpClientEnd::ConnectTimeout
                : e == httplib::Error::Connection      ? HttpClientEnd::Connection
                : e == httplib::Error::Read            ? HttpClientEnd::Read
                                                       : HttpClientEnd::Other;
        return;
    }
    a.end = HttpClientEnd::Response;
    a.status = res->status;
    a.body = std::move(body);
    // A header sent twice under the same name keeps only the last value.
    for (const auto& [k, v] : res->headers) a.headers[k] = v;
}

void Stop(void* c) {
    static_cast<httplib::Client*>(c)->stop();
}

void Close(void* c) {
    delete static_cast<httplib::Client*>(c);
}

}  // namespace
}  // namespace sl

extern "C" const sl::HttpClientEntries* sl_http_client_entries() {
    // Built once and valid while the module stays loaded. The abi field gets its value from its
    // default initializer, so it carries the number this module was built with.
    static const sl::HttpClientEntries entries = [] {
        sl::HttpClientEntries e;
        e.open = &sl::Open;
        e.get = &sl::Get;
        e.stop = &sl::Stop;
        e.close = &sl::Close;
        return e;
    }();
    return &entries;
}
