/*
 * Reads a number by trimming blanks, taking one sign and gathering digits with an overflow check
 * before each step; require_integer() turns a missing result into an error.
 */
#include "core/base/integer.h"

#include "core/texts/localized_error.h"

namespace ktb {

std::optional<std::int64_t> parse_integer(QStringView text, std::int64_t min, std::int64_t max) {
    qsizetype i = 0, n = text.size();
    while (i < n && text[i] == u' ')
        ++i;
    while (n > i && text[n - 1] == u' ')
        --n;
    bool negative = false;
    if (i < n && (text[i] == u'+' || text[i] == u'-')) {
        negative = text[i] == u'-';
        ++i;
    }
    // Catches an empty text, blanks alone and a sign without digits.
    if (i == n) return std::nullopt;
    // Accumulated as a negative number, whose range reaches one further than the positive one.
    constexpr std::int64_t lowest = std::numeric_limits<std::int64_t>::min();
    std::int64_t value = 0;
    for (; i < n; ++i) {
        const char16_t c = text[i].unicode();
        if (c < u'0' || c > u'9') return std::nullopt;
        const int digit = c - u'0';
        // Division truncates towards zero, which gives the exact limit: at -922337203685477580 a
        // further 8 still fits, while a 9 is refused.
        if (value < (lowest + digit) / 10) return std::nullopt;
        value = value * 10 - digit;
    }
    if (!negative) {
        // The lowest value has no positive counterpart, so negating it would overflow.
        if (value == lowest) return std::nullopt;
        value = -value;
    }
    if (value < min || value > max) return std::nullopt;
    return value;
}

std::int64_t require_integer(QStringView text, std::int64_t min, std::int64_t max) {
    if (const auto v = parse_integer(text, min, max)) return *v;
    throw LocalizedError(Msg::not_integer, QStringLiteral("'%1'").arg(text));
}

} // namespace ktb
