/*
 * Turns sizes, counts and times into text for the person. Sizes and counts take their digits'
 * grouping and decimal sign from locale_of(), which gives US English for a language other than
 * French; times have one fixed form, in local time.
 */
#include "core/browse/readable.h"

#include "core/texts/caption.h"

#include <QDateTime>
#include <array>

namespace ktb {

namespace {

constexpr Words kBytes = {"bytes", "octets"};
constexpr std::array<Words, 6> kUnits = {
    {{"KB", "Ko"}, {"MB", "Mo"}, {"GB", "Go"}, {"TB", "To"}, {"PB", "Po"}, {"EB", "Eo"}}};

} // namespace

QLocale locale_of(Language lng) {
    if (lng == Language::French) return QLocale(QLocale::French, QLocale::France);
    return QLocale(QLocale::English, QLocale::UnitedStates);
}

QString readable_size(std::int64_t bytes, Language lng) {
    const QLocale locale = locale_of(lng);
    if (bytes < 1024 && bytes > -1024) return locale.toString(bytes) + u' ' + words(kBytes, lng);
    double value = static_cast<double>(bytes);
    std::size_t unit = 0;
    // Units step by 1024, so 1536 bytes read 1.5 KB. The largest 64-bit size is about 8 EB, so the
    // last unit is enough.
    value /= 1024;
    // 1023.96 KB would read 1024.0 KB: it is the next unit's 1.0.
    while (unit + 1 < kUnits.size() && (value >= 1023.95 || value <= -1023.95)) {
        value /= 1024;
        ++unit;
    }
    return locale.toString(value, 'f', 1) + u' ' + words(kUnits[unit], lng);
}

QString exact_size(std::int64_t bytes, Language lng) {
    return locale_of(lng).toString(bytes) + u' ' + words(kBytes, lng);
}

QString readable_count(std::int64_t n, Language lng) {
    return locale_of(lng).toString(n);
}

QString readable_time(const Timestamp& t) {
    const QDateTime utc = QDateTime::fromSecsSinceEpoch(t.seconds, Qt::UTC);
    if (!utc.isValid()) return {};
    const QDateTime local = utc.toLocalTime();
    // Checked on the local date, the one shown, as the time zone can move it into another year;
    // "yyyy" has room for four digits.
    if (!local.isValid() || local.date().year() < 1 || local.date().year() > 9999) return {};
    return local.toString(QStringLiteral("yyyy-MM-dd HH:mm"));
}

} // namespace ktb
