#include "numbers.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>
#include <string_view>

namespace {

// strtof on a terminated text. When it reads nothing the value is +0:
// some C libraries give -0 after a lone minus sign.
float strtofnumber(const char* text) {
  char* end = nullptr;
  float v = std::strtof(text, &end);
  return end == text ? 0.0f : v;
}

// strtof on a copy that ends where the token does.
float strtofcopy(const char* tok, std::size_t len) {
  char text[128];
  if (len < sizeof text) {
    std::memcpy(text, tok, len);
    text[len] = '\0';
    return strtofnumber(text);
  }
  return strtofnumber(std::string(tok, len).c_str());
}

// Eight bytes at a time: the digits at the front of eight bytes of text,
// and their value. The first byte is the lowest of the word.
std::uint64_t load8(const char* p) {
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
unsigned digitrun(std::uint64_t w) {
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
std::uint32_t digitsvalue(std::uint64_t w, unsigned n) {
  std::uint64_t x = ((w ^ (kEach * '0')) << (8 * (8 - n))) & (kEach * 0x0f);
  x = (x * 10 + (x >> 8)) & 0x00ff00ff00ff00ffull;
  x = (x * 100 + (x >> 16)) & 0x0000ffff0000ffffull;
  return static_cast<std::uint32_t>(x * 10000 + (x >> 32));
}

// The powers of ten a value of up to seven digits is made with.
constexpr std::uint32_t kTens[] = {1, 10, 100, 1000, 10000, 100000, 1000000, 10000000};

}  // namespace

const char* readplainfloat(const char* p, const char* end, float& v) {
  // M and 10^k are exact floats, so one float division rounds M / 10^k
  // correctly.
  static constexpr float kPow10[] = {1e0f, 1e1f, 1e2f, 1e3f, 1e4f, 1e5f, 1e6f, 1e7f, 1e8f, 1e9f, 1e10f};
  bool negative = false;
  if (p < end && (*p == '+' || *p == '-')) negative = *p++ == '-';
  // Where the text goes on for two words, its digits are found eight at a
  // time: up to seven of them in all make an integer below 2^24, which
  // needs no bound.
  if (end - p >= 17) {
    const std::uint64_t w = load8(p);
    const unsigned a = digitrun(w);
    if (a < 8) {
      std::uint32_t m = a > 0 ? digitsvalue(w, a) : 0;
      unsigned b = 0;
      const char* stop = p + a;
      if (*stop == '.') {
        const std::uint64_t f = load8(stop + 1);
        b = digitrun(f);
        if (b > 0 && a + b <= 7) m = m * kTens[b] + digitsvalue(f, b);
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

float readfloat(const char* tok, std::size_t len) {
  // Fast path for plain decimals. Anything else goes to strtof: no digits
  // (inf, nan, a lone point), too many digits, and a plain decimal that goes
  // on as a hex number or with an exponent.
  const char* p = tok;
  const char* end = tok + len;
  while (p < end && iscspace(*p)) ++p;
  float v = 0.0f;
  const char* stop = readplainfloat(p, end, v);
  if (stop == nullptr ||
      (stop < end && (*stop == 'e' || *stop == 'E' || *stop == 'x' || *stop == 'X' || *stop == 'p' || *stop == 'P'))) {
    return strtofcopy(tok, len);
  }
  return v;
}

std::int32_t readint(const char* tok, std::size_t len) {
  const char* stop = nullptr;
  return readintprefix(tok, tok + len, stop);
}

std::int32_t readintprefix(const char* p, const char* end, const char*& stop) {
  while (p < end && iscspace(*p)) ++p;
  bool negative = false;
  if (p < end && (*p == '+' || *p == '-')) negative = *p++ == '-';
  // Up to seven digits, where the text goes on for a word, are read eight
  // bytes at a time: they fit any bound.
  if (end - p >= 8) {
    const std::uint64_t w = load8(p);
    const unsigned n = digitrun(w);
    if (n < 8) {
      stop = p + n;
      if (n == 0) return 0;
      const auto v = static_cast<std::int32_t>(digitsvalue(w, n));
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

namespace {

// "00" to "99", for writing two digits at a time.
constexpr char kPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

// The number of decimal digits of u.
std::size_t digitcount(std::uint64_t u) {
#if defined(__GNUC__)
  // From the bits u takes: 1233 / 4096 is just below log10(2), so t is the
  // digits of 2^bits less one, or one fewer, and u itself tells which. u | 1
  // has the bits and the digits of u, and is never 0.
  static constexpr std::uint64_t kPowers[] = {1,
                                              10,
                                              100,
                                              1000,
                                              10000,
                                              100000,
                                              1000000,
                                              10000000,
                                              100000000,
                                              1000000000,
                                              10000000000ull,
                                              100000000000ull,
                                              1000000000000ull,
                                              10000000000000ull,
                                              100000000000000ull,
                                              1000000000000000ull,
                                              10000000000000000ull,
                                              100000000000000000ull,
                                              1000000000000000000ull,
                                              10000000000000000000ull};
  const std::uint64_t v = u | 1;
  const auto bits = static_cast<std::size_t>(64 - __builtin_clzll(v));
  const std::size_t t = (bits * 1233) >> 12;
  return t + (v >= kPowers[t] ? 1 : 0);
#else
  std::size_t n = 1;
  for (std::uint64_t bound = 10; u >= bound; bound *= 10) {
    ++n;
    if (n == 20) break;  // 10^20 does not fit: every value from 10^19 up has 20 digits
  }
  return n;
#endif
}

// Writes the `n` digits of u, ending at `end`, two at a time from the last.
// In 32 bits where u fits them, whose divisions are cheaper.
template <class Unsigned>
inline void putdigits(Unsigned u, char* end) {
  char* p = end;
  while (u >= 100) {
    const auto pair = static_cast<std::size_t>(u % 100);
    u /= 100;
    p -= 2;
    std::memcpy(p, kPairs + 2 * pair, 2);
  }
  if (u >= 10) {
    std::memcpy(p - 2, kPairs + 2 * static_cast<std::size_t>(u), 2);
  } else {
    p[-1] = static_cast<char>('0' + u);
  }
}

// Writes u in decimal into out; returns the length.
inline std::size_t formatunsigned(std::uint64_t u, char* out) {
  const std::size_t n = digitcount(u);
  if (u <= UINT32_MAX) {
    putdigits(static_cast<std::uint32_t>(u), out + n);
  } else {
    putdigits(u, out + n);
  }
  return n;
}

}  // namespace

std::size_t formatfloat(float v, char* out) {
  // Fast path: v * 10 is exact in double (24 bits times 4 bits), so rounding
  // it to an integer, ties to even, is the rounding "%.1f" does on the exact
  // binary value. Finite values from 2^52 up go to the C library. A NaN fails
  // the comparison, as every comparison with NaN does, and infinity is not
  // below 2^52: both are spelled out further down.
  double tenfold = std::fabs(static_cast<double>(v) * 10.0);
  constexpr double kTwo52 = 4503599627370496.0;
  if (tenfold < kTwo52) {
    // Below 2^52, adding and taking away 2^52 rounds to an integer, ties to
    // even, in the default rounding mode.
    double shifted = tenfold + kTwo52;
    auto units = static_cast<std::uint64_t>(shifted - kTwo52);
    std::size_t n = 0;
    if (std::signbit(v)) out[n++] = '-';
    n += formatunsigned(units / 10, out + n);
    out[n++] = '.';
    out[n++] = static_cast<char>('0' + units % 10);
    return n;
  }
  // NaN and infinity are written here as the GNU C library writes them,
  // "nan" and "inf" with a minus sign when the sign bit is set, so that every
  // platform writes the same bytes (some write a negative NaN without its
  // sign).
  if (std::isnan(v) || std::isinf(v)) {
    std::string_view text = std::isnan(v) ? (std::signbit(v) ? "-nan" : "nan") : (std::signbit(v) ? "-inf" : "inf");
    std::copy(text.begin(), text.end(), out);
    return text.size();
  }
  int n = std::snprintf(out, kFloatTextMax, "%.1f", static_cast<double>(v));
  return n < 0 ? 0 : static_cast<std::size_t>(n);
}

std::size_t formatint(std::int64_t v, char* out) {
  // A single digit, as nearly every team is, takes no count. The magnitude
  // in unsigned arithmetic, so the lowest value needs no special case.
  if (v >= 0 && v < 10) {
    out[0] = static_cast<char>('0' + v);
    return 1;
  }
  if (v >= 0) return formatunsigned(static_cast<std::uint64_t>(v), out);
  out[0] = '-';
  return 1 + formatunsigned(0 - static_cast<std::uint64_t>(v), out + 1);
}
