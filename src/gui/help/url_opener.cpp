#include "gui/help/url_opener.h"

#include <QDesktopServices>

namespace ktb {

void DesktopUrlOpener::open(const QUrl& url) {
    // A missing handler shows nothing: the link is a courtesy, not a command that can fail.
    QDesktopServices::openUrl(url);
}

} // namespace ktb
