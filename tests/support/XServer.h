#pragma once

#include <sys/types.h>

#include <string>

namespace kestra::testing {

// An X server of the test's own (Xvfb, on a free display it picks itself), for as long as the
// object lives.
class XServer {
public:
    XServer() = default;
    ~XServer() { stop(); }
    XServer(const XServer&) = delete;
    XServer& operator=(const XServer&) = delete;

    // Starts the server with a screen of width by height; empty when it runs, else why it does
    // not. Each wait for the server's display may take boundMilliseconds, a guard against a hang,
    // not a measure; -1 waits for ever.
    std::string start(int width, int height, int boundMilliseconds = -1);
    void stop();
    // Empty when none runs.
    const std::string& display() const { return display_; }

private:
    pid_t server_ = -1;
    std::string display_;
};

} // namespace kestra::testing
