#pragma once
// A private X server for the tests that start the real program, on a display it chooses itself.
#include <QString>
#include <functional>
#include <sys/types.h>

namespace ktb::test {

// Asks `ready` every 50 ms until it answers yes or `seconds` have passed; says whether it did.
bool wait_for(const std::function<bool()>& ready, int seconds = 30);

class XServer {
public:
    // `screen` as Xvfb takes it: width x height x depth.
    explicit XServer(const char* screen = "1024x768x24");
    ~XServer();
    XServer(const XServer&) = delete;
    XServer& operator=(const XServer&) = delete;
    // ":N", or empty when the server did not start.
    const QString& display() const { return display_; }

private:
    pid_t pid_ = -1;
    QString display_;
};

} // namespace ktb::test
