/*
 * Feeds bytes to an XXH3-128 streaming state and hands out the digest as sixteen bytes.
 * DescriptorHasher::hash() resets its hasher, then passes each block it reads to update() until
 * read() reports the end, so one object serves many files in turn. hash_descriptor() does the same
 * with an object made for the one call.
 */
#include "core/base/content_hash.h"

#include <cerrno>
#include <new>
#include <unistd.h>
#include <vector>
#include <xxhash.h>

namespace ktb {

namespace {
// Large enough that the system's copy, not the calls, sets the pace; small enough to stay in the caches.
constexpr std::size_t kBlock = 1 << 18;
} // namespace

struct ContentHasher::State {
    XXH3_state_t* xxh = XXH3_createState();
    ~State() { XXH3_freeState(xxh); }
};

ContentHasher::ContentHasher() : state_(std::make_unique<State>()) {
    // XXH3_createState() gives null when memory runs out, and reset() must not be handed that.
    if (!state_->xxh) throw std::bad_alloc();
    reset();
}

ContentHasher::~ContentHasher() = default;

void ContentHasher::update(const void* bytes, std::size_t size) {
    XXH3_128bits_update(state_->xxh, bytes, size);
}

Digest128 ContentHasher::digest() const {
    XXH128_canonical_t canonical;
    // The canonical form is big-endian, so the array is the same on every processor.
    XXH128_canonicalFromHash(&canonical, XXH3_128bits_digest(state_->xxh));
    Digest128 out;
    static_assert(sizeof canonical.digest == sizeof out);
    for (std::size_t i = 0; i < out.size(); ++i)
        out[i] = canonical.digest[i];
    return out;
}

void ContentHasher::reset() {
    XXH3_128bits_reset(state_->xxh);
}

DescriptorHasher::DescriptorHasher() : block_(kBlock) {}

std::optional<Digest128> DescriptorHasher::hash(int fd, const std::atomic<bool>& stop,
                                                const HashProgress& progress, int* error) {
    // A file stopped or failed midway leaves its bytes in the state; they would otherwise enter
    // this hash.
    hasher_.reset();
    for (;;) {
        if (stop.load(std::memory_order_relaxed)) return std::nullopt;
        const ssize_t n = ::read(fd, block_.data(), block_.size());
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            if (error) *error = errno;
            return std::nullopt;
        }
        // An empty file ends here on the first read, with the hash of no bytes.
        if (n == 0) return hasher_.digest();
        hasher_.update(block_.data(), static_cast<std::size_t>(n));
        if (progress) progress(static_cast<std::uint64_t>(n));
    }
}

std::optional<Digest128> hash_descriptor(int fd, const std::atomic<bool>& stop, const HashProgress& progress,
                                         int* error) {
    return DescriptorHasher().hash(fd, stop, progress, error);
}

} // namespace ktb
