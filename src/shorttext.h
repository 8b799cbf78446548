// A short piece of text held in 12 bytes: texts of up to 11 bytes, such as
// the last argument of nearly every statement, need no allocation of their
// own; longer ones are held on the heap. Twelve bytes keep a record at 32,
// which packs two to a cache line.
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
  ShortText(ShortText&& o) noexcept {
    std::memcpy(bytes_, o.bytes_, sizeof bytes_);
    o.bytes_[0] = 0;
  }
  ShortText& operator=(const ShortText& o) {
    if (this != &o) assign(o.data(), o.size());
    return *this;
  }
  ShortText& operator=(ShortText&& o) noexcept {
    if (this != &o) {
      release();
      std::memcpy(bytes_, o.bytes_, sizeof bytes_);
      o.bytes_[0] = 0;
    }
    return *this;
  }
  ~ShortText() { release(); }

  /// Replaces the text with `len` bytes from `text`. Throws std::bad_alloc.
  void assign(const char* text, std::size_t len) {
    if (len > kMost) throw std::bad_alloc();
    char* copy = nullptr;
    if (len > kInline) {
      copy = new char[len];
      std::memcpy(copy, text, len);
    }
    release();
    if (copy != nullptr) {
      bytes_[0] = kOnHeap;
      bytes_[1] = static_cast<char>(len & 0xff);
      bytes_[2] = static_cast<char>((len >> 8) & 0xff);
      bytes_[3] = static_cast<char>((len >> 16) & 0xff);
      std::memcpy(bytes_ + 4, &copy, sizeof copy);
    } else {
      bytes_[0] = static_cast<char>(len);
      if (len > 0) std::memcpy(bytes_ + 1, text, len);
    }
  }

  const char* data() const {
    if (!onheap()) return bytes_ + 1;
    const char* p = nullptr;
    std::memcpy(&p, bytes_ + 4, sizeof p);
    return p;
  }
  std::size_t size() const {
    if (!onheap()) return static_cast<unsigned char>(bytes_[0]);
    return static_cast<std::size_t>(static_cast<unsigned char>(bytes_[1])) |
           static_cast<std::size_t>(static_cast<unsigned char>(bytes_[2])) << 8 |
           static_cast<std::size_t>(static_cast<unsigned char>(bytes_[3])) << 16;
  }

  bool operator==(const ShortText& o) const {
    const std::size_t n = size();
    return n == o.size() && std::memcmp(data(), o.data(), n) == 0;
  }

 private:
  static constexpr std::size_t kInline = 11;
  static constexpr std::size_t kMost = (std::size_t{1} << 24) - 1;  // a length in three bytes
  static constexpr char kOnHeap = static_cast<char>(0xff);

  bool onheap() const { return bytes_[0] == kOnHeap; }

  void release() {
    if (onheap()) {
      char* copy = nullptr;
      std::memcpy(&copy, bytes_ + 4, sizeof copy);
      delete[] copy;
    }
    bytes_[0] = 0;
  }

  // The length, then the text; or kOnHeap, the length in three bytes (low
  // byte first) and the address of the heap copy.
  char bytes_[1 + kInline] = {};
};

static_assert(sizeof(ShortText) == 12, "a record stays at 32 bytes");
