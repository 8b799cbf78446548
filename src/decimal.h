// Exact comparisons of numbers as written in decimal with numbers as the
// writer prints them, free of binary rounding.
#pragma once

#include <string_view>

/// True when `text` is a plain decimal: an optional sign, digits with an
/// optional point (at least one digit), and an optional exponent.
bool isdecimal(std::string_view text);

/// True when `written`, a number with one decimal as "%.1f" prints it, is
/// the decimal `text` rounded to one decimal, either way on a tie. -0.0 and
/// 0.0 are the same. Infinity and NaN match no decimal.
bool roundsto(std::string_view text, std::string_view written);
