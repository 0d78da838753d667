#pragma once
// What the system says of this process's memory.

namespace ktb::bench {

// A field of /proc/self/status in kB ("VmRSS" now, "VmHWM" at its highest so far); -1 when it cannot be read.
long status_kb(const char* field);

} // namespace ktb::bench
