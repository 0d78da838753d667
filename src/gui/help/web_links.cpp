#include "gui/help/web_links.h"

namespace ktb {

namespace {

// Until the project has pages of its own, the addresses stand on a domain kept for examples.
constexpr char kAuthorPage[] = "https://example.org/kartabel-author";
constexpr char kAuthorMail[] = "mailto:kartabel-author@example.org";

} // namespace

QUrl author_page_url() {
    return QUrl(QString::fromLatin1(kAuthorPage));
}

QUrl product_page_url() {
    return QUrl(QString::fromLatin1(kAuthorPage) + QStringLiteral("/ktb.htm"));
}

QUrl author_mailto() {
    return QUrl(QString::fromLatin1(kAuthorMail));
}

} // namespace ktb
