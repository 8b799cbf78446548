#include "numbers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>

namespace {

float readf(const std::string& s) { return readfloat(s.data(), s.size()); }
std::int32_t readi(const std::string& s) { return readint(s.data(), s.size()); }

TEST(ReadFloat, ReadsAsStrtof) {
  struct Case {
    const char* text;
    float value;
  };
  const Case cases[] = {
      {"100", 100},       {"-200.5", -200.5f}, {" \t24", 24}, {"+2.5", 2.5f}, {"1e5x", 100000}, {"1e", 1},
      {"2.5e-", 2.5f},    {"0x10", 16},        {".5", 0.5f},  {"5.", 5},      {"abc", 0},       {"", 0},
      {"-", 0},           {"1,5", 1},          {"24'", 24},   {"1e-50", 0},   {"0.15", 0.15f},  {"24.05", 24.05f},
      {"1e39", INFINITY}, {"-inf", -INFINITY},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(readf(c.text), c.value);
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
    const char* text;
    std::int32_t value;
  };
  const Case cases[] = {
      {"7", 7},
      {" 1", 1},
      {"\t-12", -12},
      {"+5", 5},
      {"3x", 3},
      {"", 0},
      {"x", 0},
      {"-", 0},
      {"- 5", 0},
      {"70000", 70000},
      {"2147483647", 2147483647},
      {"2147483648", 2147483647},
      {"-2147483648", std::numeric_limits<std::int32_t>::min()},
      {"-2147483649", std::numeric_limits<std::int32_t>::min()},
      {"99999999999999999999999999", 2147483647},
      {"0007", 7},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(readi(c.text), c.value);
  }
}

TEST(FormatFloat, AsPercentPoint1f) {
  const float values[] = {0.0f,
                          -0.0f,
                          0.05f,
                          0.15f,
                          0.25f,
                          2.25f,
                          24.05f,
                          -200.5f,
                          1e-45f,
                          123456.789f,
                          std::numeric_limits<float>::max(),
                          std::numeric_limits<float>::lowest(),
                          INFINITY,
                          -INFINITY};
  for (float v : values) {
    char want[80];
    std::snprintf(want, sizeof want, "%.1f", static_cast<double>(v));
    char got[kFloatTextMax];
    std::size_t n = formatfloat(v, got);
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
    char got[kFloatTextMax];
    EXPECT_EQ(std::string(got, formatfloat(c.value, got)), c.text);
  }
}

TEST(FormatInt, Decimal) {
  const std::int64_t values[] = {0,
                                 7,
                                 -7,
                                 2295,
                                 2147483647,
                                 -2147483648LL,
                                 std::numeric_limits<std::int64_t>::min(),
                                 std::numeric_limits<std::int64_t>::max()};
  for (std::int64_t v : values) {
    char got[24];
    std::size_t n = formatint(v, got);
    EXPECT_EQ(std::string(got, n), std::to_string(v));
  }
}

}  // namespace
