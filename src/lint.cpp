#include "lint.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <utility>

#include "decimal.h"
#include "dostext.h"
#include "escape.h"
#include "numbers.h"

namespace {

constexpr std::string_view kMarkerText(kMarker);

bool isspacechar(char c) { return c == ' ' || c == '\t' || c == '\v' || c == '\f' || c == '\r'; }

std::string_view trim(std::string_view s) {
  while (!s.empty() && isspacechar(s.front())) s.remove_prefix(1);
  while (!s.empty() && isspacechar(s.back())) s.remove_suffix(1);
  return s;
}

bool isblank(std::string_view s) { return trim(s).empty(); }

// Text for a warning: on one line, control characters escaped, and cut
// short when it is long.
std::string quoted(std::string_view s, std::size_t most = 60) { return escaped(s, most); }

// Where `s` holds a byte other than printable ASCII and white space, what
// it is, for a warning about a number or a vector that it splits: "" when
// there is none.
std::string unusualin(std::string_view s) {
  const std::string what = unusualbyte(s);
  return what.empty() ? what : "; it holds " + what;
}

// What one line holds of comments and quoted text.
struct Scan {
  bool block = false;      // a block comment is open at its end
  bool commented = false;  // the position asked about lies in a comment
  bool quoted = false;     // the position asked about lies in quoted text
  bool code = false;       // text other than comments and white space
  std::size_t opener = 0;  // where the last /* opened on the line begins
};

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
    } else if (!isspacechar(c)) {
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
    if (!isspacechar(c)) t += c;
  }
  if (t == "}" || t == "};") return true;
  s = trim(s);
  if (s.substr(0, 6) != "return" || (t != "returnTRUE;" && t != "return(TRUE);")) return false;
  // "returnTRUE" is no statement: a blank or "(" must follow "return".
  return s.size() > 6 && (isspacechar(s[6]) || s[6] == '(');
}

constexpr char kNoClose[] = "no closing parenthesis";

// What a careful reading finds in one statement: the marker, "(", a quoted
// vector of three numbers, three more arguments separated by commas, ")"
// and an optional ";", with white space anywhere between.
struct Careful {
  const char* fault = nullptr;  // why it could not be read, if it could not
  std::string faulttext;        // a fault that needs words of its own
  std::string_view coord[3];
  std::string_view team, number, last;
  const char* quotefault = nullptr;  // the vector is in double quotes, which only --fix reads
  bool tabinvector = false;          // a tab stands between numbers of the vector
  bool blankaftervector = false;     // white space between the vector and its comma
  std::size_t end = 0;               // just past the ")" and the ";", if any
};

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

bool readcarefully(std::string_view s, std::size_t marker, Careful& c) {
  std::size_t p = marker + kMarkerText.size();
  const std::size_t n = s.size();
  while (p < n && isspacechar(s[p])) ++p;
  if (p == n || s[p] != '(') {
    c.fault = "no opening parenthesis";
    return false;
  }
  ++p;
  // The arguments, split at commas outside quotes and inner parentheses.
  std::string_view args[5];
  std::size_t count = 0;
  int depth = 0;
  for (std::size_t start = p;; ++p) {
    if (p == n) {
      c.fault = kNoClose;
      return false;
    }
    char ch = s[p];
    if (ch == '\'' || ch == '"') {
      const std::size_t close = closingquote(s, p);
      if (close == std::string_view::npos) {
        c.fault = ch == '"' ? "double quote in the statement" : "no closing quote";
        return false;
      }
      p = close;
    } else if (ch == '/' && p + 1 < n && (s[p + 1] == '/' || s[p + 1] == '*')) {
      c.fault = "comment inside the statement";
      return false;
    } else if (ch == '(') {
      ++depth;
    } else if ((ch == ')' && depth == 0) || (ch == ',' && depth == 0)) {
      if (count < 5) args[count] = s.substr(start, p - start);
      ++count;
      start = p + 1;
      if (ch == ')') break;
    } else if (ch == ')') {
      --depth;
    }
  }
  if (count != 4) {
    if (count == 1 && trim(args[0]).empty()) {
      c.fault = "no arguments";
    } else {
      c.faulttext = std::to_string(count) + (count == 1 ? " argument" : " arguments") + ", not 4";
    }
    return false;
  }
  ++p;  // past ")"
  while (p < n && isspacechar(s[p])) ++p;
  if (p < n && s[p] == ';') ++p;
  c.end = p;

  std::string_view vector = trim(args[0]);
  const char q = vector.empty() ? '\0' : vector.front();
  if (q != '\'' && q != '"') {
    c.fault = "no quoted vector";
    return false;
  }
  if (q == '"') c.quotefault = "double quotes around the vector";
  std::size_t close = vector.find(q, 1);
  if (close + 1 != vector.size()) {
    c.fault = c.quotefault != nullptr ? c.quotefault : "text between the vector and its comma";
    return false;
  }
  c.blankaftervector = !args[0].empty() && isspacechar(args[0].back());
  std::string_view inner = vector.substr(1, close - 1);
  if (inner.find(q == '"' ? '\'' : '"') != std::string_view::npos) {
    c.fault = c.quotefault != nullptr ? c.quotefault : "double quote in the vector";
    return false;
  }
  std::size_t numbers = 0;
  std::size_t i = 0;
  while (true) {
    std::size_t gap = i;
    while (i < inner.size() && isspacechar(inner[i])) ++i;
    if (i == inner.size()) break;
    if (numbers > 0 && inner.substr(gap, i - gap).find('\t') != std::string_view::npos) c.tabinvector = true;
    std::size_t start = i;
    while (i < inner.size() && !isspacechar(inner[i])) ++i;
    if (numbers < 3) c.coord[numbers] = inner.substr(start, i - start);
    ++numbers;
  }
  if (numbers != 3) {
    if (c.quotefault != nullptr) {
      c.fault = c.quotefault;
    } else {
      c.faulttext = "vector of " + std::to_string(numbers) + (numbers == 1 ? " number" : " numbers") + ", not 3" +
                    unusualin(inner);
    }
    return false;
  }
  c.team = trim(args[1]);
  c.number = trim(args[2]);
  c.last = trim(args[3]);
  return true;
}

// The canonical statement that the writer makes of a record, as it is shown
// in a warning or a note.
std::string statementtext(const WP& wp, std::int64_t number) {
  char head[kStatementHeadMost];
  std::string s(head, formatstatementhead(wp, number, head));
  s += quoted(std::string_view(wp.unknown.data(), wp.unknown.size()), 200);
  s += ");";
  return s;
}

std::string statementtext(const WP& wp) { return statementtext(wp, wp.number); }

bool samebits(float a, float b) {
  std::uint32_t x, y;
  std::memcpy(&x, &a, sizeof x);
  std::memcpy(&y, &b, sizeof y);
  return x == y;
}

// A plain decimal, [-] digits [. digits], small enough for its number of
// decimals that single precision lies nearer to it than any rounding
// boundary of one decimal: "%.1f" of the float read from it is then the
// decimal rounded to one decimal (either way on a tie).
bool isnearexact(std::string_view t) {
  // Below 2^24, 2^20, 2^17, 2^14 and 2^10 for 0 to 4 decimals: half the
  // float spacing there is below the decimal's last place.
  static constexpr std::uint32_t kBelow[] = {1u << 24, 1u << 20, 1u << 17, 1u << 14, 1u << 10};
  std::size_t i = !t.empty() && t[0] == '-' ? 1 : 0;
  const std::size_t first = i;
  std::uint32_t whole = 0;
  for (; i < t.size() && t[i] >= '0' && t[i] <= '9'; ++i) {
    if (i - first >= 8) return false;
    whole = whole * 10 + static_cast<std::uint32_t>(t[i] - '0');
  }
  if (i == first) return false;
  std::size_t decimals = 0;
  if (i < t.size() && t[i] == '.') {
    for (++i; i < t.size() && t[i] >= '0' && t[i] <= '9'; ++i) ++decimals;
  }
  return i == t.size() && decimals < sizeof kBelow / sizeof kBelow[0] && whole < kBelow[decimals];
}

// The number the C library reads from all of `tok`, in double precision,
// or false when it does not read all of it: a plain decimal, or a
// hexadecimal one, an infinity or a NaN.
bool readwhole(std::string_view tok, double& value) {
  const std::string t(tok);
  char* end = nullptr;
  value = std::strtod(t.c_str(), &end);
  return !t.empty() && end == t.c_str() + t.size();
}

// True when `written` is `value`, a number spelt other than as a plain
// decimal, rounded to one decimal; for an infinity or a NaN, when it reads
// back as the same float.
bool otherspellingrounds(double value, float read, const std::string& written) {
  if (!std::isfinite(value)) return samebits(readfloat(written.data(), written.size()), read);
  // The decimal expansion of a double is exact at this length for every
  // value whose last binary places could make a tie of one decimal.
  char exact[512];
  const int n = std::snprintf(exact, sizeof exact, "%.160f", value);
  return n > 0 && static_cast<std::size_t>(n) < sizeof exact &&
         roundsto(std::string_view(exact, static_cast<std::size_t>(n)), written);
}

// Says, where `fixed` is given, what --fix does with a line of which the
// run without it says `fault`: in terms of the line as written.
void sayfixed(std::string* fixed, std::string text) {
  if (fixed != nullptr) *fixed = std::move(text);
}

// Compares one coordinate as written with the value read: empty when they
// agree, otherwise why not. `shifted` is set when a value other than the
// written one was read; `fixed`, where given, to what --fix does instead.
std::string coordinatefault(std::string_view tok, float read, bool& shifted, std::string* fixed = nullptr) {
  if (isnearexact(tok) && samebits(readfloat(tok.data(), tok.size()), read)) return "";
  char w[kFloatTextMax];
  const std::string written(w, formatfloat(read, w));
  if (tok == written) return "";
  if (!isdecimal(tok)) {
    double value = 0;
    if (readwhole(tok, value) && samebits(readfloat(tok.data(), tok.size()), read)) {
      // Another spelling of a number, such as 0x10 or infinity.
      if (otherspellingrounds(value, read, written)) return "";
      return "coordinate " + quoted(tok) + " is written as " + written;
    }
    std::size_t i = !tok.empty() && (tok[0] == '+' || tok[0] == '-') ? 1 : 0;
    const bool prefix = i < tok.size() && ((tok[i] >= '0' && tok[i] <= '9') || tok[i] == '.');
    return "coordinate '" + quoted(tok) + (prefix ? "' is not read whole" : "' is not a number") + unusualin(tok);
  }
  if (!samebits(readfloat(tok.data(), tok.size()), read)) {
    shifted = true;
    sayfixed(fixed, "coordinate '" + quoted(tok) + "' read whole (read as " + written + " without --fix)");
    return "coordinate '" + quoted(tok) + "' is read as " + written;
  }
  if (!roundsto(tok, written)) return "coordinate " + quoted(tok) + " is written as " + written;
  return "";
}

// Compares a team or number as written with the value read.
std::string integerfault(const char* what, std::string_view tok, std::int32_t read, bool& shifted,
                         std::string* fixed = nullptr) {
  const std::size_t sign = !tok.empty() && (tok[0] == '+' || tok[0] == '-') ? 1 : 0;
  std::size_t end = sign;
  while (end < tok.size() && tok[end] >= '0' && tok[end] <= '9') ++end;
  if (end == sign || end != tok.size()) {
    return std::string(what) + " '" + quoted(tok) + (end == sign ? "' is not a number" : "' is not read whole") +
           unusualin(tok);
  }
  // The value, held just past the 32-bit range once it is beyond it.
  constexpr std::int64_t kPast = std::int64_t{1} << 32;
  std::int64_t v = 0;
  for (std::size_t k = sign; k < tok.size(); ++k) {
    v = v * 10 + (tok[k] - '0');
    if (v > kPast) v = kPast;
  }
  if (tok[0] == '-') v = -v;
  if (v > INT32_MAX || v < INT32_MIN) {
    return std::string(what) + " " + quoted(tok) + " is held at " + std::to_string(read);
  }
  if (v == read) return "";
  shifted = true;
  sayfixed(fixed, std::string(what) + " '" + quoted(tok) + "' read whole (read as " + std::to_string(read) +
                      " without --fix)");
  return std::string(what) + " '" + quoted(tok) + "' is read as " + std::to_string(read);
}

// Why the statement reader's record differs from a careful reading, or
// empty when it does not; `shifted` as above, for any field.
std::string fieldfault(const Careful& c, const WP& wp, bool& shifted, std::string* fixed = nullptr) {
  std::string said;  // what --fix does of the first fault
  std::string fault = coordinatefault(c.coord[0], wp.x, shifted, &said);
  auto next = [&](std::string more, const std::string& fix) {
    if (!fault.empty()) return;
    fault = std::move(more);
    said = fix;
  };
  for (int k = 1; k < 5; ++k) {
    std::string fix;
    std::string more = k < 3    ? coordinatefault(c.coord[k], k == 1 ? wp.y : wp.z, shifted, &fix)
                       : k == 3 ? integerfault("team", c.team, wp.team, shifted, &fix)
                                : integerfault("number", c.number, wp.number, shifted, &fix);
    next(std::move(more), fix);
  }
  const std::string_view last(wp.unknown.data(), wp.unknown.size());
  if (c.last.empty()) {
    next("empty last argument", "");
  } else if (last != c.last && trim(last) != c.last) {
    shifted = true;
    next("last argument '" + quoted(c.last) + "' is read as '" + quoted(last) + "'",
         "the whole last argument '" + quoted(c.last) + "' kept (read as '" + quoted(last) + "' without --fix)");
  }
  if (!fault.empty()) sayfixed(fixed, said);
  return fault;
}

// Keeps a warning (or a note) whose text `text()` makes; past those kept it
// is only counted, and its text is not made.
template <class Text>
Warning* keep(Lint& lint, const Text& text, bool note = false) {
  LintFound& f = lint.found;
  if (f.warnings.size() < kWarningsKept) {
    Warning w;
    w.line = lint.at.line;
    w.text = text();
    w.note = note;
    f.warnings.push_back(std::move(w));
    return &f.warnings.back();
  }
  ++(note ? f.morenotes : f.more);
  return nullptr;
}

// Marks the last `length` bytes before `tail` bytes from the end of a kept
// warning as the statements of `records` records from `record` on.
void showsrecords(Warning* w, std::uint32_t record, std::uint32_t records, std::size_t length, std::size_t tail = 0) {
  if (w == nullptr) return;
  w->record = record;
  w->records = records;
  w->end = w->text.size() - tail;
  w->at = w->end - length;
}

// The number of the current line, as the table holds it.
std::uint32_t line32(const Lint& lint) {
  return lint.at.line < UINT32_MAX ? static_cast<std::uint32_t>(lint.at.line) : UINT32_MAX;
}

// One whole line (without its line end) and what the read pass made of it.
struct LineView {
  std::string_view text;  // the line, or its first kLintLineMax bytes
  std::size_t length;     // the whole line's length
  bool overflow;          // text other than white space past `text`
  std::size_t statements;
  bool leadstatement;
  const WP* first;
  std::uint32_t record;        // its place in the table
  std::string_view past = {};  // the start of the text past `text`, when it overflows
};

// The text dropped from `from` on in a line, trimmed: what lies past the
// part read carefully when there is nothing else.
std::string_view droppedtext(const LineView& v, std::string_view from) {
  const std::string_view t = trim(from);
  return t.empty() && v.overflow ? v.past : t;
}

std::string longlinefault() {
  const std::string most = std::to_string(kPieceMax);
  return "line longer than " + most + " characters; it is read in pieces of " + most;
}

// The fault of a statement line read as one statement, or empty when the
// output carries it as written.
std::string singlefault(const LineView& v, std::size_t marker, std::string* fixed = nullptr);

// A line of several pieces, each read as a statement or dropped: nothing is
// lost when each piece with the marker is a statement the reader reads as
// written, on its own, and each other piece is blank.
bool piecesarestatements(const LineView& v) {
  if (v.overflow || v.text.size() != v.length) return false;
  for (std::size_t at = 0; at < v.text.size(); at += kPieceMax) {
    const std::string_view piece = v.text.substr(at, kPieceMax);
    const std::size_t marker = piece.find(kMarkerText);
    if (marker == std::string_view::npos) {
      if (!isblank(piece)) return false;
      continue;
    }
    WP record;
    parsewayline(piece.data(), piece.size(), record);
    const LineView one{piece, piece.size(), false, 1, true, &record, v.record};
    if (!singlefault(one, marker).empty()) return false;
  }
  return true;
}

// The fault of a statement line, or empty when the output carries it as
// written.
// What --fix does with a line read in pieces of 79 by the run without it.
std::string longlinefixed() {
  return "the whole line read (read in pieces of " + std::to_string(kPieceMax) + " without --fix)";
}

// The fault of a statement line, or empty when the output carries it as
// written; `fixed`, where given, is set to what --fix, which reads it whole,
// does with it.
std::string statementfault(const LineView& v, std::size_t marker, bool commented, std::string* fixed = nullptr) {
  if (commented) return "statement in a comment is written as a live statement";
  if (v.statements > 1 && piecesarestatements(v)) return "";
  return singlefault(v, marker, fixed);
}

std::string singlefault(const LineView& v, std::size_t marker, std::string* fixed) {
  if (marker == std::string_view::npos || !v.leadstatement || v.statements > 1) {
    sayfixed(fixed, longlinefixed());
    return longlinefault();
  }
  const bool longline = v.length > kPieceMax;
  Careful c;
  if (!readcarefully(v.text, marker, c)) {
    if (c.fault == kNoClose && longline && v.overflow) {
      sayfixed(fixed, longlinefixed());
      return longlinefault();
    }
    return c.fault != nullptr ? c.fault : c.faulttext;
  }
  if (c.quotefault != nullptr) {
    sayfixed(fixed, "the vector read in its double quotes (its fields cut otherwise without --fix)");
    return c.quotefault;
  }
  bool shifted = false;
  std::string fault = fieldfault(c, *v.first, shifted, fixed);
  if (!fault.empty()) {
    if (longline && c.end > kPieceMax) {
      sayfixed(fixed, longlinefixed());
      return longlinefault();
    }
    if (shifted && c.tabinvector) {
      sayfixed(fixed, "the vector read across its tabs (its fields shifted without --fix)");
      return "tab inside the vector";
    }
    if (shifted && c.blankaftervector) {
      sayfixed(fixed, "the fields read past the blank after the vector (shifted without --fix)");
      return "blank between the vector and its comma shifts the fields";
    }
    return fault;
  }
  if (!isblank(v.text.substr(0, marker))) {
    return "text before the statement is dropped: '" + quoted(trim(v.text.substr(0, marker))) + "'";
  }
  const std::string_view rest = v.text.substr(c.end);
  if (isblank(rest) && !v.overflow) return "";
  // A second statement, not a comment that names the marker.
  const std::string dropped = "'" + quoted(droppedtext(v, rest)) + "'";
  if (trim(rest).substr(0, kMarkerText.size()) == kMarkerText) {
    sayfixed(fixed, "second statement on the line written as a statement of its own");
    return "second statement on the line is dropped: " + dropped;
  }
  // --fix reads the line whole only where what follows is a comment.
  sayfixed(fixed, "comment after the statement kept");
  return "text after the statement is dropped: " + dropped;
}

// Classes of bytes for the common case below.
enum : unsigned char { kSpace = 1, kPlainLast = 2 };

struct ByteClasses {
  unsigned char of[256] = {};
  constexpr ByteClasses() {
    // Lists of characters rather than string literals, whose closing NUL
    // would join the class.
    for (char c : {' ', '\t', '\v', '\f', '\r'}) of[static_cast<unsigned char>(c)] |= kSpace;
    // A plain last argument: printable, without the punctuation that ends
    // it or opens a comment, a quote or a call.
    for (int c = '!'; c < 0x100; ++c) of[c] |= c == 0x7f ? 0 : kPlainLast;
    for (char c : {')', ',', ';', '\'', '"', '/', '('}) {
      of[static_cast<unsigned char>(c)] &= static_cast<unsigned char>(~kPlainLast);
    }
  }
};
constexpr ByteClasses kClasses;

inline bool is(const char* p, unsigned char cls) { return (kClasses.of[static_cast<unsigned char>(*p)] & cls) != 0; }

// Eight bytes of a line at once, the first in the lowest byte.
using Word = std::uint64_t;
constexpr Word kEach = 0x0101010101010101u;  // 1 in every byte

Word load8(const char* p) {
  Word w = 0;
  std::memcpy(&w, p, sizeof w);
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
  w = __builtin_bswap64(w);
#endif
  return w;
}

// The bytes from `p` on, at most eight, in a line of at least eight that
// ends past `p` at `end`; NUL stands for those past it.
Word loadupto(const char* p, const char* end) {
  if (p <= end - 8) return load8(p);
  return load8(end - 8) >> (8 * (8 - (end - p)));
}

// Of eight bytes that have had '0' taken out by exclusive or, the top bit of
// each that held no digit, exactly up to the first byte of 0x8a or more: a
// digit leaves 0 to 9, which adding 0x76 keeps below 0x80, and any other
// byte gets its top bit set, by the sum or by itself. Only a byte of 0x8a or
// more carries into the next, and that one is marked itself, so the marks up
// to and including the first such byte are exact; what lies beyond it is
// never looked at.
Word nondigits(Word x) { return ((x + kEach * 0x76) | x) & (kEach * 0x80); }

// The place of the first byte whose top bit `m` (not 0) holds.
unsigned firstbyte(Word m) {
#if defined(__GNUC__)
  return static_cast<unsigned>(__builtin_ctzll(m)) / 8;
#else
  unsigned i = 0;
  for (; (m & 0x80) == 0; m >>= 8) ++i;
  return i;
#endif
}

// The common case, decided in one pass: a statement in the form the
// careful reading accepts without a doubt, read field for field as written.
// False means only "look closer". The form: white space, the marker, "("
// and "'" (white space around the parenthesis), three coordinates with
// single blanks between, "'" and ",", team and number each followed by a
// comma, the last argument, ")" and an optional ";", with white space
// before and after each argument, around the ";" and at the end, and
// nothing else. A coordinate is a plain decimal, [-] digits [. digits], of
// at most seven digits; a team or number is [-] one to seven digits (six
// after a single blank); the last argument is plain text, as the statement
// reader kept it.
//
// On such a line the statement reader's cuts fall exactly around these
// tokens: no blank, quote or comma lies inside one, and the white space
// around a team or number is what "%d" skips. So it read each number from
// the same bytes with the same conversion as the careful reading does, and
// each number fits its field whole. And single precision holds a decimal of
// at most seven digits to within less than half its last place (below 2^24
// without decimals, exactly; below 2^20 with one, 2^17 with two, and so
// on, where the float spacing is below its last place), while a rounding
// boundary of one decimal that it is not on lies at least half its last
// place away. So "%.1f" writes it rounded to one decimal, either way on a
// tie. The numbers thus need only their form checked, eight bytes at a
// time. Only the last argument can differ where the form holds (a tab
// before it is no delimiter to the reader): it is compared with what was
// kept.
bool plainstatement(std::string_view s, std::size_t marker, const WP& wp) {
  const char* const begin = s.data();
  const char* const limit = begin + s.size();
  if (marker != 2 || std::memcmp(begin, "\t\t", 2) != 0) {  // other than the indent the tool writes
    for (const char* q = begin; q < begin + marker; ++q) {
      if (!is(q, kSpace)) return false;
    }
  }
  // The end first: ")", an optional ";" and white space. The marker stops
  // these scans, and that ")" every scan below, which need no other bound.
  const char* close = limit - 2;
  if (std::memcmp(close, ");", 2) != 0) {  // other than the end the tool writes
    close = limit;
    while (is(close - 1, kSpace)) --close;
    if (close[-1] == ';') {
      --close;
      while (is(close - 1, kSpace)) --close;
    }
    if (close[-1] != ')') return false;
    --close;
  }

  const char* p = begin + marker + kMarkerText.size();
  if (p[0] == '(' && p[1] == '\'') {
    p += 2;
  } else {
    while (is(p, kSpace)) ++p;
    if (*p++ != '(') return false;
    while (is(p, kSpace)) ++p;
    if (*p++ != '\'') return false;
  }
  for (int k = 0; k < 3; ++k) {
    // Eight bytes are read at once, sign and all, and the one after them
    // when they are all digits but the point. (From the last coordinate on,
    // a whole statement has at least nine: "3',1,2,0)".) The sign is found
    // in the word rather than skipped first, so that the next read waits
    // for nothing but this one.
    if (p > limit - 9) return false;
    const Word x = load8(p) ^ (kEach * '0');
    const Word sign = (x & 0xff) == ('-' ^ '0') ? 1 : 0;
    Word stops = nondigits(x) ^ (sign << 7);  // the sign is no stop
    if (stops == 0) return false;             // eight bytes of digits
    const unsigned whole = firstbyte(stops);
    unsigned length = whole;
    if (p[whole] == '.') {
      stops &= stops - 1;  // past the point
      length = stops == 0 ? 8 : firstbyte(stops);
    }
    if (whole == sign || p[length] != (k < 2 ? ' ' : '\'')) return false;
    p += length + 1;
  }
  if (*p++ != ',') return false;
  for (int k = 0; k < 2; ++k) {  // team and number
    // The top bit of the eighth byte is set as well: eight digits or more
    // then end at a digit, and are no team or number.
    constexpr Word kEighth = Word{0x80} << 56;
    // One blank before it, as the tool writes, is found in the word as well.
    const Word x = loadupto(p, close + 1) ^ (kEach * '0');
    const Word blank = (x & 0xff) == (' ' ^ '0') ? 1 : 0;
    Word stops = (nondigits(x) ^ (blank << 7)) | kEighth;
    unsigned length = firstbyte(stops);
    if (length == blank) {  // no digit first: other white space, or a sign
      p += blank;
      while (is(p, kSpace)) ++p;
      p += *p == '-';
      stops = nondigits(loadupto(p, close + 1) ^ (kEach * '0')) | kEighth;
      if ((stops & 0x80) != 0) return false;
      length = firstbyte(stops);
    }
    p += length;
    if (*p != ',') {
      while (is(p, kSpace)) ++p;
      if (*p != ',') return false;
    }
    ++p;
  }
  // The last argument, as the statement reader kept it and no longer, and
  // then nothing but white space before the ")". It is looked for first
  // right before the ")", where the tool writes it, as that needs nothing
  // read before it.
  const std::size_t n = wp.unknown.size();
  if (n == 0) return false;
  const char* const last = wp.unknown.data();
  const auto plainat = [last, n](const char* at) {
    // (No byte of it is the ")", which stops this comparison in the line.)
    std::size_t k = 0;
    do {
      if (at[k] != last[k] || !is(at + k, kPlainLast)) return false;
    } while (++k < n);
    return true;
  };
  p += *p == ' ';
  if (n <= static_cast<std::size_t>(close - p) && plainat(close - n) && p == close - n) return true;
  while (is(p, kSpace)) ++p;
  if (!plainat(p)) return false;
  p += n;
  while (is(p, kSpace)) ++p;
  return p == close;
}

constexpr char kMerged[] =
    "statement after dropped code: its waypoints are merged with those before it; -i tidies each function's "
    "waypoints where they stand";

// What the run without --fix says of a line that is no statement, if
// anything, once a statement has been read. The marker in such a line is
// one that no piece holds whole, unless the statement reader found it in a
// piece (text before it, as in a dprint): a line --fix drops as code.
std::string droppedfault(const LineView& v) {
  if ((isblank(v.text) && !v.overflow) || isclosing(v.text)) return "";
  if (v.statements == 0 && v.text.find(kMarkerText) != std::string_view::npos) {
    return "statement split at column " + std::to_string(kPieceMax) + " is dropped";
  }
  return "line dropped: " + quoted(droppedtext(v, v.text));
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

// One statement as --fix reads it: the fields as written. Empty when they
// can be read whole, otherwise why not.
std::string fixfields(const Careful& c, WP& wp) {
  float* coord[3] = {&wp.x, &wp.y, &wp.z};
  bool shifted = false;
  for (int k = 0; k < 3; ++k) {
    *coord[k] = readfloat(c.coord[k].data(), c.coord[k].size());
    std::string fault = coordinatefault(c.coord[k], *coord[k], shifted);
    if (!fault.empty()) return fault;
  }
  wp.team = readint(c.team.data(), c.team.size());
  std::string fault = integerfault("team", c.team, wp.team, shifted);
  if (!fault.empty()) return fault;
  wp.number = readint(c.number.data(), c.number.size());
  fault = integerfault("number", c.number, wp.number, shifted);
  if (!fault.empty()) return fault;
  if (c.last.empty()) return "empty last argument";
  wp.unknown.assign(c.last.data(), c.last.size());
  return "";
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

// What --fix makes of a line that holds a live statement: the statements
// read from it, in order, with the comment after the last; or why it cannot
// be read whole.
struct FixedLine {
  std::vector<WP> statements;
  std::string_view comment;
  std::string fault;
};

FixedLine fixstatements(std::string_view text, std::size_t marker) {
  FixedLine f;
  if (!isblank(text.substr(0, marker))) {
    f.fault = "text before the statement";
    return f;
  }
  for (;;) {
    Careful c;
    if (!readcarefully(text, marker, c)) {
      f.fault = c.fault != nullptr ? c.fault : c.faulttext;
      return f;
    }
    WP wp;
    f.fault = fixfields(c, wp);
    if (!f.fault.empty()) return f;
    f.statements.push_back(std::move(wp));
    const std::string_view rest = trim(text.substr(c.end));
    if (rest.empty()) return f;
    if (rest.substr(0, kMarkerText.size()) == kMarkerText) {
      marker = c.end;
      while (isspacechar(text[marker])) ++marker;
      continue;
    }
    if (!istrailingcomment(rest)) {
      f.fault = "text after the statement: '" + quoted(rest) + "'";
      return f;
    }
    f.comment = rest;
    return f;
  }
}

// The statements of several records as a note or a warning shows them,
// with the numbers they are written with.
std::string recordstext(const WP* wp, std::uint32_t records, const std::int64_t* numbers) {
  std::string s;
  for (std::uint32_t i = 0; i < records; ++i) {
    if (i > 0) s += " and ";
    s += statementtext(wp[i], numbers[i]);
  }
  return s;
}

// The statements of a fixed line as a note or a warning shows them.
std::string fixedtext(const FixedLine& f) {
  std::string s;
  for (std::size_t i = 0; i < f.statements.size(); ++i) {
    if (i > 0) s += " and ";
    s += statementtext(f.statements[i]);
  }
  return s;
}

// Adds a line that waits for the next statement, as written.
void travel(Lint& lint, std::string_view text) {
  FixTable& fix = *lint.fix;
  fix.pending.append(text).push_back('\n');
  fix.keptlines.push_back(lint.at.line);
}

// Adds a record that --fix read, with the lines that wait for it.
void fixrecord(Lint& lint, WP wp, std::string_view comment) {
  FixTable& fix = *lint.fix;
  lint.found.lines.push_back(line32(lint));
  std::vector<WP>& records = *fix.records;
  const auto index = static_cast<std::uint32_t>(records.size());
  records.push_back(std::move(wp));
  if (fix.pending.empty() && comment.empty()) return;
  fix.extras.push_back(Attached{index, std::move(fix.pending), std::string(comment)});
  fix.pending.clear();
}

// Whether a line of one statement is written otherwise than it stands.
enum class WrittenAs { changed, same, unlessrenumbered };

// How the line `line` (without its line end) that --fix read as the one
// statement of `f` is written, where the table says what a line written as
// it stands is (else it counts as changed).
WrittenAs writtenas(const FixTable& fix, const FixedLine& f, std::string_view line) {
  if (!fix.quiet) return WrittenAs::changed;
  const WP& p = f.statements[0];
  const std::string_view eol = fix.eol.substr(0, fix.eol.size() - 1);
  char head[kStatementHeadMost];
  const std::size_t n = formatstatementhead(p, p.number, head);
  const std::string_view last(p.unknown.data(), p.unknown.size());
  const std::size_t size =
      fix.indent.size() + n + last.size() + 2 + (f.comment.empty() ? 0 : 1 + f.comment.size()) + eol.size();
  if (line.size() != size) return WrittenAs::changed;
  std::string_view rest = line;
  const auto take = [&](std::string_view part) {
    if (rest.substr(0, part.size()) != part) return false;
    rest.remove_prefix(part.size());
    return true;
  };
  const bool same = take(fix.indent) && take(std::string_view(head, n)) && take(last) && take(");") &&
                    (f.comment.empty() || (take(" ") && take(f.comment))) && take(eol);
  if (!same) return WrittenAs::changed;
  return fix.renumbered ? WrittenAs::unlessrenumbered : WrittenAs::same;
}

// Adds the records of a line that --fix read, the comment with the last;
// where `was` says what the run without --fix does otherwise, a note tells
// it, with what is written.
void fixrecords(Lint& lint, FixedLine& f, const std::string& was, std::string_view line = {}) {
  const WrittenAs as = f.statements.size() == 1 ? writtenas(*lint.fix, f, line) : WrittenAs::changed;
  if (!was.empty() && as != WrittenAs::same) {
    const std::string comment = f.comment.empty() ? "" : " " + quoted(f.comment, 200);
    std::string shown;
    Warning* w = keep(
        lint,
        [&] {
          shown = fixedtext(f);
          return was + "; written as " + shown + comment;
        },
        true);
    showsrecords(w, static_cast<std::uint32_t>(lint.fix->records->size()),
                 static_cast<std::uint32_t>(f.statements.size()), shown.size(), comment.size());
    if (w != nullptr) w->ifrenumbered = as == WrittenAs::unlessrenumbered;
  }
  for (std::size_t i = 0; i < f.statements.size(); ++i) {
    fixrecord(lint, std::move(f.statements[i]), i + 1 == f.statements.size() ? f.comment : std::string_view());
  }
}

// A whole line as --fix reads it. The preamble is the read pass's; after it,
// statements go to the table, comment lines and lines that cannot be read
// whole wait for the next statement, and other lines are dropped.
void fixline(Lint& lint, const LineView& v, const Scan& scan, std::size_t live) {
  FixTable& fix = *lint.fix;
  const bool comment = !scan.code && !isblank(v.text);
  if (live == std::string_view::npos) {
    if (!lint.at.afterfirst) {
      // The empty line that ends the preamble stays its last when comment
      // lines follow it, or code on lines that open or close a comment,
      // which --fix writes after it as it writes comment lines.
      lint.at.lastempty = v.length == 0 || (lint.at.lastempty && (comment || lint.at.blockcomment || scan.block));
      return;
    }
    if (lint.at.blockcomment && isblank(v.text) && !v.overflow) {
      // A blank line inside a comment is the comment's.
      travel(lint, v.text);
      return;
    }
    if (comment) {
      travel(lint, v.text);
      const bool statement = v.text.find(kMarkerText) != std::string_view::npos;
      if (fix.notekept) {
        keep(
            lint, [&] { return statement ? "statement in a comment kept as a comment" : "comment line kept"; }, true);
      }
      return;
    }
    std::string fault = droppedfault(v);
    if (!fault.empty() && (lint.at.blockcomment || scan.block)) {
      // Code on a line that opens or closes a comment: dropping it would
      // leave the comment's other end alone in the output.
      travel(lint, v.text);
      keep(lint, [] { return std::string("code on a line that opens or closes a comment; kept as written"); });
      return;
    }
    if (!fault.empty()) keep(lint, [&] { return fault; });
    if (!fault.empty()) lint.at.codedropped = true;
    return;
  }
  if (lint.at.codedropped) {
    lint.at.codedropped = false;
    keep(lint, [] { return std::string(kMerged); });
  }
  if (!lint.at.afterfirst) fix.preambleblank = lint.at.lastempty;
  lint.at.afterfirst = true;
  FixedLine f = fixstatements(v.text, live);
  if (!f.fault.empty()) {
    travel(lint, v.text);
    keep(lint, [&] { return f.fault + "; kept as written"; });
    return;
  }
  // What the run without --fix would say of this line tells whether this
  // one writes it otherwise.
  std::string was;
  std::string fixed;  // the same in terms of what this run does
  if (v.statements == 0) {
    was = droppedfault(v);
  } else {
    was = statementfault(v, v.text.find(kMarkerText), scan.commented, &fixed);
    // Where the run without --fix writes the line as written, this run
    // writes what it writes, to the byte (a last argument with white space
    // around it keeps it).
    if (was.empty() && v.first != nullptr && f.statements.size() == 1 && f.comment.empty()) f.statements[0] = *v.first;
  }
  if (!was.empty()) was = fixed.empty() ? "read whole (without --fix: " + was + ")" : fixed;
  fixrecords(lint, f, was, v.text);
}

constexpr char kPreambleComment[] =
    "comment opened here is still open at the first statement: every statement is written inside it";
constexpr char kPreambleLineComment[] =
    "comment before the statement is copied with the preamble: the first statement written is inside it";

// The warnings of a statement line that the run writes as the statement
// reader read it.
void statementline(Lint& lint, const LineView& v, std::size_t marker, const Scan& scan) {
  if (lint.at.codedropped) {
    lint.at.codedropped = false;
    keep(lint, [] { return std::string(kMerged); });
  }
  // Inside the preamble's open comment every statement is, in the output,
  // as that comment's warning says.
  std::string fault = statementfault(v, marker, scan.commented && !lint.at.preamblecomment);
  if (!fault.empty()) {
    std::string shown;
    Warning* w = keep(lint, [&] {
      shown = statementtext(*v.first);
      return fault + "; written as " + shown;
    });
    showsrecords(w, v.record, 1, shown.size());
  }
}

// The first statement line: where the preamble's copy ends inside a
// comment, which then holds the statements written after it. The pieces of
// the line before the one that holds the statement are copied with the
// preamble, without a line end, so the statements written next follow
// them on that line.
void firststatement(Lint& lint, const LineView& v) {
  std::size_t lead = 0;
  while (lead < v.text.size() && v.text.substr(lead, kPieceMax).find(kMarkerText) == std::string_view::npos) {
    lead += kPieceMax;
  }
  const std::string_view copied = v.text.substr(0, lead < v.text.size() ? lead : 0);
  const Scan before = scancomments(copied, lint.at.blockcomment, copied.size());
  const auto tell = [&](std::uint64_t line, const char* text) {
    if (lint.found.warnings.size() < kWarningsKept) {
      lint.found.warnings.push_back(Warning{line, text});
    } else {
      ++lint.found.more;
    }
  };
  if (lint.at.blockcomment || before.block) {
    // The output's copy of the preamble ends inside this comment, and its
    // closing is dropped with the lines after the first statement.
    lint.at.preamblecomment = true;
    tell(lint.at.blockcomment ? lint.at.openedat : lint.at.line, kPreambleComment);
  } else if (before.commented) {
    tell(lint.at.line, kPreambleLineComment);
  }
}

// Where the reading stands once a line is read.
void endline(Lint& lint, const Scan& scan) {
  if (scan.block && !lint.at.blockcomment) lint.at.openedat = lint.at.line;
  lint.at.blockcomment = scan.block;
  ++lint.at.line;
}

// A line other than the common case, diagnosed in full.
void readline(Lint& lint, const LineView& v, std::size_t marker) {
  if (lint.fix != nullptr) {
    Scan scan;
    const std::size_t live = livemarker(v.text, lint.at.blockcomment, scan);
    fixline(lint, v, scan, live);
    endline(lint, scan);
    return;
  }
  const Scan scan = scancomments(v.text, lint.at.blockcomment, marker);
  if (v.statements > 0) {
    if (!lint.at.afterfirst) firststatement(lint, v);
    statementline(lint, v, marker, scan);
    lint.at.afterfirst = true;
  } else if (lint.at.afterfirst) {
    std::string fault = droppedfault(v);
    if (!fault.empty()) keep(lint, [&] { return fault; });
    if (scan.code && !fault.empty()) lint.at.codedropped = true;
  } else if (Scan at; livemarker(v.text, lint.at.blockcomment, at) != std::string_view::npos) {
    // A statement before the first whose marker no piece holds whole is
    // copied with the preamble, not read: neither ordered nor renumbered.
    keep(lint, [] {
      return "statement split at column " + std::to_string(kPieceMax) +
             " is copied with the preamble: it is not ordered or renumbered";
    });
  }
  endline(lint, scan);
}

}  // namespace

// Any piece but the common case. It and the cross check stay out of the
// anonymous namespace: the compiler merges a local function used once into
// its caller, and lintpiece would then set up their frame on every line.
void lintother(Lint& lint, std::string_view piece, const WP* wp, std::size_t marker, std::uint32_t record) {
  const bool ends = !piece.empty() && piece.back() == '\n';
  const std::string_view body = ends ? piece.substr(0, piece.size() - 1) : piece;
  LintLine& l = lint.building;
  if (!l.pending && ends) {  // a whole line in one piece: read in place
    readline(lint, LineView{body, body.size(), false, wp != nullptr ? 1u : 0u, wp != nullptr, wp, record}, marker);
    return;
  }
  if (!l.pending) {
    l.pending = true;
    l.head.clear();
    l.length = 0;
    l.overflow = false;
    l.past.clear();
    l.statements = 0;
    l.leadstatement = wp != nullptr;
  }
  if (wp != nullptr && l.statements++ == 0) {
    l.first = *wp;
    l.firstrecord = record;
  }
  // --fix keeps the whole line, as it may write it as it stands.
  const std::size_t room = lint.fix != nullptr ? body.size() : kLintLineMax - l.head.size();
  l.head.append(body.data(), body.size() < room ? body.size() : room);
  if (body.size() > room && !l.overflow) {
    // The first text past the part read carefully, enough to quote.
    const std::string_view beyond = trim(body.substr(room));
    if (!beyond.empty()) {
      l.overflow = true;
      l.past.assign(beyond.substr(0, 64));
    }
  }
  l.length += body.size();
  if (ends) lintend(lint);
}

// The cross check of a line the one-pass check accepted: it is read in full
// as well, and what the full diagnosis finds is a miss of the one-pass check,
// kept apart from the warnings.
void crosscheckline(Lint& lint, std::string_view piece, const WP* wp, std::size_t marker, std::uint32_t record) {
  LintFound& f = lint.found;
  const std::uint64_t line = lint.at.line;
  const std::size_t kept = f.warnings.size();
  const std::uint64_t more = f.more;
  const std::uint64_t morenotes = f.morenotes;
  lintother(lint, piece, wp, marker, record);
  std::string missed;
  if (f.warnings.size() > kept) {
    missed = f.warnings.back().text;
    f.warnings.pop_back();
  } else if (f.more > more || f.morenotes > morenotes) {
    missed = "a warning past those kept";
    f.more = more;
    f.morenotes = morenotes;
  } else if (lint.at.blockcomment) {
    missed = "a block comment is left open";
  }
  if (!missed.empty() && f.plainmissed.size() < kWarningsKept) {
    f.plainmissed.push_back(Warning{line, missed + ": " + quoted(piece, 200)});
  }
}

void lintpiece(Lint& lint, std::string_view piece, const WP* wp, std::size_t marker) {
  // Without --fix every piece with the marker is a record of the table.
  std::uint32_t record = UINT32_MAX;
  if (wp != nullptr && lint.fix == nullptr) {
    record = static_cast<std::uint32_t>(lint.found.lines.size());
    lint.found.lines.push_back(line32(lint));
  }
  // The common case first, read in place: a whole line in one piece, outside
  // comments, that is one statement in the common form. --fix reads it as
  // the statement reader did.
  if (wp != nullptr && !lint.building.pending && !lint.at.blockcomment && !lint.at.codedropped &&
      marker != std::string_view::npos && piece.back() == '\n' &&
      plainstatement(std::string_view(piece.data(), piece.size() - 1), marker, *wp)) {
    ++lint.found.plainlines;
    if (lint.crosscheck) {
      crosscheckline(lint, piece, wp, marker, record);
      return;
    }
    if (lint.fix != nullptr) {
      if (!lint.at.afterfirst) lint.fix->preambleblank = lint.at.lastempty;
      fixrecord(lint, *wp, std::string_view());
    }
    lint.at.afterfirst = true;
    ++lint.at.line;
    return;
  }
  lintother(lint, piece, wp, marker, record);
}

void lintend(Lint& lint) {
  LintLine& l = lint.building;
  if (!l.pending) return;
  l.pending = false;
  const LineView v{l.head,        l.length,        l.overflow,
                   l.statements,  l.leadstatement, l.statements > 0 ? &l.first : nullptr,
                   l.firstrecord, l.past};
  readline(lint, v, v.statements > 0 ? v.text.find(kMarkerText) : std::string_view::npos);
}

Lint lintpart(const Lint& whole, FixTable* fix) {
  Lint part;
  part.at.afterfirst = true;
  part.crosscheck = whole.crosscheck;
  part.fix = fix;
  return part;
}

void addfound(LintFound& into, LintFound& part, std::uint64_t before) {
  const auto offset = static_cast<std::uint32_t>(into.lines.size());
  for (std::uint32_t line : part.lines) {
    into.lines.push_back(line + before < UINT32_MAX ? static_cast<std::uint32_t>(line + before) : UINT32_MAX);
  }
  for (Warning& w : part.warnings) {
    if (into.warnings.size() < kWarningsKept) {
      into.warnings.push_back(std::move(w));
      into.warnings.back().line += before;
      if (into.warnings.back().record != UINT32_MAX) into.warnings.back().record += offset;
    } else {
      ++(w.note ? into.morenotes : into.more);
    }
  }
  into.more += part.more;
  into.morenotes += part.morenotes;
  for (Warning& w : part.plainmissed) {
    if (into.plainmissed.size() < kWarningsKept)
      into.plainmissed.push_back(Warning{w.line + before, std::move(w.text)});
  }
  into.plainlines += part.plainlines;
}

namespace {

// Adds what --fix kept beside a part's records, before they join the
// table: the lines that waited before the part go to its first record.
void addfixed(FixTable& into, FixTable& part, std::uint64_t before) {
  const auto offset = static_cast<std::uint32_t>(into.records->size());
  for (const std::uint64_t line : part.keptlines) into.keptlines.push_back(line + before);
  if (part.records->empty()) {
    into.pending += part.pending;
    return;
  }
  if (!into.pending.empty()) {
    if (part.extras.empty() || part.extras.front().record != 0) part.extras.insert(part.extras.begin(), Attached{});
    part.extras.front().before.insert(0, into.pending);
  }
  for (Attached& e : part.extras) {
    e.record += offset;
    into.extras.push_back(std::move(e));
  }
  into.pending = std::move(part.pending);
}

}  // namespace

bool lintjoin(Lint& lint, Lint& part) {
  // A part is read as from the start of a line, outside comments, after
  // the first statement and with nothing that carries over to its first
  // statement.
  if (lint.building.pending || lint.at.blockcomment || !lint.at.afterfirst || lint.at.codedropped ||
      lint.at.preamblecomment) {
    return false;
  }
  // The part counts its lines from 1.
  const std::uint64_t before = lint.at.line - 1;
  addfound(lint.found, part.found, before);
  if (lint.fix != nullptr) addfixed(*lint.fix, *part.fix, before);
  lint.at = part.at;
  lint.at.line += before;
  if (lint.at.openedat != 0) lint.at.openedat += before;
  lint.building = std::move(part.building);
  return true;
}

void lintfixend(Lint& lint) {
  if (lint.fix == nullptr || !lint.at.blockcomment) return;
  // The lines waiting after the last statement begin outside a comment:
  // find the one that opened the comment still open, and drop it and the
  // rest, which would close the output inside it.
  std::string& pending = lint.fix->pending;
  bool block = false;
  std::size_t opened = 0;
  for (std::size_t at = 0; at < pending.size();) {
    const std::size_t eol = pending.find('\n', at);
    const std::size_t end = eol == std::string::npos ? pending.size() : eol + 1;
    const bool was = block;
    block = scancomments(std::string_view(pending).substr(at, end - at), block, std::string_view::npos).block;
    if (block && !was) opened = at;
    at = end;
  }
  if (!block) return;
  std::vector<Warning>& kept = lint.found.warnings;
  const std::uint64_t line = lint.at.openedat;
  // A line that holds statements before the comment's opener was kept as
  // written for the comment: the statements are written as the run without
  // --fix writes them, with the lines that waited for them, and only the
  // comment goes. A statement before it that is not read whole stays as
  // written; code that is no statement goes with the comment.
  const std::string_view opener = std::string_view(pending).substr(opened, pending.find('\n', opened) - opened);
  // The /* left open is the last the line opens, as the line begins outside
  // a comment.
  const Scan leaves = scancomments(opener, false, std::string_view::npos);
  const std::string head(opener.substr(0, leaves.block ? leaves.opener : opener.size()));
  Scan scan;
  const std::size_t live = livemarker(head, false, scan);
  FixedLine f;
  if (live != std::string_view::npos) f = fixstatements(head, live);
  pending.resize(opened);
  // The notes of the lines dropped go; the warning stands in line order.
  kept.erase(std::remove_if(kept.begin(), kept.end(), [&](const Warning& w) { return w.note && w.line >= line; }),
             kept.end());
  const bool whole = live != std::string_view::npos && f.fault.empty() && !f.statements.empty();
  if (live == std::string_view::npos || whole) {
    // What the line said of itself no longer holds: it is written otherwise
    // or dropped.
    kept.erase(std::remove_if(kept.begin(), kept.end(), [&](const Warning& w) { return w.line == line; }), kept.end());
  }
  if (whole) {
    const std::uint64_t now = lint.at.line;
    lint.at.line = line;
    fixrecords(lint, f,
               f.statements.size() > 1 ? "second statement on the line written as a statement of its own"
               : f.comment.empty()     ? ""
                                       : "comment after the statement kept");
    lint.at.line = now;
  } else if (live != std::string_view::npos) {
    std::size_t n = head.size();
    while (n > 0 && isspacechar(head[n - 1])) --n;
    pending.append(head, 0, n).push_back('\n');
  }
  Warning w;
  w.line = line;
  w.text = "comment opened here is never closed: it and the lines after it are dropped";
  // A note given here for the opener's line stands before the lines after it.
  std::stable_sort(kept.begin(), kept.end(), [](const Warning& a, const Warning& b) { return a.line < b.line; });
  const auto at =
      std::upper_bound(kept.begin(), kept.end(), line, [](std::uint64_t l, const Warning& k) { return l < k.line; });
  if (kept.size() < kWarningsKept || at != kept.end()) kept.insert(at, std::move(w));
  if (kept.size() > kWarningsKept) {
    ++(kept.back().note ? lint.found.morenotes : lint.found.more);
    kept.pop_back();
  }
}

void lintctrlz(Lint& lint, std::uintmax_t after) {
  const std::uint64_t line = lint.at.line;
  lint.at.line = lint.found.ctrlzline;
  keep(lint, [&] {
    return "input ends at a Ctrl-Z (end-of-file mark); " + std::to_string(after) + " byte" + (after == 1 ? "" : "s") +
           " after it " + (after == 1 ? "is" : "are") + " not read";
  });
  lint.at.line = line;
}

namespace {

// Warns of each pair of `pairs` (a record and the earliest of its group in
// the table) on the member of its group that lineof names later: each
// group's earliest line is named by the others.
void warngroups(std::vector<Twin> pairs, const std::function<std::uint64_t(std::uint32_t)>& lineof,
                const std::function<std::string(std::uint32_t)>& text, std::vector<Warning>& into) {
  std::stable_sort(pairs.begin(), pairs.end(), [](const Twin& a, const Twin& b) { return a.first < b.first; });
  for (std::size_t g = 0; g < pairs.size();) {
    std::size_t end = g;
    while (end < pairs.size() && pairs[end].first == pairs[g].first) ++end;
    std::uint32_t anchor = pairs[g].first;
    std::uint64_t anchorline = lineof(anchor);
    for (std::size_t k = g; k < end; ++k) {
      const std::uint64_t line = lineof(pairs[k].record);
      if (line < anchorline) {
        anchor = pairs[k].record;
        anchorline = line;
      }
    }
    for (std::size_t k = g; k <= end; ++k) {
      const std::uint32_t member = k == end ? pairs[g].first : pairs[k].record;
      if (member == anchor) continue;
      Warning w;
      w.line = lineof(member);
      w.also = anchorline;
      w.text = text(member) + std::to_string(anchorline);
      w.record = member;
      into.push_back(std::move(w));
    }
    g = end;
  }
}

}  // namespace

std::vector<Warning> tablewarnings(const WP* wp, const std::uint32_t* order, std::size_t numway,
                                   const std::function<std::uint64_t(std::uint32_t)>& lineof, std::uint64_t& more) {
  std::uint64_t twincount = 0;
  std::uint64_t placecount = 0;
  const std::vector<Twin> twins = twinpoints(wp, order, numway, kWarningsKept, twincount);
  const std::vector<Twin> places = samepositions(wp, numway, kWarningsKept, placecount);
  more = twincount - twins.size() + placecount - places.size();
  std::vector<Warning> found;
  warngroups(
      twins, lineof,
      [&](std::uint32_t r) {
        return "team " + std::to_string(wp[r].team) + " number " + std::to_string(wp[r].number) + " also at line ";
      },
      found);
  const std::size_t firstplace = found.size();
  warngroups(
      places, lineof, [](std::uint32_t) { return std::string("same position as line "); }, found);
  // In line order, a twin before a place given twice on one line.
  std::vector<std::size_t> kind(found.size());
  for (std::size_t k = 0; k < found.size(); ++k) kind[k] = k < firstplace ? 0 : 1;
  std::vector<std::size_t> at(found.size());
  for (std::size_t k = 0; k < at.size(); ++k) at[k] = k;
  std::stable_sort(at.begin(), at.end(), [&](std::size_t a, std::size_t b) {
    return found[a].line != found[b].line ? found[a].line < found[b].line : kind[a] < kind[b];
  });
  std::vector<Warning> sorted;
  sorted.reserve(found.size());
  for (const std::size_t k : at) sorted.push_back(std::move(found[k]));
  if (sorted.size() > kWarningsKept) {
    more += sorted.size() - kWarningsKept;
    sorted.resize(kWarningsKept);
  }
  return sorted;
}

void lintrenumbered(LintFound& found, const WP* wp, const std::int64_t* numbers) {
  for (Warning& w : found.warnings) {
    if (w.records == 0 || w.record == UINT32_MAX) continue;
    const std::string shown = recordstext(wp + w.record, w.records, numbers + w.record);
    w.text.replace(w.at, w.end - w.at, shown);
    w.end = w.at + shown.size();
  }
}

void lintordered(Lint& lint, const WP* wp, const std::uint32_t* order, std::size_t numway, int numinc) {
  LintFound& f = lint.found;
  std::uint64_t more = 0;
  std::vector<Warning> table = tablewarnings(
      wp, order, numway,
      [&](std::uint32_t record) -> std::uint64_t { return record < f.lines.size() ? f.lines[record] : 0; }, more);
  f.more += more;
  if (!table.empty()) {
    // Merged with the warnings in line order; what is past those kept is
    // counted.
    std::vector<Warning> merged;
    std::size_t k = 0;
    for (Warning& t : table) {
      while (k < f.warnings.size() && f.warnings[k].line <= t.line) merged.push_back(std::move(f.warnings[k++]));
      t.record = UINT32_MAX;
      merged.push_back(std::move(t));
    }
    while (k < f.warnings.size()) merged.push_back(std::move(f.warnings[k++]));
    while (merged.size() > kWarningsKept) {
      ++(merged.back().note ? f.morenotes : f.more);
      merged.pop_back();
    }
    f.warnings = std::move(merged);
  }
  if (numinc == 0) return;
  // The statements shown, with the numbers they are written with.
  std::vector<std::uint32_t> records;
  for (const Warning& w : f.warnings) {
    for (std::uint32_t i = 0; i < w.records; ++i) records.push_back(w.record + i);
  }
  if (records.empty()) return;
  const std::vector<std::int64_t> numbers = writtennumbers(wp, order, numway, numinc, records);
  std::size_t k = 0;
  for (Warning& w : f.warnings) {
    if (w.records == 0) continue;
    const std::string shown = recordstext(wp + w.record, w.records, numbers.data() + k);
    k += w.records;
    w.text.replace(w.at, w.end - w.at, shown);
    w.end = w.at + shown.size();
  }
}

std::uint64_t warningcount(const Lint& lint) {
  std::uint64_t n = lint.found.more;
  for (const Warning& w : lint.found.warnings) n += w.note ? 0 : 1;
  return n;
}
