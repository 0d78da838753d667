#pragma once
// What the reader keeps once it starts: its standard output and what it opens for reading, and nothing more.
// No descriptor of the program that started it, no file opened for writing or made, no socket, no other
// program started, no other process touched, no core dump, and a bound on its memory.
#include <cstdint>

namespace ktb {

// Generous: the names of the largest archive, and all the library keeps of them.
inline constexpr std::uint64_t kReaderMemory = std::uint64_t{4} << 30;

// Puts the process under these limits for the rest of its life. Returns true when the system-call filter
// holds; a kernel without one leaves the other limits in place and the reader goes on.
bool confine(std::uint64_t memory = kReaderMemory);

} // namespace ktb
