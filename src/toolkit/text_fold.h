#pragma once
// Case folding of the ASCII letters only: catalogue paths and names compare this way, so that an accented
// letter never equals its capital the way the system's locale-aware folding would have it.
#include <QString>

namespace ktb {

// a-z become A-Z; every other character is left as it is.
QString fold_upper_ascii(const QString& text);
// A-Z become a-z; every other character is left as it is.
QString fold_lower_ascii(const QString& text);

} // namespace ktb
