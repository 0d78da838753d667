#pragma once
// A QByteArray's bytes as a string_view, for the searches that read bytes.
#include <QByteArray>
#include <cstddef>
#include <string_view>

namespace ktb {

// Valid while `bytes` lives and is not changed.
inline std::string_view view_of(const QByteArray& bytes) {
    return {bytes.constData(), static_cast<std::size_t>(bytes.size())};
}

} // namespace ktb
