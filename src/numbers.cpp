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

const char* readplainfloat(const char* p, const char* end, float& v) {
  // M and 10^k are exact floats, so one float division rounds M / 10^k
  // correctly.
  static constexpr float kPow10[] = {1e0f, 1e1f, 1e2f, 1e3f, 1e4f, 1e5f, 1e6f, 1e7f, 1e8f, 1e9f, 1e10f};
  bool negative = false;
  if (p < end && (*p == '+' || *p == '-')) negative = *p++ == '-';
  // m stays at most 2^24 before each step, so it never overflows.
  std::uint32_t m = 0;
  int digits = 0;
  int fraction = 0;
  for (; p < end && *p >= '0' && *p <= '9'; ++p, ++digits) {
    m = m * 10 + static_cast<std::uint32_t>(*p - '0');
    if (m > (1u << 24)) return nullptr;
  }
  if (p < end && *p == '.') {
    for (++p; p < end && *p >= '0' && *p <= '9'; ++p, ++digits) {
      m = m * 10 + static_cast<std::uint32_t>(*p - '0');
      if (m > (1u << 24) || ++fraction > 10) return nullptr;
    }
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
  std::size_t n = 1;
  for (std::uint64_t bound = 10; u >= bound; bound *= 10) {
    ++n;
    if (n == 20) break;  // 10^20 does not fit: every value from 10^19 up has 20 digits
  }
  return n;
}

// Writes u in decimal into out; returns the length.
std::size_t formatunsigned(std::uint64_t u, char* out) {
  const std::size_t n = digitcount(u);
  char* p = out + n;
  while (u >= 100) {
    const auto pair = static_cast<std::size_t>(u % 100);
    u /= 100;
    p -= 2;
    std::memcpy(p, kPairs + 2 * pair, 2);
  }
  if (u >= 10) {
    std::memcpy(p - 2, kPairs + 2 * u, 2);
  } else {
    p[-1] = static_cast<char>('0' + u);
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
  // The magnitude in unsigned arithmetic, so the lowest value needs no
  // special case.
  if (v >= 0) return formatunsigned(static_cast<std::uint64_t>(v), out);
  out[0] = '-';
  return 1 + formatunsigned(0 - static_cast<std::uint64_t>(v), out + 1);
}
