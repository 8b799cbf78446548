#include "lint.h"

#include <cstdint>
#include <cstring>
#include <string>

#include "decimal.h"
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
std::string quoted(std::string_view s, std::size_t most = 60) {
  static const char kHex[] = "0123456789abcdef";
  std::string out;
  bool cut = s.size() > most;
  if (cut) s = s.substr(0, most);
  for (char ch : s) {
    auto c = static_cast<unsigned char>(ch);
    if (c == '\t') {
      out += "\\t";
    } else if (c == '\n') {
      out += "\\n";
    } else if (c == '\r') {
      out += "\\r";
    } else if (c < 0x20 || c == 0x7f) {
      out += "\\x";
      out += kHex[c >> 4];
      out += kHex[c & 15];
    } else {
      out += ch;
    }
  }
  if (cut) out += "...";
  return out;
}

// Follows comments and quoted text over one line that starts inside a
// block comment or not, and returns whether a block comment is open at its
// end. `*commented` tells whether position `at` lies in a comment.
bool scancomments(std::string_view s, bool block, std::size_t at, bool* commented) {
  *commented = false;
  char quote = 0;
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (i == at) *commented = block;
    const char c = s[i];
    const bool pair = i + 1 < s.size();
    if (block) {
      if (c == '*' && pair && s[i + 1] == '/') block = false, ++i;
    } else if (quote != 0) {
      if (c == quote) quote = 0;
    } else if (c == '"' || c == '\'') {
      quote = c;
    } else if (c == '/' && pair && s[i + 1] == '/') {
      if (at != std::string_view::npos && at > i) *commented = true;
      break;
    } else if (c == '/' && pair && s[i + 1] == '*') {
      block = true, ++i;
    }
  }
  return block;
}

// The closing lines that the trailer stands for.
bool isclosing(std::string_view s) {
  s = trim(s);
  return s == "return TRUE;" || s == "}" || s == "};";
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
  bool tabinvector = false;       // a tab stands between numbers of the vector
  bool blankaftervector = false;  // white space between the vector and its comma
  std::size_t end = 0;            // just past the ")" and the ";", if any
};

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
      std::size_t close = s.find(ch, p + 1);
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
    c.faulttext = std::to_string(count) + (count == 1 ? " argument" : " arguments") + ", not 4";
    return false;
  }
  ++p;  // past ")"
  while (p < n && isspacechar(s[p])) ++p;
  if (p < n && s[p] == ';') ++p;
  c.end = p;

  std::string_view vector = trim(args[0]);
  if (vector.empty() || vector.front() != '\'') {
    c.fault = !vector.empty() && vector.front() == '"' ? "double quotes around the vector" : "no quoted vector";
    return false;
  }
  std::size_t close = vector.find('\'', 1);
  if (close + 1 != vector.size()) {
    c.fault = "text between the vector and its comma";
    return false;
  }
  c.blankaftervector = !args[0].empty() && isspacechar(args[0].back());
  std::string_view inner = vector.substr(1, close - 1);
  if (inner.find('"') != std::string_view::npos) {
    c.fault = "double quote in the vector";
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
    c.faulttext = "vector of " + std::to_string(numbers) + (numbers == 1 ? " number" : " numbers") + ", not 3";
    return false;
  }
  c.team = trim(args[1]);
  c.number = trim(args[2]);
  c.last = trim(args[3]);
  return true;
}

// The canonical statement that the writer makes of a record, as it is shown
// in a warning (the number as read).
std::string writtenas(const WP& wp) {
  char x[kFloatTextMax], y[kFloatTextMax], z[kFloatTextMax];
  std::string s = "written as ";
  s += kMarkerText;
  s += "('";
  s.append(x, formatfloat(wp.x, x));
  s += ' ';
  s.append(y, formatfloat(wp.y, y));
  s += ' ';
  s.append(z, formatfloat(wp.z, z));
  s += "', " + std::to_string(wp.team) + ", " + std::to_string(wp.number) + ", ";
  s += quoted(std::string_view(wp.unknown.data(), wp.unknown.size()), 200);
  s += ");";
  return s;
}

bool samebits(float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; }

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

// Compares one coordinate as written with the value read: empty when they
// agree, otherwise why not. `shifted` is set when a value other than the
// written one was read.
std::string coordinatefault(std::string_view tok, float read, bool& shifted) {
  if (isnearexact(tok) && samebits(readfloat(tok.data(), tok.size()), read)) return "";
  char w[kFloatTextMax];
  const std::string written(w, formatfloat(read, w));
  if (tok == written) return "";
  if (!isdecimal(tok)) {
    std::size_t i = !tok.empty() && (tok[0] == '+' || tok[0] == '-') ? 1 : 0;
    const bool prefix = i < tok.size() && ((tok[i] >= '0' && tok[i] <= '9') || tok[i] == '.');
    return "coordinate '" + quoted(tok) + (prefix ? "' is not read whole" : "' is not a number");
  }
  if (!samebits(readfloat(tok.data(), tok.size()), read)) {
    shifted = true;
    return "coordinate '" + quoted(tok) + "' is read as " + written;
  }
  if (!roundsto(tok, written)) return "coordinate " + quoted(tok) + " is written as " + written;
  return "";
}

// Compares a team or number as written with the value read.
std::string integerfault(const char* what, std::string_view tok, std::int32_t read, bool& shifted) {
  const std::size_t sign = !tok.empty() && (tok[0] == '+' || tok[0] == '-') ? 1 : 0;
  std::size_t end = sign;
  while (end < tok.size() && tok[end] >= '0' && tok[end] <= '9') ++end;
  if (end == sign || end != tok.size()) {
    return std::string(what) + " '" + quoted(tok) + (end == sign ? "' is not a number" : "' is not read whole");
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
  return std::string(what) + " '" + quoted(tok) + "' is read as " + std::to_string(read);
}

// Why the statement reader's record differs from a careful reading, or
// empty when it does not; `shifted` as above, for any field.
std::string fieldfault(const Careful& c, const WP& wp, bool& shifted) {
  std::string fault = coordinatefault(c.coord[0], wp.x, shifted);
  auto next = [&](std::string more) {
    if (fault.empty()) fault = std::move(more);
  };
  next(coordinatefault(c.coord[1], wp.y, shifted));
  next(coordinatefault(c.coord[2], wp.z, shifted));
  next(integerfault("team", c.team, wp.team, shifted));
  next(integerfault("number", c.number, wp.number, shifted));
  const std::string_view last(wp.unknown.data(), wp.unknown.size());
  if (c.last.empty()) {
    next("empty last argument");
  } else if (last != c.last) {
    shifted = true;
    next("last argument '" + quoted(c.last) + "' is read as '" + quoted(last) + "'");
  }
  return fault;
}

void keep(Lint& lint, std::string text) {
  if (lint.warnings.size() < kWarningsKept) {
    lint.warnings.push_back(Warning{lint.line, std::move(text)});
  } else {
    ++lint.more;
  }
}

// One whole line (without its line end) and what the read pass made of it.
struct LineView {
  std::string_view text;  // the line, or its first kLintLineMax bytes
  std::size_t length;     // the whole line's length
  bool overflow;          // text other than white space past `text`
  std::size_t statements;
  bool leadstatement;
  const WP* first;
};

std::string longlinefault() {
  const std::string most = std::to_string(kPieceMax);
  return "line longer than " + most + " characters; it is read in pieces of " + most;
}

// The fault of a statement line, or empty when the output carries it as
// written.
std::string statementfault(const LineView& v, std::size_t marker, bool commented) {
  if (commented) return "statement in a comment is written as a live statement";
  if (marker == std::string_view::npos || !v.leadstatement || v.statements > 1) return longlinefault();
  const bool longline = v.length > kPieceMax;
  Careful c;
  if (!readcarefully(v.text, marker, c)) {
    if (c.fault == kNoClose && longline && v.overflow) return longlinefault();
    return c.fault != nullptr ? c.fault : c.faulttext;
  }
  bool shifted = false;
  std::string fault = fieldfault(c, *v.first, shifted);
  if (!fault.empty()) {
    if (longline && c.end > kPieceMax) return longlinefault();
    if (shifted && c.tabinvector) return "tab inside the vector";
    if (shifted && c.blankaftervector) return "blank between the vector and its comma shifts the fields";
    return fault;
  }
  if (!isblank(v.text.substr(0, marker))) return "text before the statement is dropped";
  const std::string_view rest = v.text.substr(c.end);
  if (isblank(rest) && !v.overflow) return "";
  if (rest.find(kMarkerText) != std::string_view::npos) return "second statement on the line is dropped";
  return "text after the statement is dropped: '" + quoted(trim(rest)) + "'";
}

// Classes of bytes for the common case below.
enum : unsigned char { kSpace = 1, kDigit = 2, kPlainLast = 4 };

struct ByteClasses {
  unsigned char of[256] = {};
  constexpr ByteClasses() {
    // Lists of characters rather than string literals, whose closing NUL
    // would join the class.
    for (char c : {' ', '\t', '\v', '\f', '\r'}) of[static_cast<unsigned char>(c)] |= kSpace;
    for (int c = '0'; c <= '9'; ++c) of[c] |= kDigit;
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

// The common case, decided in one pass: a statement in the form the
// careful reading accepts without a doubt (single blanks in the vector,
// plain decimals that single precision holds closely enough for one
// decimal, plain arguments, nothing else on the line), read field for
// field as written. False means only "look closer".
bool plainstatement(std::string_view s, std::size_t marker, const WP& wp) {
  // Below 2^24, 2^20, 2^17, 2^14 and 2^10 for 0 to 4 decimals: half the
  // float spacing there is below the decimal's last place, so "%.1f"
  // gives the decimal back rounded to one decimal.
  static constexpr std::uint32_t kBelow[] = {1u << 24, 1u << 20, 1u << 17, 1u << 14, 1u << 10};
  static constexpr float kPow10[] = {1e0f, 1e1f, 1e2f, 1e3f, 1e4f};
  const char* p = s.data();
  const char* const end = p + s.size();
  for (const char* q = p + marker; p < q; ++p) {
    if (!is(p, kSpace)) return false;
  }
  p += kMarkerText.size();
  while (p < end && is(p, kSpace)) ++p;
  if (p == end || *p++ != '(') return false;
  while (p < end && is(p, kSpace)) ++p;
  if (p == end || *p++ != '\'') return false;
  const float read[3] = {wp.x, wp.y, wp.z};
  for (int k = 0; k < 3; ++k) {
    const bool negative = p < end && *p == '-';
    p += negative;
    const char* start = p;
    std::uint32_t m = 0;
    while (p < end && is(p, kDigit)) m = m * 10 + static_cast<std::uint32_t>(*p++ - '0');
    const std::size_t digits = static_cast<std::size_t>(p - start);
    if (digits == 0 || digits > 8) return false;
    const std::uint32_t whole = m;
    std::size_t decimals = 0;
    if (p < end && *p == '.') {
      start = ++p;
      while (p < end && is(p, kDigit)) m = m * 10 + static_cast<std::uint32_t>(*p++ - '0');
      decimals = static_cast<std::size_t>(p - start);
      if (decimals > 4) return false;
    }
    if (whole >= kBelow[decimals] || m > (1u << 24)) return false;
    // The quotient of two exact floats, correctly rounded, as strtof reads it.
    const float v = static_cast<float>(m) / kPow10[decimals];
    if (!samebits(negative ? -v : v, read[k])) return false;
    if (p == end || *p++ != (k < 2 ? ' ' : '\'')) return false;
  }
  if (p == end || *p++ != ',') return false;
  for (std::int32_t value : {wp.team, wp.number}) {
    while (p < end && is(p, kSpace)) ++p;
    const bool negative = p < end && *p == '-';
    p += negative;
    const char* start = p;
    std::int64_t v = 0;
    while (p < end && is(p, kDigit) && p - start < 10) v = v * 10 + (*p++ - '0');
    if (p == start || p - start > 9 || (negative ? -v : v) != value) return false;
    while (p < end && is(p, kSpace)) ++p;
    if (p == end || *p++ != ',') return false;
  }
  while (p < end && is(p, kSpace)) ++p;
  const char* start = p;
  while (p < end && is(p, kPlainLast)) ++p;
  const std::size_t n = static_cast<std::size_t>(p - start);
  if (n == 0 || n != wp.unknown.size() || std::memcmp(start, wp.unknown.data(), n) != 0) return false;
  while (p < end && is(p, kSpace)) ++p;
  if (p == end || *p++ != ')') return false;
  while (p < end && is(p, kSpace)) ++p;
  if (p < end && *p == ';') ++p;
  while (p < end && is(p, kSpace)) ++p;
  return p == end;
}

// The full diagnosis of a line the one-pass check accepted, for the cross
// check: it must find no fault, and leave no block comment open.
void crosscheckline(Lint& lint, const LineView& v, std::size_t marker) {
  bool commented = false;
  const bool block = scancomments(v.text, lint.blockcomment, marker, &commented);
  std::string fault = statementfault(v, marker, commented);
  if (fault.empty() && block) fault = "a block comment is left open";
  if (!fault.empty() && lint.plainmissed.size() < kWarningsKept) {
    lint.plainmissed.push_back(Warning{lint.line, fault + ": " + quoted(v.text, 200)});
  }
}

void readline(Lint& lint, const LineView& v, std::size_t marker) {
  if (v.statements > 0 && marker == std::string_view::npos) marker = v.text.find(kMarkerText);
  if (v.statements == 1 && v.leadstatement && v.length <= kPieceMax && !lint.blockcomment &&
      marker != std::string_view::npos && plainstatement(v.text, marker, *v.first)) {
    ++lint.plainlines;
    if (lint.crosscheck) crosscheckline(lint, v, marker);
    lint.afterfirst = true;
    ++lint.line;
    return;
  }
  bool commented = false;
  const bool block = scancomments(v.text, lint.blockcomment, marker, &commented);
  if (v.statements > 0) {
    std::string fault = statementfault(v, marker, commented);
    if (!fault.empty()) keep(lint, fault + "; " + writtenas(*v.first));
    lint.afterfirst = true;
  } else if (lint.afterfirst && !(isblank(v.text) && !v.overflow) && !isclosing(v.text)) {
    if (v.text.find(kMarkerText) != std::string_view::npos) {
      keep(lint, "statement split at column " + std::to_string(kPieceMax) + " is dropped");
    } else {
      keep(lint, "line dropped: " + quoted(trim(v.text)));
    }
  }
  lint.blockcomment = block;
  ++lint.line;
}

}  // namespace

void lintpiece(Lint& lint, std::string_view piece, const WP* wp, std::size_t marker) {
  const bool ends = !piece.empty() && piece.back() == '\n';
  const std::string_view body = ends ? piece.substr(0, piece.size() - 1) : piece;
  if (!lint.pending && ends) {  // a whole line in one piece: read in place
    readline(lint, LineView{body, body.size(), false, wp != nullptr ? 1u : 0u, wp != nullptr, wp}, marker);
    return;
  }
  if (!lint.pending) {
    lint.pending = true;
    lint.head.clear();
    lint.length = 0;
    lint.overflow = false;
    lint.statements = 0;
    lint.leadstatement = wp != nullptr;
  }
  if (wp != nullptr && lint.statements++ == 0) lint.first = *wp;
  std::size_t room = kLintLineMax - lint.head.size();
  lint.head.append(body.data(), body.size() < room ? body.size() : room);
  if (body.size() > room && !isblank(body.substr(room))) lint.overflow = true;
  lint.length += body.size();
  if (ends) lintend(lint);
}

void lintend(Lint& lint) {
  if (!lint.pending) return;
  lint.pending = false;
  readline(lint,
           LineView{lint.head, lint.length, lint.overflow, lint.statements, lint.leadstatement,
                    lint.statements > 0 ? &lint.first : nullptr},
           std::string_view::npos);
}
