#pragma once
// Writing to a file descriptor, all of it.
#include <span>
#include <string_view>

namespace ktb {

// Writes every byte of `parts`, in their order, to `fd`, many parts a call, through interruptions and short
// writes; returns 0, or the system's error number of the write that failed.
int write_parts(int fd, std::span<const std::string_view> parts);

} // namespace ktb
