#pragma once
// A file's content hash: XXH3-128 of its bytes, the same for the same bytes on any medium, in the order of
// bytes that xxh128sum prints. Every source of a medium hashes through it, so that a folder, an image and an
// archive holding the same file give the same hash.
#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace ktb {

using Digest128 = std::array<std::uint8_t, 16>;

// Takes the bytes of one file a block at a time, in order.
class ContentHasher {
public:
    ContentHasher();
    ~ContentHasher();
    ContentHasher(const ContentHasher&) = delete;
    ContentHasher& operator=(const ContentHasher&) = delete;

    void update(const void* bytes, std::size_t size);
    Digest128 digest() const;
    // Ready for the next file.
    void reset();

private:
    struct State;
    std::unique_ptr<State> state_;
};

// Told the bytes read since the last call.
using HashProgress = std::function<void(std::uint64_t bytes)>;

// Reads files for their hashes one after the other, through one block for all of them: a medium of many small
// files costs no block of memory made anew for each.
class DescriptorHasher {
public:
    DescriptorHasher();
    // The hash of what the descriptor `fd` holds from its current offset to its end, read in large blocks;
    // no value when `stop` was set first, or when the file cannot be read to its end (its errno is in
    // `error`).
    std::optional<Digest128> hash(int fd, const std::atomic<bool>& stop, const HashProgress& progress,
                                  int* error = nullptr);

private:
    std::vector<unsigned char> block_;
    ContentHasher hasher_;
};

// The same, for one file.
std::optional<Digest128> hash_descriptor(int fd, const std::atomic<bool>& stop, const HashProgress& progress,
                                         int* error = nullptr);

} // namespace ktb
