#pragma once
// Where a UTF-8 character ends, for the readers of names that may be any bytes.
#include <cstddef>
#include <string_view>

namespace ktb {

// The length of the UTF-8 character that begins `text`, 0 when none does (overlong forms, surrogates and
// code points past U+10FFFF included). An ASCII byte is a character of one.
std::size_t utf8_length(std::string_view text);

} // namespace ktb
