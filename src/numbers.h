// Reading and writing the numbers of a statement, as the C library's
// "%f", "%d" and "%.1f" do, without overflow.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>

/// White space as the C library's isspace sees it in the "C" locale: what
/// "%f", "%d" and atol skip before a number.
inline bool iscspace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// Defined here, in line, for the statement reader, which reads five
// numbers a statement: the digits of a number are found eight bytes at a
// time where the text goes on for a word or two.
namespace numbersdetail {

// Eight bytes at a time: the digits at the front of eight bytes of text,
// and their value. The first byte is the lowest of the word.
inline std::uint64_t load8(const char* p) {
  std::uint64_t w;
  std::memcpy(&w, p, 8);
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
  w = __builtin_bswap64(w);
#endif
  return w;
}

constexpr std::uint64_t kEach = 0x0101010101010101ull;

// How many of the eight bytes of `w` are digits before the first that is
// none (8 when all are). With '0' taken out by exclusive or, a digit leaves
// 0 to 9, which adding 0x76 keeps below 0x80, and any other byte gets its
// top bit set, by the sum or by itself; only a byte of 0x8a or more carries
// into the next, and that byte is marked itself, so the first mark is
// exact.
inline unsigned digitrun(std::uint64_t w) {
  const std::uint64_t x = w ^ (kEach * '0');
  const std::uint64_t stops = ((x + kEach * 0x76) | x) & (kEach * 0x80);
  if (stops == 0) return 8;
#if defined(__GNUC__)
  return static_cast<unsigned>(__builtin_ctzll(stops)) / 8;
#else
  unsigned n = 0;
  for (std::uint64_t m = stops; (m & 0x80) == 0; m >>= 8) ++n;
  return n;
#endif
}

// The value of the first `n` bytes of `w` (1 to 8), which are digits: they
// are moved to the top of the word, below them zeros as leading digits,
// and summed in pairs, fours and eights.
inline std::uint32_t digitsvalue(std::uint64_t w, unsigned n) {
  std::uint64_t x = ((w ^ (kEach * '0')) << (8 * (8 - n))) & (kEach * 0x0f);
  x = (x * 10 + (x >> 8)) & 0x00ff00ff00ff00ffull;
  x = (x * 100 + (x >> 16)) & 0x0000ffff0000ffffull;
  return static_cast<std::uint32_t>(x * 10000 + (x >> 32));
}

// The powers of ten a value of up to seven digits is made with.
constexpr std::uint32_t kTens[] = {1, 10, 100, 1000, 10000, 100000, 1000000, 10000000};

}  // namespace numbersdetail

/// Reads a plain decimal at the front of [p, end): an optional sign, digits
/// and an optional point with digits after it, whose digits make an integer
/// of at most 2^24 with at most 10 of them after the point. Such a decimal
/// is rounded exactly by one float division, as strtof rounds it. Returns
/// where it ends and stores its value in `v`, or returns null (and leaves
/// `v`) when the text does not start with one.
inline const char* readplainfloat(const char* p, const char* end, float& v) {
  // M and 10^k are exact floats, so one float division rounds M / 10^k
  // correctly.
  static constexpr float kPow10[] = {1e0f, 1e1f, 1e2f, 1e3f, 1e4f, 1e5f, 1e6f, 1e7f, 1e8f, 1e9f, 1e10f};
  bool negative = false;
  if (p < end && (*p == '+' || *p == '-')) negative = *p++ == '-';
  // Where the text goes on for two words, its digits are found eight at a
  // time: up to seven of them in all make an integer below 2^24, which
  // needs no bound.
  if (end - p >= 17) {
    const std::uint64_t w = numbersdetail::load8(p);
    const unsigned a = numbersdetail::digitrun(w);
    if (a < 8) {
      std::uint32_t m = a > 0 ? numbersdetail::digitsvalue(w, a) : 0;
      unsigned b = 0;
      const char* stop = p + a;
      if (*stop == '.') {
        const std::uint64_t f = numbersdetail::load8(stop + 1);
        b = numbersdetail::digitrun(f);
        if (b > 0 && a + b <= 7) m = m * numbersdetail::kTens[b] + numbersdetail::digitsvalue(f, b);
        stop += 1 + b;
      }
      if (a + b <= 7) {
        if (a + b == 0) return nullptr;
        const float f = static_cast<float>(m) / kPow10[b];
        v = negative ? -f : f;
        return stop;
      }
    }
  }
  // m stays at most 2^24 before each step, so it never overflows.
  std::uint32_t m = 0;
  const char* const whole = p;
  for (; p < end; ++p) {
    const unsigned d = static_cast<unsigned>(static_cast<unsigned char>(*p)) - unsigned{'0'};
    if (d > 9) break;
    m = m * 10 + d;
    if (m > (1u << 24)) return nullptr;
  }
  auto digits = p - whole;
  std::ptrdiff_t fraction = 0;
  if (p < end && *p == '.') {
    const char* const point = ++p;
    for (; p < end; ++p) {
      const unsigned d = static_cast<unsigned>(static_cast<unsigned char>(*p)) - unsigned{'0'};
      if (d > 9) break;
      m = m * 10 + d;
      if (m > (1u << 24)) return nullptr;
    }
    fraction = p - point;
    if (fraction > 10) return nullptr;
    digits += fraction;
  }
  if (digits == 0) return nullptr;
  const float f = static_cast<float>(m) / kPow10[fraction];
  v = negative ? -f : f;
  return p;
}

/// Reads a float as "%f" does: leading white space, then the longest prefix
/// that strtof takes, in single precision. No number gives +0.
float readfloat(const char* tok, std::size_t len);

/// Reads an integer as "%d" does: leading white space, an optional sign, the
/// decimal digits. No digits give 0; a value beyond 32 bits is held at the
/// nearest bound.
std::int32_t readint(const char* tok, std::size_t len);

/// Reads an integer as readint does from the front of [p, end), and sets
/// `stop` to where the reading stopped: past the white space, sign and
/// digits it took.
inline std::int32_t readintprefix(const char* p, const char* end, const char*& stop) {
  while (p < end && iscspace(*p)) ++p;
  bool negative = false;
  if (p < end && (*p == '+' || *p == '-')) negative = *p++ == '-';
  // Up to seven digits, where the text goes on for a word, are read eight
  // bytes at a time: they fit any bound.
  if (end - p >= 8) {
    const std::uint64_t w = numbersdetail::load8(p);
    const unsigned n = numbersdetail::digitrun(w);
    if (n < 8) {
      stop = p + n;
      if (n == 0) return 0;
      const auto v = static_cast<std::int32_t>(numbersdetail::digitsvalue(w, n));
      return negative ? -v : v;
    }
  }
  // Accumulate as a negative value so that the lowest bound fits exactly.
  constexpr std::int64_t kLow = std::numeric_limits<std::int32_t>::min();
  std::int64_t v = 0;
  for (; p < end && *p >= '0' && *p <= '9'; ++p) {
    if (v > kLow * 2) v = v * 10 - (*p - '0');  // stops growing once far past the bound
  }
  stop = p;
  if (!negative) v = -v;
  if (v < kLow) return std::numeric_limits<std::int32_t>::min();
  if (v > std::numeric_limits<std::int32_t>::max()) return std::numeric_limits<std::int32_t>::max();
  return static_cast<std::int32_t>(v);
}

/// Writes `v` as "%.1f" does into `out` (room for kFloatTextMax bytes), with
/// NaN and infinity as "nan", "-nan", "inf" and "-inf"; returns the length.
constexpr std::size_t kFloatTextMax = 64;
std::size_t formatfloat(float v, char* out);

/// Writes `v` in decimal into `out` (room for 21 bytes); returns the length.
std::size_t formatint(std::int64_t v, char* out);
