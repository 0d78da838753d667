#pragma once
// Puts records read in storage order back into the order of a view. A catalogue is mostly in number order,
// with records here and there a little early; such a record waits until its turn, with a copy of its
// contents while the copies stay under a bound, and its contents are read again when it is due beyond it.
#include "core/catalogue/catalogue.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace ktb {

class InViewOrder {
public:
    using Visit = std::function<void(const WalkedRecord&)>;
    using Lookup = std::function<std::string_view(std::int64_t id)>;
    // The id of each record of the view with its place in the view's order.
    using Places = std::vector<std::pair<std::int64_t, std::uint32_t>>;

    // `order` holds the ids of the view's records in the view's order.
    InViewOrder(const std::vector<std::int64_t>& order, const Visit& visit, const Lookup& lookup,
                std::size_t copy_bound = kCopyBound);
    // `by_id` holds the view's records with their places, ids rising.
    InViewOrder(Places by_id, const Visit& visit, const Lookup& lookup, std::size_t copy_bound = kCopyBound);

    // The next record in storage order (ids rising); it is visited now if it is due, kept until then
    // otherwise, holding `keep` rather than a copy of the contents when it is given (WalkedRecord). A record
    // that is not in the view is passed over.
    void add(const Row& row, std::string_view contents, const std::shared_ptr<const void>& keep = {});
    // Visits the records still waiting, in the view's order, passing over any that never came.
    void finish();

    static constexpr std::size_t kCopyBound = 32 << 20;

private:
    struct Waiting {
        Row row;
        std::string contents;
        bool copied = false;
        std::string_view kept; // the contents `keep` holds in place, when set
        std::shared_ptr<const void> keep;
    };
    static constexpr std::uint32_t kNone = UINT32_MAX;
    void visit_waiting(std::uint32_t slot);
    void visit_due();

    Places by_id_;                       // each id with its place in the view
    std::size_t seen_ = 0;               // in by_id_: the ids storage order passed
    std::vector<std::uint32_t> slot_at_; // for each place: its waiting record, if any
    std::vector<Waiting> slots_;         // kept with their memory, used again
    std::vector<std::uint32_t> free_slots_;
    const Visit& visit_;
    const Lookup& lookup_;
    std::size_t copy_bound_;
    std::size_t copied_bytes_ = 0;
    std::size_t next_ = 0; // the place due
};

} // namespace ktb
