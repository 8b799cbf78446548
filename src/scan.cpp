#include "scan.h"

#include <string>

// Follows comments and quoted text over one line that starts inside a
// block comment or not, and tells what lies at position `at`. A double
// quote opens a string in which a backslash escapes the next byte; a
// single quote opens quoted text up to the next one.
Scan scancomments(std::string_view s, bool block, std::size_t at) {
  Scan r;
  char quote = 0;
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (i == at) {
      r.commented = block;
      r.quoted = quote != 0;
    }
    const char c = s[i];
    const bool pair = i + 1 < s.size();
    if (block) {
      if (c == '*' && pair && s[i + 1] == '/') block = false, ++i;
    } else if (quote != 0) {
      if (c == '\\' && quote == '"' && pair) {
        ++i;
      } else if (c == quote) {
        quote = 0;
      }
    } else if (c == '"' || c == '\'') {
      quote = c;
      r.code = true;
    } else if (c == '/' && pair && s[i + 1] == '/') {
      if (at != std::string_view::npos && at > i) r.commented = true;
      break;
    } else if (c == '/' && pair && s[i + 1] == '*') {
      r.opener = i;
      block = true, ++i;
    } else if (!isblankbyte(c)) {
      r.code = true;
    }
  }
  r.block = block;
  return r;
}

// The closing lines that the trailer stands for.
bool isclosing(std::string_view s) {
  // Read as tokens, with any white space between: "}" and an optional ";",
  // or "return", TRUE (in parentheses or not) and ";".
  std::string t;
  for (char c : s) {
    if (!isblankbyte(c)) t += c;
  }
  if (t == "}" || t == "};") return true;
  s = trim(s);
  if (s.substr(0, 6) != "return" || (t != "returnTRUE;" && t != "return(TRUE);")) return false;
  // "returnTRUE" is no statement: a blank or "(" must follow "return".
  return s.size() > 6 && (isblankbyte(s[6]) || s[6] == '(');
}

// Where the quoted text opened at `open` closes: a double quote opens a
// string in which a backslash escapes the next byte, a single quote quoted
// text up to the next one, as scancomments reads them. npos when it does
// not close on the line.
std::size_t closingquote(std::string_view s, std::size_t open) {
  const char quote = s[open];
  if (quote == '\'') return s.find(quote, open + 1);
  for (std::size_t i = open + 1; i < s.size(); ++i) {
    if (s[i] == '\\' && quote == '"') {
      ++i;
    } else if (s[i] == quote) {
      return i;
    }
  }
  return std::string_view::npos;
}

// The place of the first marker in `s` that lies outside comments and
// quoted text, given how the line starts; npos when there is none. `scan`
// is set to what the line holds, as of that place.
std::size_t livemarker(std::string_view s, bool block, Scan& scan) {
  std::size_t at = s.find(kMarkerText);
  for (; at != std::string_view::npos; at = s.find(kMarkerText, at + 1)) {
    scan = scancomments(s, block, at);
    if (!scan.commented && !scan.quoted) return at;
  }
  scan = scancomments(s, block, at);
  return at;
}

// True when `rest`, what follows a statement on its line, is a comment that
// ends on the line: `// ...`, or `/* ... */` blocks with at most a `//`
// comment after them.
bool istrailingcomment(std::string_view rest) {
  while (rest.size() >= 2 && rest[0] == '/' && rest[1] == '*') {
    const std::size_t close = rest.find("*/", 2);
    if (close == std::string_view::npos) return false;
    rest = trim(rest.substr(close + 2));
  }
  return rest.empty() || (rest.size() >= 2 && rest[0] == '/' && rest[1] == '/');
}
