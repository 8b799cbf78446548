// A short piece of text held in 16 bytes: texts of up to 12 bytes, such as
// the last argument of nearly every statement, need no allocation of their
// own; longer ones are held on the heap.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <new>
#include <utility>

class ShortText {
 public:
  ShortText() = default;
  ShortText(const ShortText& o) { assign(o.data(), o.size()); }
  ShortText(ShortText&& o) noexcept : len_(o.len_) {
    std::memcpy(bytes_, o.bytes_, sizeof bytes_);
    o.len_ = 0;
  }
  ShortText& operator=(const ShortText& o) {
    if (this != &o) assign(o.data(), o.size());
    return *this;
  }
  ShortText& operator=(ShortText&& o) noexcept {
    if (this != &o) {
      release();
      len_ = o.len_;
      std::memcpy(bytes_, o.bytes_, sizeof bytes_);
      o.len_ = 0;
    }
    return *this;
  }
  ~ShortText() { release(); }

  /// Replaces the text with `len` bytes from `text`. Throws std::bad_alloc.
  void assign(const char* text, std::size_t len) {
    if (len > UINT32_MAX) throw std::bad_alloc();
    char* copy = nullptr;
    if (len > kInline) {
      copy = new char[len];
      std::memcpy(copy, text, len);
    }
    release();
    len_ = static_cast<std::uint32_t>(len);
    if (copy != nullptr) {
      std::memcpy(bytes_, &copy, sizeof copy);
    } else if (len > 0) {
      std::memcpy(bytes_, text, len);
    }
  }

  const char* data() const {
    if (len_ <= kInline) return bytes_;
    const char* p = nullptr;
    std::memcpy(&p, bytes_, sizeof p);
    return p;
  }
  std::size_t size() const { return len_; }

  bool operator==(const ShortText& o) const { return len_ == o.len_ && std::memcmp(data(), o.data(), len_) == 0; }

 private:
  static constexpr std::size_t kInline = 12;

  void release() {
    if (len_ > kInline) delete[] const_cast<char*>(data());
    len_ = 0;
  }

  std::uint32_t len_ = 0;
  char bytes_[kInline] = {};  // the text, or the address of its heap copy
};
