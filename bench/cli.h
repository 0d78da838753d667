#pragma once
#include "bench.h"

#include <string>

namespace ktb::bench {

// Times the command ktb as a script runs it on the shape's catalogue: a find that finds nothing against
// `grep -c -i` over the same contents lines, a find of one line in each of half the records of kManyMatches
// against `grep -c -i -F`, the detailed listing against sqlite3's dump of every contents, and the start of
// `ktb --version`. Returns 0 when its checks pass.
int measure_cli(const std::string& dir, const Shape& shape);

} // namespace ktb::bench
