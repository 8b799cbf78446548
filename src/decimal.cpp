#include "decimal.h"

#include <cstddef>
#include <string>

namespace {

bool isdigit(char c) { return c >= '0' && c <= '9'; }

// A decimal as a sign, its significant digits D and a power of ten:
// the value is D × 10^exponent.
struct Decimal {
  bool negative = false;
  std::string digits;  // no leading zeros; empty for zero
  long exponent = 0;
};

// Reads a text that isdecimal accepts.
Decimal decode(std::string_view t) {
  Decimal d;
  std::size_t i = 0;
  if (t[i] == '+' || t[i] == '-') d.negative = t[i++] == '-';
  long fraction = 0;
  bool point = false;
  for (; i < t.size() && (isdigit(t[i]) || t[i] == '.'); ++i) {
    if (t[i] == '.') {
      point = true;
      continue;
    }
    if (point) ++fraction;
    if (!d.digits.empty() || t[i] != '0') d.digits += t[i];
  }
  long exponent = 0;
  if (i < t.size()) {  // the exponent, held where no float can follow it
    ++i;
    bool negative = false;
    if (t[i] == '+' || t[i] == '-') negative = t[i++] == '-';
    for (; i < t.size(); ++i) {
      if (exponent < 100000) exponent = exponent * 10 + (t[i] - '0');
    }
    if (negative) exponent = -exponent;
  }
  d.exponent = exponent - fraction;
  return d;
}

// Digits of a whole number without leading zeros ("" for zero), plus one.
std::string plusone(std::string s) {
  std::size_t i = s.size();
  while (i > 0 && s[i - 1] == '9') s[--i] = '0';
  if (i == 0) return "1" + s;
  ++s[i - 1];
  return s;
}

std::string stripzeros(std::string_view s) {
  std::size_t i = 0;
  while (i < s.size() && s[i] == '0') ++i;
  return std::string(s.substr(i));
}

}  // namespace

bool isdecimal(std::string_view t) {
  std::size_t i = 0;
  if (i < t.size() && (t[i] == '+' || t[i] == '-')) ++i;
  std::size_t digits = 0;
  while (i < t.size() && isdigit(t[i])) ++i, ++digits;
  if (i < t.size() && t[i] == '.') {
    ++i;
    while (i < t.size() && isdigit(t[i])) ++i, ++digits;
  }
  if (digits == 0) return false;
  if (i < t.size() && (t[i] == 'e' || t[i] == 'E')) {
    ++i;
    if (i < t.size() && (t[i] == '+' || t[i] == '-')) ++i;
    std::size_t e = 0;
    while (i < t.size() && isdigit(t[i])) ++i, ++e;
    if (e == 0) return false;
  }
  return i == t.size();
}

bool roundsto(std::string_view text, std::string_view written) {
  // The written number in tenths: its digits without the point.
  std::size_t i = 0;
  bool wnegative = false;
  if (i < written.size() && written[i] == '-') wnegative = true, ++i;
  std::string tenths;
  for (; i < written.size(); ++i) {
    if (isdigit(written[i])) {
      tenths += written[i];
    } else if (written[i] != '.') {
      return false;  // inf or nan
    }
  }
  tenths = stripzeros(tenths);

  // The decimal in tenths: D × 10^(exponent + 1), cut to a whole number T,
  // with what was cut deciding between T and T + 1.
  Decimal d = decode(text);
  const long shift = d.exponent + 1;
  std::string down;
  bool up = false, tie = false;
  if (d.digits.empty()) {
    down = "";
  } else if (shift >= 0) {
    if (d.digits.size() + static_cast<std::size_t>(shift > 100 ? 100 : shift) > 60) return false;  // beyond any float
    down = d.digits + std::string(static_cast<std::size_t>(shift), '0');
  } else {
    const std::size_t cut = static_cast<std::size_t>(-shift);
    std::string tail;
    if (cut >= d.digits.size()) {
      if (cut - d.digits.size() > 1) {
        tail = "0";  // below a hundredth: rounds down
      } else {
        tail = std::string(cut - d.digits.size(), '0') + d.digits;
      }
    } else {
      down = d.digits.substr(0, d.digits.size() - cut);
      tail = d.digits.substr(d.digits.size() - cut);
    }
    if (tail[0] > '5') {
      up = true;
    } else if (tail[0] == '5') {
      bool more = tail.find_first_not_of('0', 1) != std::string::npos;
      up = more;
      tie = !more;
    }
    down = stripzeros(down);
  }
  auto same = [&](const std::string& magnitude) {
    return magnitude == tenths && (magnitude.empty() || wnegative == d.negative);
  };
  if (up) return same(plusone(down));
  return same(down) || (tie && same(plusone(down)));
}
