// streetline-config-server: serves a remote configuration document for the game on a local
// port, and can misbehave on purpose to show how the game copes.
#include <CLI/CLI.hpp>
#include <csignal>
#include <fstream>
#include <iostream>
#include <sstream>

#include "tools/config_server/config_server.h"

namespace {
// A signal handler is a plain function and cannot capture the server, so it is reached through
// this pointer.
sl::ConfigServer* gServer = nullptr;
void OnSignal(int) {
    if (gServer) gServer->Stop();
}
}  // namespace

int main(int argc, char** argv) {
    CLI::App app{
        "streetline-config-server: serves the game's remote configuration (one JSON document) "
        "over HTTP. Point the game at it with --remote-config http://HOST:PORT/remote_config.json",
        "streetline-config-server"};
    std::string file = std::string(SL_SOURCE_ASSETS) + "/remote/remote_config.json";
    std::string host = "127.0.0.1", portFile;
    int port = 8642;
    // The options write straight into these fields, so one that is not given keeps its default,
    // which means off for the delay and the failures.
    sl::ConfigServerBehaviour b;
    bool noEtag = false;
    app.add_option("--file", file, "the document to serve (JSON object of string values)");
    app.add_option("--host", host, "address to listen on (default 127.0.0.1)");
    app.add_option("--port", port, "port to listen on; 0 picks a free one (default 8642)")
        ->check(CLI::Range(0, 65535));
    app.add_option("--port-file", portFile, "write the bound port into this file");
    app.add_option("--delay", b.delaySeconds, "answer every request after S seconds")
        ->check(CLI::Range(0.0, 3600.0));
    // The range starts at 1 because 0 means no throttling; in the same way --fail starts at 400,
    // as 0 means no failure.
    app.add_option("--throttle", b.throttleSeconds,
                   "answer 429 Too Many Requests with Retry-After S")
        ->check(CLI::Range(1, 86400));
    app.add_option("--fail", b.failStatus, "answer every request with this HTTP status")
        ->check(CLI::Range(400, 599));
    app.add_flag("--garbage", b.garbage, "send a body that is not JSON");
    app.add_flag("--no-etag", noEtag, "send no ETag and never answer 304");
    // Returns from main on a bad option or --help, before any file or socket is opened.
    CLI11_PARSE(app, argc, argv);
    b.etag = !noEtag;

    // Binary mode keeps the bytes unchanged. The file is read once, so later edits to it are not
    // served until a restart.
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        std::cerr << "streetline-config-server: cannot read " << file << "\n";
        // Exit code 2 means the document could not be read, and 3 below that the address could not
        // be bound.
        return 2;
    }
    std::ostringstream text;
    text << in.rdbuf();

    sl::ConfigServer server;
    server.SetDocument(text.str());
    server.SetBehaviour(b);
    // Binding is separate from serving so that the real port is known, even for --port 0, before
    // it is written and printed.
    if (server.Bind(host, port) < 0) {
        std::cerr << "streetline-config-server: cannot listen on " << host << ":" << port << "\n";
        return 3;
    }
    if (!portFile.empty()) {
        std::ofstream pf(portFile);
        pf << server.port() << "\n";
    }
    // std::endl flushes the line now, because ServeHere blocks until the server stops.
    std::cout << "serving " << file << " on http://" << host << ":" << server.port()
              << "/remote_config.json" << std::endl;
    // Set before the handlers are installed, so a signal they catch finds the server.
    gServer = &server;
    std::signal(SIGINT, OnSignal);
    std::signal(SIGTERM, OnSignal);
    server.ServeHere();
    return 0;
}
