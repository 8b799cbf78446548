// Bytes and text as the careful reading sees them: blanks, the marker,
// comments and quoted text followed across a line, a trailing comment and
// the closing lines that the trailer stands for.
#pragma once

#include <cstddef>
#include <string_view>

#include "waypoints.h"

/// White space within a line, between tokens: a blank, a tab, a vertical
/// tab, a form feed or a carriage return. A Ctrl-Z is none (a line of one
/// is kept), nor is a line feed, which ends the line.
inline bool isblankbyte(char c) { return c == ' ' || c == '\t' || c == '\v' || c == '\f' || c == '\r'; }

/// `s` without the white space at its ends.
inline std::string_view trim(std::string_view s) {
  while (!s.empty() && isblankbyte(s.front())) s.remove_prefix(1);
  while (!s.empty() && isblankbyte(s.back())) s.remove_suffix(1);
  return s;
}

/// True when `s` holds nothing but white space.
inline bool isblanktext(std::string_view s) { return trim(s).empty(); }

/// What one line holds of comments and quoted text.
struct Scan {
  bool block = false;      ///< a block comment is open at its end
  bool commented = false;  ///< the position asked about lies in a comment
  bool quoted = false;     ///< the position asked about lies in quoted text
  bool code = false;       ///< text other than comments and white space
  std::size_t opener = 0;  ///< where the last /* opened on the line begins
};

/// Follows comments and quoted text over one line that starts inside a
/// block comment or not, and tells what lies at position `at`. A double
/// quote opens a string in which a backslash escapes the next byte; a
/// single quote opens quoted text up to the next one.
Scan scancomments(std::string_view s, bool block, std::size_t at);

/// True for the closing lines that the trailer stands for.
bool isclosing(std::string_view s);

/// Where the quoted text opened at `open` closes, as scancomments reads it;
/// npos when it does not close on the line.
std::size_t closingquote(std::string_view s, std::size_t open);

/// The place of the first marker in `s` that lies outside comments and
/// quoted text, given how the line starts; npos when there is none. `scan`
/// is set to what the line holds, as of that place.
std::size_t livemarker(std::string_view s, bool block, Scan& scan);

/// True when `rest`, what follows a statement on its line, is a comment that
/// ends on the line: `// ...`, or `/* ... */` blocks with at most a `//`
/// comment after them.
bool istrailingcomment(std::string_view rest);
