#pragma once
#include "bench.h"

#include <string>

namespace ktb::bench {

// Times Go for a generated folder of 10,000 files against the shape's catalogue, shown in number order,
// beside the Find that finds nothing on the same catalogue in the same run. Returns 0 when its checks pass.
int measure_verify(const std::string& dir, const Shape& shape);

} // namespace ktb::bench
