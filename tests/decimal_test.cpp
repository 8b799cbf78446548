/*
 * Checks, case by case, which texts are taken as plain decimal numbers and which one-decimal texts
 * are accepted as a rounding of a given number.
 */
#include "decimal.h"

#include <gtest/gtest.h>

namespace {

TEST(Decimal, ReadsOnlyPlainDecimalNumbers) {
  for (const char* yes : {"1", "-1", "+1", "1.", ".5", "-.5", "1e5", "2.5E-1", "007", "0"}) {
    SCOPED_TRACE(yes);
    EXPECT_TRUE(isdecimal(yes));
  }
  // "1O0" has the letter O in the middle, and "1e" and "1e+" have an exponent without digits.
  for (const char* no : {"", "-", ".", "1e", "1e+", "1O0", "7x", "nan", "inf", "0x10", "1..2", "1 2"}) {
    SCOPED_TRACE(no);
    EXPECT_FALSE(isdecimal(no));
  }
}

TEST(Decimal, RoundsToOneDecimal) {
  struct Case {
    const char* text;
    const char* written;
    bool same;
  };
  // The exact decimal values are compared: 24.05 is just 0.05 from 24.0 and passes, 24.051 is
  // further and fails. 16777217 fails against 16777216.0, though a float would round it to that.
  const Case cases[] = {
      {"100", "100.0", true},
      {"-200.5", "-200.5", true},
      {"-200.25", "-200.2", true},  // a tie goes either way
      {"-200.25", "-200.3", true},
      {"-200.26", "-200.2", false},
      {"0.15", "0.2", true},
      {"24.05", "24.0", true},
      {"24.051", "24.0", false},
      {"-0.04", "-0.0", true},  // the sign of zero does not count
      {"0.04", "-0.0", true},
      {"-0.06", "-0.1", true},
      {"0.06", "-0.1", false},
      {"9.96", "10.0", true},  // rounding up carries
      {"1e3", "1000.0", true},
      {"2.5E-1", "0.2", true},
      {"1e-100000", "0.0", true},
      {"16777217", "16777216.0", false},
      {"1e39", "inf", false},
      {"1e100000", "100000.0", false},
      {"3.4e38", "340000000000000000000000000000000000000.0", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.text) + " as " + c.written);
    EXPECT_EQ(roundsto(c.text, c.written), c.same);
  }
}

}  // namespace
