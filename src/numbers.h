// Reading and writing the numbers of a statement, as the C library's
// "%f", "%d" and "%.1f" do, without overflow.
#pragma once

#include <cstddef>
#include <cstdint>

/// White space as the C library's isspace sees it in the "C" locale: what
/// "%f", "%d" and atol skip before a number.
inline bool iscspace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

/// Reads a plain decimal at the front of [p, end): an optional sign, digits
/// and an optional point with digits after it, whose digits make an integer
/// of at most 2^24 with at most 10 of them after the point. Such a decimal
/// is rounded exactly by one float division, as strtof rounds it. Returns
/// where it ends and stores its value in `v`, or returns null (and leaves
/// `v`) when the text does not start with one.
const char* readplainfloat(const char* p, const char* end, float& v);

/// Reads a float as "%f" does: leading white space, then the longest prefix
/// that strtof takes, in single precision. No number gives +0.
float readfloat(const char* tok, std::size_t len);

/// Reads an integer as "%d" does: leading white space, an optional sign, the
/// decimal digits. No digits give 0; a value beyond 32 bits is held at the
/// nearest bound.
std::int32_t readint(const char* tok, std::size_t len);

/// Reads an integer as readint does from the front of [p, end), and sets
/// `stop` to where the reading stopped: past the white space, sign and
/// digits it took.
std::int32_t readintprefix(const char* p, const char* end, const char*& stop);

/// Writes `v` as "%.1f" does into `out` (room for kFloatTextMax bytes), with
/// NaN and infinity as "nan", "-nan", "inf" and "-inf"; returns the length.
constexpr std::size_t kFloatTextMax = 64;
std::size_t formatfloat(float v, char* out);

/// Writes `v` in decimal into `out` (room for 21 bytes); returns the length.
std::size_t formatint(std::int64_t v, char* out);
