#include "core/copies/seen_keys.h"

#include <algorithm>
#include <bit>
#include <new>
#include <sys/mman.h>

namespace ktb {

SeenKeys::SeenKeys(std::uint64_t places, bool counting) : width_(counting ? 2 : 1) {
    constexpr std::uint64_t kBlockBits = kBlockWords * 64;
    const std::uint64_t blocks =
        std::bit_ceil(std::max<std::uint64_t>(places * static_cast<std::uint64_t>(width_) / kBlockBits, 1));
    // The block is the key's highest bits; a shift of 64 stands for none.
    shift_ = 64 - std::countr_zero(blocks);
    bytes_ = blocks * kBlockWords * sizeof(std::uint64_t);
    // Pages the system hands over cleared; large ones where it can, since the look-ups land anywhere in the
    // table and small pages would make each of them look its page up too.
    void* at = ::mmap(nullptr, bytes_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (at == MAP_FAILED) throw std::bad_alloc();
    ::madvise(at, bytes_, MADV_HUGEPAGE);
    words_ = static_cast<std::uint64_t*>(at);
}

SeenKeys::~SeenKeys() {
    ::munmap(words_, bytes_);
}

void SeenKeys::place(std::uint64_t key, int which, std::uint64_t& word, int& bit) const {
    // Two places of the block, from low bits of the key the block does not use.
    const int per_block = static_cast<int>(kBlockWords * 64) / width_;
    const int at = static_cast<int>((key >> (which * 9)) & static_cast<std::uint64_t>(per_block - 1));
    word = block(key) * kBlockWords + static_cast<std::uint64_t>(at * width_ / 64);
    bit = at * width_ % 64;
}

void SeenKeys::add(std::uint64_t key) {
    // Each place counts by itself, so that adders at once never lose a count.
    for (int which = 0; which < 2; ++which) {
        std::uint64_t word = 0;
        int bit = 0;
        place(key, which, word, bit);
        const std::atomic_ref<std::uint64_t> w(words_[word]);
        const std::uint64_t once = 1ULL << bit;
        std::uint64_t before = w.load(std::memory_order_relaxed);
        if (!(before & once)) before = w.fetch_or(once, std::memory_order_relaxed);
        if (width_ == 2 && (before & once) && !(before & (once << 1)))
            w.fetch_or(once << 1, std::memory_order_relaxed);
    }
}

bool SeenKeys::all(std::uint64_t key, int offset) const {
    for (int which = 0; which < 2; ++which) {
        std::uint64_t word = 0;
        int bit = 0;
        place(key, which, word, bit);
        if (!((std::atomic_ref<std::uint64_t>(words_[word]).load(std::memory_order_relaxed) >>
               (bit + offset)) &
              1U))
            return false;
    }
    return true;
}

} // namespace ktb
