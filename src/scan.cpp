#include "scan.h"

#include <string>

#include "byterun.h"

// Follows comments and quoted text over one line that starts inside a
// block comment or not, and tells what lies at position `at`. A double
// quote opens a string in which a backslash escapes the next byte; a
// single quote opens quoted text up to the next one. It goes from one byte
// that may change what follows to the next: the second byte of a "*/" or
// "/*" and a byte a backslash escapes are passed over, so `at` on one of
// them is told as outside comments and quoted text.
Scan scancomments(std::string_view s, bool block, std::size_t at) {
  constexpr std::size_t npos = std::string_view::npos;
  Scan r;
  const std::size_t n = s.size();
  // Whether `at` lies in [from, to).
  const auto within = [at](std::size_t from, std::size_t to) { return at >= from && at < to; };
  std::size_t i = 0;
  while (i < n) {
    if (block) {
      const std::size_t close = s.find("*/", i);
      if (within(i, close == npos ? n : close + 1)) r.commented = true;
      if (close == npos) break;
      block = false;
      i = close + 2;
      continue;
    }
    const char c = s[i];
    if (c == '"' || c == '\'') {
      r.code = true;
      // The quoted text, up to its closing quote or the line's end.
      std::size_t from = i + 1;
      for (;;) {
        const std::size_t stop = c == '\'' ? s.find('\'', from) : s.find_first_of("\"\\", from);
        if (within(from, stop == npos ? n : stop + 1)) r.quoted = true;
        if (stop == npos) {
          from = n;
        } else if (s[stop] == '\\') {
          from = stop + 2 < n ? stop + 2 : n;
          if (from < n) continue;
        } else {
          from = stop + 1;
        }
        break;
      }
      i = from;
    } else if (c == '/' && i + 1 < n && s[i + 1] == '/') {
      if (at != npos && at > i) r.commented = true;
      break;
    } else if (c == '/' && i + 1 < n && s[i + 1] == '*') {
      r.opener = i;
      block = true;
      i += 2;
    } else {
      // Code and white space up to the next byte that may open quoted text
      // or a comment (a lone "/" is code).
      std::size_t run = c == '/' ? 1 : runwithout(s.data() + i, n - i, '"', '\'', '/');
      for (std::size_t k = i; !r.code && k < i + run; ++k) r.code = !isblankbyte(s[k]);
      i += run;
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
