#pragma once
#include "bench.h"

#include <string>

namespace ktb::bench {

// Times Find all as the window runs it, on its thread with the answers queued back: a text found nowhere in
// catalogue `a` against grep over its contents, the first of 10,000 matches, and a text found nowhere in
// five copies of catalogue `b` listed in a settings file against grep over five copies of its contents, and a
// text that one line of every other record of kManyMatches holds against `grep -c -i -F`, idle and with
// another core busy. Returns 0 when its checks pass.
int measure_find_all(const std::string& dir, const Shape& a, const Shape& b);

} // namespace ktb::bench
