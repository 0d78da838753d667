#include "core/texts/size_text.h"

#include <iterator>

namespace ktb {

QString size_text(std::int64_t bytes, Language lng) {
    const bool french = lng == Language::French;
    if (bytes < 1024) // a negative size is none this shows, but stays what it is
        return QString::number(bytes) + (french ? QStringLiteral(" octets") : QStringLiteral(" bytes"));
    static constexpr const char* kEnglish[] = {"KB", "MB", "GB", "TB", "PB", "EB"};
    static constexpr const char* kFrench[] = {"Ko", "Mo", "Go", "To", "Po", "Eo"};
    // In tenths, rounded half up, without a floating point: exact for any 64-bit size.
    std::size_t unit = 0;
    std::uint64_t scale = 1024;
    while (unit + 1 < std::size(kEnglish) && static_cast<std::uint64_t>(bytes) / scale >= 1024) {
        scale *= 1024;
        ++unit;
    }
    const auto b = static_cast<std::uint64_t>(bytes);
    const std::uint64_t tenths = b / scale * 10 + (b % scale * 10 + scale / 2) / scale;
    QString text = QString::number(tenths / 10) + (french ? u',' : u'.') + QString::number(tenths % 10);
    return text + u' ' + QString::fromLatin1(french ? kFrench[unit] : kEnglish[unit]);
}

} // namespace ktb
