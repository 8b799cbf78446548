#include "numbers.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>

namespace {

// White space as the C library's isspace sees it in the "C" locale.
bool isblankchar(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

}  // namespace

float readfloat(const char* tok, std::size_t len) {
  // strtof wants a terminated string; tokens of a piece fit on the stack.
  char text[128];
  if (len < sizeof text) {
    std::memcpy(text, tok, len);
    text[len] = '\0';
    return std::strtof(text, nullptr);  // 0 when nothing is read
  }
  return std::strtof(std::string(tok, len).c_str(), nullptr);
}

std::int32_t readint(const char* tok, std::size_t len) {
  std::size_t i = 0;
  while (i < len && isblankchar(tok[i])) ++i;
  bool negative = false;
  if (i < len && (tok[i] == '+' || tok[i] == '-')) negative = tok[i++] == '-';
  // Accumulate as a negative value so that the lowest bound fits exactly.
  constexpr std::int64_t kLow = std::numeric_limits<std::int32_t>::min();
  std::int64_t v = 0;
  for (; i < len && tok[i] >= '0' && tok[i] <= '9'; ++i) {
    if (v > kLow * 2) v = v * 10 - (tok[i] - '0');  // stops growing once far past the bound
  }
  if (!negative) v = -v;
  if (v < kLow) return std::numeric_limits<std::int32_t>::min();
  if (v > std::numeric_limits<std::int32_t>::max()) return std::numeric_limits<std::int32_t>::max();
  return static_cast<std::int32_t>(v);
}

std::size_t formatfloat(float v, char* out) {
  int n = std::snprintf(out, kFloatTextMax, "%.1f", static_cast<double>(v));
  return n < 0 ? 0 : static_cast<std::size_t>(n);
}

std::size_t formatint(std::int64_t v, char* out) {
  char digits[24];
  std::size_t n = 0;
  // Work on the negative side so the lowest value needs no special case.
  std::int64_t r = v < 0 ? v : -v;
  do {
    digits[n++] = static_cast<char>('0' - r % 10);
    r /= 10;
  } while (r != 0);
  std::size_t len = 0;
  if (v < 0) out[len++] = '-';
  while (n > 0) out[len++] = digits[--n];
  return len;
}
