// The numbers and text of the picture, written as SVG takes them: in a
// fixed form, so that every build writes the same bytes, and safe in XML
// whatever bytes the script holds.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace svg {

/// Appends `v` in decimal.
void put(std::string& out, std::int64_t v);

/// Appends a length on the page with at most one decimal ("12", "12.5");
/// -0.0 is written 0, and a length beyond a billion is held there.
void put(std::string& out, double v);

/// Appends a coordinate as the output writes it ("%.1f").
void putfloat(std::string& out, float v);

/// Appends text from the script, safe in XML: control characters and
/// bytes that are no UTF-8 escaped as the messages escape them, the two
/// characters XML does not allow written as bytes, and the markup
/// characters as entities. At most `most` bytes of it, then "...".
void puttext(std::string& out, std::string_view text, std::size_t most = 80);

/// Appends the point "x,y".
void putpoint(std::string& out, double x, double y);

/// Appends to the path data `d` a circle of radius r about (x, y), as two
/// arcs, so that many circles make one path element.
void putcircle(std::string& d, double x, double y, double r);

/// Appends a text element at (x, y) holding `text` (already safe in XML),
/// with the attributes `extra` (each with a blank before it).
void textline(std::string& out, double x, double y, const std::string& text, const char* extra = "");

/// `s` without the blanks around it.
std::string_view trimmed(std::string_view s);

/// A round length (1, 2 or 5 times a power of ten): its value, its digit
/// and its power of ten.
struct Round {
  double length = 1;
  int digit = 1;
  int power = 0;
};

/// The largest round length that is at most `most`, its powers of ten
/// found by steps so that every build finds the same.
Round roundlength(double most);

/// Appends `r` in decimal ("500", "0.02"), or as "5e12" past six digits.
void putround(std::string& out, const Round& r);

}  // namespace svg
