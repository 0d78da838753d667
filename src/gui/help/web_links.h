#pragma once
// The three addresses of the Help menu, fixed in the program and read from nowhere else.
#include <QUrl>

namespace ktb {

QUrl author_page_url();
// A page of the author's site: the author's page followed by "/ktb.htm".
QUrl product_page_url();
QUrl author_mailto();

} // namespace ktb
