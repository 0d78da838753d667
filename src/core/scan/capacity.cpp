#include "core/scan/capacity.h"

namespace ktb {

namespace {

// The rounding in whole numbers, exact for every 64-bit count where a division in floating point is not.
QString rounded(std::int64_t bytes, std::int64_t unit) {
    std::int64_t q = bytes / unit;
    const std::int64_t r = bytes % unit;
    if (2 * (r < 0 ? -r : r) >= unit) q += bytes < 0 ? -1 : 1;
    const QString digits = q == 0 && bytes < 0 ? QStringLiteral("-0") : QString::number(q);
    return digits.rightJustified(kCapacityWidth, u' ');
}

} // namespace

QString capacity_text(std::int64_t bytes, std::int32_t unit) {
    return rounded(bytes, unit < 1 ? 1 : unit);
}

QString available_text(std::int64_t bytes, std::int32_t unit, std::int32_t threshold) {
    if (unit < 1) unit = 1;
    // bytes / unit < threshold, compared without dividing: the product of two 32-bit numbers fits.
    if (bytes < std::int64_t{threshold} * unit)
        return QStringLiteral("0").rightJustified(kCapacityWidth, u' ');
    return rounded(bytes, unit);
}

} // namespace ktb
