#include "core/copies/seen_keys.h"

#include <algorithm>
#include <bit>
#include <new>
#include <sys/mman.h>

namespace ktb {

SeenKeys::SeenKeys(std::uint64_t places, bool counting)
    : counting_(counting), places_mask_(kBlockWords * 64 / (counting ? 2 : 1) - 1) {
    const std::uint64_t width = counting ? 2 : 1;
    constexpr std::uint64_t kBlockBits = kBlockWords * 64;
    const std::uint64_t blocks = std::bit_ceil(std::max<std::uint64_t>(places * width / kBlockBits, 1));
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

} // namespace ktb
