// Runs of bytes found a word at a time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

/// The length of the run of bytes at the front of `p` (at most `len`) that
/// holds none of `a`, `b` and `c`: eight bytes at a time, with the usual
/// test for a zero byte in a word, then byte by byte.
inline std::size_t runwithout(const char* p, std::size_t len, char a, char b, char c) {
  constexpr std::uint64_t kOnes = 0x0101010101010101ull;
  constexpr std::uint64_t kHigh = 0x8080808080808080ull;
  const std::uint64_t wa = kOnes * static_cast<unsigned char>(a);
  const std::uint64_t wb = kOnes * static_cast<unsigned char>(b);
  const std::uint64_t wc = kOnes * static_cast<unsigned char>(c);
  std::size_t k = 0;
  for (; k + 8 <= len; k += 8) {
    std::uint64_t w;
    std::memcpy(&w, p + k, 8);
    const std::uint64_t xa = w ^ wa;
    const std::uint64_t xb = w ^ wb;
    const std::uint64_t xc = w ^ wc;
    if ((((xa - kOnes) & ~xa) | ((xb - kOnes) & ~xb) | ((xc - kOnes) & ~xc)) & kHigh) break;
  }
  while (k < len && p[k] != a && p[k] != b && p[k] != c) ++k;
  return k;
}

/// runwithout for five bytes.
inline std::size_t runwithout(const char* p, std::size_t len, char a, char b, char c, char d, char e) {
  constexpr std::uint64_t kOnes = 0x0101010101010101ull;
  constexpr std::uint64_t kHigh = 0x8080808080808080ull;
  const std::uint64_t ws[5] = {kOnes * static_cast<unsigned char>(a), kOnes * static_cast<unsigned char>(b),
                               kOnes * static_cast<unsigned char>(c), kOnes * static_cast<unsigned char>(d),
                               kOnes * static_cast<unsigned char>(e)};
  std::size_t k = 0;
  for (; k + 8 <= len; k += 8) {
    std::uint64_t w;
    std::memcpy(&w, p + k, 8);
    std::uint64_t found = 0;
    for (const std::uint64_t x : ws) found |= ((w ^ x) - kOnes) & ~(w ^ x);
    if (found & kHigh) break;
  }
  while (k < len && p[k] != a && p[k] != b && p[k] != c && p[k] != d && p[k] != e) ++k;
  return k;
}

/// The length of the run of bytes at the front of `p` (at most `len`)
/// without `a`: eight bytes at a time, the first `a` in a word found from
/// the lowest byte the zero-byte test marks, which is exact (only bytes
/// above a zero byte can be marked falsely).
inline std::size_t runwithout(const char* p, std::size_t len, char a) {
  constexpr std::uint64_t kOnes = 0x0101010101010101ull;
  constexpr std::uint64_t kHigh = 0x8080808080808080ull;
  const std::uint64_t wa = kOnes * static_cast<unsigned char>(a);
  std::size_t k = 0;
  for (; k + 8 <= len; k += 8) {
    std::uint64_t w;
    std::memcpy(&w, p + k, 8);
    const std::uint64_t x = w ^ wa;
    const std::uint64_t hit = (x - kOnes) & ~x & kHigh;
    if (hit != 0) {
#if defined(__GNUC__) && defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
      return k + static_cast<std::size_t>(__builtin_ctzll(hit)) / 8;
#else
      break;
#endif
    }
  }
  while (k < len && p[k] != a) ++k;
  return k;
}
