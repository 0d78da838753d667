#pragma once
// Which 64-bit keys were seen, and which at least twice, in little room: a key may be said seen when it was
// not (rarely), never the other way. Each key stands on three places of one block of 64 bytes, so that two
// keys rarely share them all and a look-up costs one read of memory. Several threads may add at once.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <utility>

namespace ktb {

class SeenKeys {
public:
    // A table of at least `places` places, each of one bit, or of two when `counting`.
    SeenKeys(std::uint64_t places, bool counting);
    ~SeenKeys();
    SeenKeys(const SeenKeys&) = delete;
    SeenKeys& operator=(const SeenKeys&) = delete;

    void add(std::uint64_t key) {
        // Each place counts by itself, so that adders at once never lose a count.
        for (int which = 0; which < kPlaces; ++which) {
            const auto [word, bit] = place(key, which);
            const std::atomic_ref<std::uint64_t> w(words_[word]);
            const std::uint64_t once = 1ULL << bit;
            std::uint64_t before = w.load(std::memory_order_relaxed);
            if (!(before & once)) before = w.fetch_or(once, std::memory_order_relaxed);
            if (counting_ && (before & once) && !(before & (once << 1)))
                w.fetch_or(once << 1, std::memory_order_relaxed);
        }
    }
    bool seen(std::uint64_t key) const { return all(key, 0); }
    // Only with `counting`: each of its places was met twice, by it or by another key.
    bool twice(std::uint64_t key) const { return all(key, 1); }
    // Brings the key's block near, for an add() or a look-up soon after: a table larger than the caches makes
    // each of them wait for memory otherwise.
    void prefetch(std::uint64_t key) const { __builtin_prefetch(words_ + block(key) * kBlockWords); }
    // The same before an add(), the block asked for to be written.
    void prefetch_to_add(std::uint64_t key) const {
        __builtin_prefetch(words_ + block(key) * kBlockWords, 1);
    }

private:
    static constexpr std::uint64_t kBlockWords = 8;
    // A third place in the block costs no more reads and halves the keys said seen wrongly, each of which
    // "(copies) duplicates, scale set" then holds and sorts.
    static constexpr int kPlaces = 3;
    std::uint64_t block(std::uint64_t key) const { return shift_ == 64 ? 0 : key >> shift_; }
    // The word and the bit within it of the key's place `which` (below kPlaces), its first bit when
    // counting: places of the block, from low bits of the key the block does not use. Inline and by shifts,
    // since each file of "(copies) duplicates, scale set" asks a few of them.
    std::pair<std::uint64_t, int> place(std::uint64_t key, int which) const {
        const std::uint64_t at = ((key >> (which * 9)) & places_mask_) << (counting_ ? 1 : 0);
        return {block(key) * kBlockWords + (at >> 6), static_cast<int>(at & 63)};
    }
    bool all(std::uint64_t key, int offset) const {
        for (int which = 0; which < kPlaces; ++which) {
            const auto [word, bit] = place(key, which);
            if (!((std::atomic_ref<std::uint64_t>(words_[word]).load(std::memory_order_relaxed) >>
                   (bit + offset)) &
                  1U))
                return false;
        }
        return true;
    }

    int shift_;
    bool counting_;             // a place takes two bits, else one
    std::uint64_t places_mask_; // the places of a block, less one
    std::size_t bytes_;
    std::uint64_t* words_; // read and written through std::atomic_ref
};

} // namespace ktb
