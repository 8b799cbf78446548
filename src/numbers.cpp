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

}  // namespace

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
