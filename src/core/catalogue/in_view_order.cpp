#include "core/catalogue/in_view_order.h"

#include <algorithm>

namespace ktb {

namespace {
InViewOrder::Places sorted_by_id(const std::vector<std::int64_t>& order) {
    InViewOrder::Places by_id;
    by_id.reserve(order.size());
    for (std::size_t place = 0; place < order.size(); ++place)
        by_id.emplace_back(order[place], static_cast<std::uint32_t>(place));
    std::sort(by_id.begin(), by_id.end());
    return by_id;
}
// `text` in the memory `to` holds, when it is its own.
QString copy_into(QString to, const QString& text) {
    if (text.isEmpty()) return text;
    to.resize(text.size());
    std::copy_n(text.constData(), text.size(), to.data());
    return to;
}
} // namespace

InViewOrder::InViewOrder(const std::vector<std::int64_t>& order, const Visit& visit, const Lookup& lookup,
                         std::size_t copy_bound)
    : InViewOrder(sorted_by_id(order), visit, lookup, copy_bound) {}

InViewOrder::InViewOrder(Places by_id, const Visit& visit, const Lookup& lookup, std::size_t copy_bound)
    : by_id_(std::move(by_id)), slot_at_(by_id_.size(), kNone), visit_(visit), lookup_(lookup),
      copy_bound_(copy_bound) {}

void InViewOrder::add(const Row& row, std::string_view contents, const std::shared_ptr<const void>& keep) {
    while (seen_ < by_id_.size() && by_id_[seen_].first < row.id)
        ++seen_;
    if (seen_ == by_id_.size() || by_id_[seen_].first != row.id) return;
    const std::uint32_t place = by_id_[seen_++].second;
    if (place == next_) {
        visit_(WalkedRecord{row, contents, keep});
        ++next_;
        visit_due();
        return;
    }
    std::uint32_t slot;
    if (free_slots_.empty()) {
        slot = static_cast<std::uint32_t>(slots_.size());
        slots_.emplace_back();
    } else {
        slot = free_slots_.back();
        free_slots_.pop_back();
    }
    Waiting& w = slots_[slot];
    // The texts go into the slot's own memory, not shared with `row`: the walk reads its next row into the
    // same texts, which would allocate anew while a slot shares them.
    QString bas = std::move(w.row.bas), cat = std::move(w.row.cat);
    w.row = row;
    w.row.bas = copy_into(std::move(bas), row.bas);
    w.row.cat = copy_into(std::move(cat), row.cat);
    w.keep = keep;
    w.kept = contents;
    w.copied = !keep && copied_bytes_ + contents.size() <= copy_bound_;
    if (w.copied) {
        w.contents.assign(contents);
        copied_bytes_ += contents.size();
    }
    slot_at_[place] = slot;
}

void InViewOrder::visit_waiting(std::uint32_t slot) {
    Waiting& w = slots_[slot];
    if (w.keep) {
        visit_(WalkedRecord{w.row, w.kept, std::move(w.keep)});
        w.keep.reset();
    } else {
        visit_(WalkedRecord{w.row, w.copied ? std::string_view(w.contents) : lookup_(w.row.id), nullptr});
    }
    if (w.copied) copied_bytes_ -= w.contents.size();
    // A copy of a long contents does not keep its memory once its record is visited.
    if (w.contents.capacity() > 64 * 1024) std::string().swap(w.contents);
    free_slots_.push_back(slot);
}

void InViewOrder::visit_due() {
    for (; next_ < slot_at_.size() && slot_at_[next_] != kNone; ++next_)
        visit_waiting(std::exchange(slot_at_[next_], kNone));
}

void InViewOrder::finish() {
    for (; next_ < slot_at_.size(); ++next_)
        if (slot_at_[next_] != kNone) visit_waiting(std::exchange(slot_at_[next_], kNone));
}

} // namespace ktb
