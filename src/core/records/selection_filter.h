#pragma once
// The selection filter's test of one record: every criterion of the filter dialog, each range with both of
// its ends, the texts with only the ASCII letters folded.
#include "core/base/folded_search.h"
#include "core/catalogue/record.h"

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <limits>
#include <string_view>

namespace ktb {

// The criteria start so that they select every record numbered 1 to 999999, whatever the size of its medium:
// the sizes are counted in bytes by default, and a disk of today holds far more than nine digits of them.
struct FilterCriteria {
    std::int64_t num_lo = 1, num_hi = 999999;
    QString bas; // empty: no test
    QString cat;
    std::int64_t cap_lo = 0, cap_hi = std::numeric_limits<std::int64_t>::max();
    std::int64_t dsp_lo = 0, dsp_hi = std::numeric_limits<std::int64_t>::max();
    QString dsc; // text that one line of the contents must hold; empty: no test
};

class SelectionFilter {
public:
    explicit SelectionFilter(const FilterCriteria& criteria);

    // True when the test reads the contents; without a contents text it never does.
    bool needs_contents() const { return !criteria_.dsc.isEmpty(); }
    // True when the record passes every test. An empty number field, or one holding no integer, reads 0;
    // `contents` is the record's contents as stored (UTF-8, lines split at CR or LF).
    bool selects(const Row& row, std::string_view contents) const;

private:
    bool contents_hold(std::string_view contents) const;

    FilterCriteria criteria_;
    QString bas_upper_, cat_upper_;
    QByteArray dsc_utf8_;
    AsciiFoldedSearch dsc_search_;
    bool dsc_has_break_ = false;
};

} // namespace ktb
