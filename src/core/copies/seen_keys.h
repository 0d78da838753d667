#pragma once
// Which 64-bit keys were seen, and which at least twice, in little room: a key may be said seen when it was
// not (rarely), never the other way. Each key stands on two places of one block of 64 bytes, so that two keys
// rarely share both and a look-up costs one read of memory. Several threads may add at once.
#include <atomic>
#include <cstddef>
#include <cstdint>

namespace ktb {

class SeenKeys {
public:
    // A table of at least `places` places, each of one bit, or of two when `counting`.
    SeenKeys(std::uint64_t places, bool counting);
    ~SeenKeys();
    SeenKeys(const SeenKeys&) = delete;
    SeenKeys& operator=(const SeenKeys&) = delete;

    void add(std::uint64_t key);
    bool seen(std::uint64_t key) const { return all(key, 0); }
    // Only with `counting`: each of its places was met twice, by it or by another key.
    bool twice(std::uint64_t key) const { return all(key, 1); }
    // Brings the key's block near, for an add() or a look-up soon after: a table larger than the caches makes
    // each of them wait for memory otherwise.
    void prefetch(std::uint64_t key) const { __builtin_prefetch(words_ + block(key) * kBlockWords); }

private:
    static constexpr std::uint64_t kBlockWords = 8;
    std::uint64_t block(std::uint64_t key) const { return shift_ == 64 ? 0 : key >> shift_; }
    // The word and the bit within it of the key's place `which` (0 or 1), its first bit when counting.
    void place(std::uint64_t key, int which, std::uint64_t& word, int& bit) const;
    bool all(std::uint64_t key, int offset) const;

    int shift_;
    int width_; // bits a place takes
    std::size_t bytes_;
    std::uint64_t* words_; // read and written through std::atomic_ref
};

} // namespace ktb
