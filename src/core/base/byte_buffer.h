#pragma once
// Bytes added at the end of a buffer that keeps its memory when cleared. Room is handed out as it is, not
// filled with zeros first as a string's resize() fills it: a walk writes every byte of it straight after.
#include <algorithm>
#include <cstddef>
#include <cstring>
#include <memory>
#include <string_view>

namespace ktb {

class ByteBuffer {
public:
    // Room for `n` more bytes at the end, valid until the next call; they count once added() says so.
    char* room(std::size_t n) {
        if (capacity_ - size_ < n) {
            const std::size_t capacity = std::max(size_ + n, capacity_ * 2);
            auto grown = std::make_unique_for_overwrite<char[]>(capacity);
            if (size_ > 0) std::memcpy(grown.get(), data_.get(), size_);
            data_ = std::move(grown);
            capacity_ = capacity;
        }
        return data_.get() + size_;
    }
    void added(std::size_t n) { size_ += n; }
    void append(std::string_view bytes) {
        if (bytes.empty()) return;
        std::memcpy(room(bytes.size()), bytes.data(), bytes.size());
        size_ += bytes.size();
    }
    void clear() { size_ = 0; }
    // Lets the memory go too.
    void release() {
        data_.reset();
        size_ = capacity_ = 0;
    }

    std::size_t size() const { return size_; }
    std::size_t capacity() const { return capacity_; }
    std::string_view view() const { return {data_.get(), size_}; }
    std::string_view view(std::size_t from, std::size_t to) const { return {data_.get() + from, to - from}; }

private:
    std::unique_ptr<char[]> data_;
    std::size_t size_ = 0;
    std::size_t capacity_ = 0;
};

} // namespace ktb
