#pragma once
// What kind of file a name holds, told by its extension alone: what fills a medium is shown by these kinds,
// and the catalogue keeps each folder's bytes by them. The lists are kept in the file through those totals,
// so a change to them needs a layout step that reckons the totals again.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace ktb {

enum class FileKind : unsigned char { Pictures, Video, Sound, Documents, Archives, Programs, Other };
inline constexpr std::size_t kFileKinds = 7;

// The kind of a file named `name` (as stored on the medium, or as a contents line has it): by the letters
// after its last dot, ASCII case folded. A name without one, or with one only at its start, is Other.
FileKind file_kind_of(std::string_view name);

// Bytes for each kind, in the order of FileKind.
using KindBytes = std::array<std::int64_t, kFileKinds>;

} // namespace ktb
