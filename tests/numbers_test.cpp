#include "numbers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace {

// What follows a number in a statement: no number goes on into it.
const std::string kStatementAfter = "', 4, 5, CAMP|DUCK);\r\n";

float readf(const std::string& s) { return readfloat(s.data(), s.size()); }
std::int32_t readi(const std::string& s) { return readint(s.data(), s.size()); }

TEST(ReadFloat, ReadsAsStrtof) {
  struct Case {
    const char* what;
    const char* text;
    float value;
  };
  const Case cases[] = {
      // Plain decimals, the usual coordinates.
      {"an integer", "100", 100},
      {"a negative fraction", "-200.5", -200.5f},
      {"leading blanks and a tab", " \t24", 24},
      {"a plus sign", "+2.5", 2.5f},
      {"no digit before the point", ".5", 0.5f},
      {"no digit after the point", "5.", 5},
      {"a fraction that is no exact float", "0.15", 0.15f},
      {"another fraction that is no exact float", "24.05", 24.05f},
      {"digits just above 2^24: no longer exact as a float", "1677721.7", 1677721.75f},
      // The longest prefix strtof takes.
      {"an exponent, then text", "1e5x", 100000},
      {"an upper-case exponent", "1E3", 1000},
      {"an upper-case negative exponent", "2.5E-1", 0.25f},
      {"an exponent without digits", "1e", 1},
      {"a signed exponent without digits", "2.5e-", 2.5f},
      {"hexadecimal", "0x10", 16},
      {"a comma ends the number", "1,5", 1},
      {"a quote ends the number", "24'", 24},
      // No number at all.
      {"letters", "abc", 0},
      {"nothing", "", 0},
      {"a lone minus", "-", 0},
      // Beyond the range of a float.
      {"below the smallest float", "1e-50", 0},
      {"above the largest float", "1e39", INFINITY},
      {"negative infinity spelled out", "-inf", -INFINITY},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.what) + ": " + c.text);
    EXPECT_EQ(readf(c.text), c.value);
    // And where the statement goes on after it, as the reader meets it.
    EXPECT_EQ(readf(c.text + kStatementAfter), c.value);
  }
  EXPECT_TRUE(std::isnan(readf("nan")));
}

TEST(ReadFloat, NoNumberIsPositiveZero) {
  // After a sign and no digits some C libraries give -0, which would be
  // written "-0.0"; here it is +0 everywhere.
  for (const char* text : {"-", "-x", "-into", " -'", "+", "-.", "-.e5", "--1", "x"}) {
    SCOPED_TRACE(text);
    float v = readf(text);
    EXPECT_EQ(v, 0.0f);
    EXPECT_FALSE(std::signbit(v));
  }
  EXPECT_TRUE(std::signbit(readf("-0")));  // numbers that are -0 stay -0
  EXPECT_TRUE(std::signbit(readf("-0x")));
}

TEST(ReadInt, ReadsAsPercentDWithoutOverflow) {
  struct Case {
    const char* what;
    const char* text;
    std::int32_t value;
  };
  const Case cases[] = {
      // Blanks, signs and what ends the digits.
      {"a digit", "7", 7},
      {"a leading blank", " 1", 1},
      {"a leading tab and a minus", "\t-12", -12},
      {"a vertical tab", "\v5", 5},
      {"a form feed", "\f6", 6},
      {"a line feed and a carriage return", "\n\r7", 7},
      {"a plus sign", "+5", 5},
      {"text after the digits", "3x", 3},
      {"leading zeros", "0007", 7},
      // No digits give 0.
      {"nothing", "", 0},
      {"a letter", "x", 0},
      {"a lone minus", "-", 0},
      {"a blank between sign and digits", "- 5", 0},
      // Beyond 16 and 32 bits: held at the nearest bound.
      {"beyond 16 bits", "70000", 70000},
      {"the largest", "2147483647", 2147483647},
      {"one above the largest", "2147483648", 2147483647},
      {"the smallest", "-2147483648", std::numeric_limits<std::int32_t>::min()},
      {"one below the smallest", "-2147483649", std::numeric_limits<std::int32_t>::min()},
      {"far beyond 64 bits", "99999999999999999999999999", 2147483647},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.what) + ": " + c.text);
    EXPECT_EQ(readi(c.text), c.value);
    EXPECT_EQ(readi(c.text + kStatementAfter), c.value);
  }
}

TEST(FormatFloat, AsPercentPoint1f) {
  struct Case {
    const char* what;
    float value;
  };
  const Case cases[] = {
      {"zero", 0.0f},
      {"negative zero", -0.0f},
      {"0.05, as a float just above the tie: 0.1", 0.05f},
      {"0.15, as a float just above the tie: 0.2", 0.15f},
      {"an exact tie, to even: 0.2", 0.25f},
      {"an exact tie, to even: 2.2", 2.25f},
      {"24.05, as a float just below the tie: 24.0", 24.05f},
      {"a negative exact half", -200.5f},
      {"the float nearest 1677721.7, a tie to even: 1677721.8", 1677721.75f},
      {"the smallest subnormal", 1e-45f},
      {"six digits before the point", 123456.789f},
      {"the largest float", std::numeric_limits<float>::max()},
      {"the lowest float", std::numeric_limits<float>::lowest()},
      {"infinity", INFINITY},
      {"negative infinity", -INFINITY},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    char want[80];
    std::snprintf(want, sizeof want, "%.1f", static_cast<double>(c.value));
    char got[kFloatTextMax];
    std::size_t n = formatfloat(c.value, got);
    EXPECT_EQ(std::string(got, n), want);
  }
}

TEST(FormatFloat, NaNAndInfinityKeepTheirSign) {
  struct Case {
    float value;
    const char* text;
  };
  const Case cases[] = {{INFINITY, "inf"}, {-INFINITY, "-inf"}, {std::nanf(""), "nan"}, {-std::nanf(""), "-nan"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    char got[kFloatTextMax];
    EXPECT_EQ(std::string(got, formatfloat(c.value, got)), c.text);
  }
}

TEST(FormatInt, Decimal) {
  struct Case {
    const char* what;
    std::int64_t value;
  };
  const Case cases[] = {
      {"zero", 0},
      {"one digit", 7},
      {"a negative digit", -7},
      {"four digits", 2295},
      {"the largest 32-bit value", 2147483647},
      {"the smallest 32-bit value", -2147483648LL},
      {"the smallest 64-bit value", std::numeric_limits<std::int64_t>::min()},
      {"the largest 64-bit value", std::numeric_limits<std::int64_t>::max()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    char got[24];
    std::size_t n = formatint(c.value, got);
    EXPECT_EQ(std::string(got, n), std::to_string(c.value));
  }
}

TEST(FormatInt, EveryNumberOfDigits) {
  // Digits are written two at a time, their count found from the bits:
  // around every power of ten, where the count of digits changes, on both
  // sides of zero.
  std::vector<std::int64_t> values;
  for (std::int64_t p = 1; p <= std::numeric_limits<std::int64_t>::max() / 10; p *= 10) {
    for (std::int64_t v : {p - 1, p, p + 1, 10 * p - 1, 10 * p}) {
      values.push_back(v);
      values.push_back(-v);
    }
  }
  // And around every power of two, where the count of bits changes.
  for (int k = 1; k < 63; ++k) {
    for (std::int64_t v : {(std::int64_t{1} << k) - 1, std::int64_t{1} << k}) {
      values.push_back(v);
      values.push_back(-v);
    }
  }
  values.push_back(std::numeric_limits<std::int64_t>::max());
  values.push_back(std::numeric_limits<std::int64_t>::min());
  for (std::int64_t v : values) {
    SCOPED_TRACE(v);
    char got[24];
    std::size_t n = formatint(v, got);
    EXPECT_EQ(std::string(got, n), std::to_string(v));
  }
}

}  // namespace
