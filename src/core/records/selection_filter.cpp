#include "core/records/selection_filter.h"

#include "core/base/bytes_view.h"
#include "core/base/text_fold.h"

namespace ktb {

SelectionFilter::SelectionFilter(const FilterCriteria& criteria)
    : criteria_(criteria), bas_upper_(fold_upper_ascii(criteria.bas)),
      cat_upper_(fold_upper_ascii(criteria.cat)), dsc_utf8_(criteria.dsc.toUtf8()),
      dsc_search_(view_of(dsc_utf8_)),
      dsc_has_break_(criteria.dsc.contains(u'\n') || criteria.dsc.contains(u'\r')) {}

bool SelectionFilter::contents_hold(std::string_view contents) const {
    // A line never holds a line break. Without one in the text, a match in the whole contents lies within
    // one line, so the contents are searched whole, in one sweep.
    if (dsc_has_break_) return false;
    return dsc_search_.in(contents);
}

bool SelectionFilter::selects(const Row& row, std::string_view contents) const {
    // The tests have no side effects: the first one a record fails decides, and the costly contents search
    // comes last.
    const auto in = [](std::int64_t v, std::int64_t lo, std::int64_t hi) { return v >= lo && v <= hi; };
    const FilterCriteria& c = criteria_;
    return in(row.num.value_or(0), c.num_lo, c.num_hi) &&
           (c.bas.isEmpty() || contains_folded(row.bas, bas_upper_)) &&
           (c.cat.isEmpty() || contains_folded(row.cat, cat_upper_)) &&
           in(row.cap.value_or(0), c.cap_lo, c.cap_hi) && in(row.dsp.value_or(0), c.dsp_lo, c.dsp_hi) &&
           (c.dsc.isEmpty() || contents_hold(contents));
}

} // namespace ktb
