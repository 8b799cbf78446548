// Proof that readfloat gives the same float, bit for bit, as strtof on the
// same token, for many millions of random and edge tokens (signs, blanks,
// exponents, hex, inf, nan, overflow, underflow, long digit strings, ties),
// and readint the same value as a saturating "%d". CTest runs it on one
// million random tokens; the default is 20 million.
//   checkread [MILLIONS]
#include <cerrno>
#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "numbers.h"

namespace {

std::uint64_t checked = 0;
std::uint64_t differences = 0;

// What follows a number in a statement; no number goes on into it, so a
// token read with it after gives what the token alone gives.
const std::string kAfter = "', 4, 5, CAMP|DUCK);\r\n";

void check(const std::string& tok) {
  ++checked;
  float want = std::strtof(tok.c_str(), nullptr);
  float got = readfloat(tok.data(), tok.size());
  if (std::memcmp(&want, &got, sizeof want) != 0 && differences++ < 10) {
    std::printf("token [%s]: want %a got %a\n", tok.c_str(), static_cast<double>(want), static_cast<double>(got));
  }
  const std::string within = tok + kAfter;
  got = readfloat(within.data(), within.size());
  if (std::memcmp(&want, &got, sizeof want) != 0 && differences++ < 10) {
    std::printf("token [%s] in a statement: want %a got %a\n", tok.c_str(), static_cast<double>(want),
                static_cast<double>(got));
  }
  // readint against strtoll held at the 32-bit bounds, where "%d" reads; the
  // white space is skipped here by its own test, not the reader's.
  const char* p = tok.c_str();
  while (*p == ' ' || (*p >= '\t' && *p <= '\r')) ++p;
  const char* q = p;
  if (*q == '+' || *q == '-') ++q;
  std::int64_t iv = 0;
  if (*q >= '0' && *q <= '9') {
    errno = 0;
    long long ll = std::strtoll(p, nullptr, 10);
    iv = ll;
    if (iv > INT32_MAX) iv = INT32_MAX;
    if (iv < INT32_MIN) iv = INT32_MIN;
  }
  if (readint(tok.data(), tok.size()) != iv && differences++ < 10) std::printf("int token [%s]\n", tok.c_str());
  if (readint(within.data(), within.size()) != iv && differences++ < 10) {
    std::printf("int token [%s] in a statement\n", tok.c_str());
  }
}

// True when text is a decimal number from 0 to max, stored in value.
bool wholenumber(const char* text, long max, long& value) {
  if (*text == '\0') return false;
  long v = 0;
  for (const char* p = text; *p != '\0'; ++p) {
    if (*p < '0' || *p > '9') return false;
    v = v * 10 + (*p - '0');
    if (v > max) return false;
  }
  value = v;
  return true;
}

std::string digits(std::mt19937_64& rng, int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s += static_cast<char>('0' + rng() % 10);
  return s;
}

}  // namespace

int main(int argc, char** argv) {
  const char* usage = "usage: checkread [MILLIONS]   (random tokens besides the edge cases; default 20)\n";
  long millions = 20;
  if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
    std::fputs(usage, stdout);
    return 0;
  }
  if (argc > 2 || (argc == 2 && !wholenumber(argv[1], 1000000, millions))) {
    std::fputs(usage, stderr);
    return 2;
  }
  std::mt19937_64 rng(12345);
  const std::vector<std::string> fixed = {"",
                                          " ",
                                          "-",
                                          "+",
                                          ".",
                                          "-.",
                                          "0",
                                          "-0",
                                          "+0",
                                          "0.",
                                          ".0",
                                          "00000000000000000000001.5",
                                          "16777216",
                                          "16777217",
                                          "16777218",
                                          "1677721.7",
                                          "0.0000000001",
                                          "0.00000000001",
                                          "1e",
                                          "1e+",
                                          "1e-",
                                          "1E5",
                                          "2.5e-",
                                          "0x",
                                          "0x1p3",
                                          "0X1.8P1",
                                          "0x10",
                                          "inf",
                                          "-INF",
                                          "infinity",
                                          "nan",
                                          "NaN(123)",
                                          "-nan",
                                          "3.4028235e38",
                                          "3.4028236e38",
                                          "1e39",
                                          "1e-45",
                                          "1e-46",
                                          "7e-46",
                                          "1.4e-45",
                                          "340282356779733661637539395458142568448",
                                          "0.1",
                                          "0.2",
                                          "0.3",
                                          "0.15",
                                          "24.05",
                                          "-200.5",
                                          "100",
                                          " \t\n\v\f\r42",
                                          "4.2.1",
                                          "12abc",
                                          "1,5",
                                          "24'",
                                          "9999999999999999999999999999999999",
                                          "-2147483649",
                                          "2147483648",
                                          "- 5",
                                          "+-5"};
  for (const std::string& t : fixed) check(t);
  const char* blanks[] = {"", "", "", " ", "  ", "\t", " \t "};
  const char* signs[] = {"", "", "-", "+"};
  const char* tails[] = {"", "", "", "'", ",", " ", "x", "e", "e5", "E-3", "e+40", "e-50", ".", "p2", ");"};
  for (long i = 0; i < millions * 1000000; ++i) {
    std::string t = blanks[rng() % 7];
    t += signs[rng() % 4];
    switch (rng() % 6) {
      case 0:  // short plain decimals, the usual coordinates
        t += digits(rng, 1 + static_cast<int>(rng() % 5));
        if (rng() % 2) t += "." + digits(rng, static_cast<int>(rng() % 4));
        break;
      case 1:  // near the edge of the fast path: 7 to 9 digits, up to 11 decimals
        t += digits(rng, static_cast<int>(rng() % 9));
        t += ".";
        t += digits(rng, static_cast<int>(rng() % 12));
        break;
      case 2:  // long digit strings
        t += digits(rng, 1 + static_cast<int>(rng() % 40));
        if (rng() % 2) t += "." + digits(rng, static_cast<int>(rng() % 40));
        break;
      case 3: {  // halfway cases between neighbouring floats
        float f = static_cast<float>(static_cast<double>(rng() % 100000000) / 1000.0);
        float g = std::nextafter(f, 1e30f);
        char buf[64];
        std::snprintf(buf, sizeof buf, "%.12g", (static_cast<double>(f) + static_cast<double>(g)) / 2.0);
        t += buf;
        break;
      }
      case 4: {  // random bit patterns written back out exactly
        std::uint32_t bits = static_cast<std::uint32_t>(rng());
        float f;
        std::memcpy(&f, &bits, sizeof f);
        char buf[64];
        std::snprintf(buf, sizeof buf, rng() % 2 ? "%.9g" : "%.3f", static_cast<double>(f));
        t += buf;
        break;
      }
      default:  // leading zeros and small fractions
        t += std::string(rng() % 12, '0') + "." + std::string(rng() % 12, '0') +
             digits(rng, 1 + static_cast<int>(rng() % 6));
        break;
    }
    t += tails[rng() % 15];
    check(t);
  }
  std::printf("checked %llu tokens, %llu differences\n", static_cast<unsigned long long>(checked),
              static_cast<unsigned long long>(differences));
  return differences == 0 ? 0 : 1;
}
