#include "core/records/count_totals.h"

#include "core/texts/language.h"

#include <algorithm>
#include <limits>
#include <stdexcept>
#include <string>

namespace ktb {

namespace {

void add_to(std::int64_t& total, std::int64_t value, const char* field) {
    // A sum can only overflow towards the sign of the value added, so that sign picks the limit
    // named in the message. The builtin stores the wrapped sum even then, and add() has already
    // counted the item: after a throw the Totals must be discarded.
    if (__builtin_add_overflow(total, value, &total))
        throw std::overflow_error(std::string("Σ ") + field + (value > 0 ? " > " : " < ") +
                                  std::to_string(value > 0 ? std::numeric_limits<std::int64_t>::max()
                                                           : std::numeric_limits<std::int64_t>::min()));
}

QString line(const QString& word, std::int64_t view, std::int64_t all, int width) {
    // A figure that fills its field, or outgrows it, keeps a blank before it rather than run into the word;
    // the second one has the blank of " / ".
    const QString first = QString::number(view);
    return word + first.rightJustified(std::max<qsizetype>(width, first.size() + 1), u' ') +
           QStringLiteral(" / ") + QString::number(all).rightJustified(width, u' ');
}

} // namespace

void Totals::add(const Row& row) {
    ++items;
    add_to(capacity, row.cap.value_or(0), "CAP");
    add_to(available, row.dsp.value_or(0), "DSP");
}

QString count_text(const CountWords& words, const Totals& view, const Totals& all) {
    return line(words.items, view.items, all.items, 6) + kLineBreak +
           line(words.capacity, view.capacity, all.capacity, 12) + kLineBreak +
           line(words.available, view.available, all.available, 12);
}

} // namespace ktb
