#pragma once
#include <string>

namespace ktb::bench {

// Times the walk of a generated tree of 100,000 files in 3,000 folders into contents lines against `find`
// on the same tree, and the memory the walk takes. Returns 0 when its checks pass.
int bench_scan(const std::string& dir);

} // namespace ktb::bench
