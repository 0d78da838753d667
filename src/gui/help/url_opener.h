#pragma once
// Hands a web or mail address to whatever the system opens such addresses with. Tests put a fake in its
// place and read the addresses it was given.
#include <QUrl>

namespace ktb {

class UrlOpener {
public:
    virtual ~UrlOpener() = default;
    // Neither waits for the handler nor reports whether there was one.
    virtual void open(const QUrl& url) = 0;
};

// The system's handler: the web browser, the mail program.
class DesktopUrlOpener final : public UrlOpener {
public:
    void open(const QUrl& url) override;
};

} // namespace ktb
