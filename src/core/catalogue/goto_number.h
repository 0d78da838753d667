#pragma once
// Going to a record by its number. The walk runs in one batch, so the window shows only the record it ends
// on.
#include <cstdint>

namespace ktb {

class Query;

// Makes current the first record of the view whose number (an empty one reads 0) is at least n. When none is,
// the walk ends on the last record with the end flag set. An empty view is left as it is. A number that is
// no integer stops the walk on its record with an error.
void goto_number(Query& q, std::int64_t n);

} // namespace ktb
