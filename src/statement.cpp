#include "statement.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "decimal.h"
#include "dostext.h"
#include "escape.h"
#include "lint.h"
#include "numbers.h"
#include "scan.h"

std::string quoted(std::string_view s, std::size_t most) { return escaped(s, most); }

std::string unusualin(std::string_view s) {
  const std::string what = unusualbyte(s);
  return what.empty() ? what : "; it holds " + what;
}

bool readcarefully(std::string_view s, std::size_t marker, Careful& c) {
  std::size_t p = marker + kMarkerText.size();
  const std::size_t n = s.size();
  while (p < n && isblankbyte(s[p])) ++p;
  if (p == n || s[p] != '(') {
    c.fault = Fault::noopening;
    return false;
  }
  ++p;
  // The arguments, split at commas outside quotes and inner parentheses.
  std::string_view args[5];
  std::size_t count = 0;
  int depth = 0;
  for (std::size_t start = p;; ++p) {
    if (p == n) {
      c.fault = Fault::noclosing;
      return false;
    }
    char ch = s[p];
    if (ch == '\'' || ch == '"') {
      const std::size_t close = closingquote(s, p);
      if (close == std::string_view::npos) {
        c.fault = ch == '"' ? Fault::quoteinstatement : Fault::noclosingquote;
        return false;
      }
      p = close;
    } else if (ch == '/' && p + 1 < n && (s[p + 1] == '/' || s[p + 1] == '*')) {
      c.fault = Fault::commentinside;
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
    c.fault = count == 1 && trim(args[0]).empty() ? Fault::noarguments : Fault::arguments;
    c.count = count;
    return false;
  }
  ++p;  // past ")"
  while (p < n && isblankbyte(s[p])) ++p;
  if (p < n && s[p] == ';') ++p;
  c.end = p;
  c.team = trim(args[1]);
  c.number = trim(args[2]);
  c.last = trim(args[3]);

  std::string_view vector = trim(args[0]);
  const char q = vector.empty() ? '\0' : vector.front();
  if (q != '\'' && q != '"') {
    c.fault = Fault::noquotedvector;
    return false;
  }
  c.doublequoted = q == '"';
  std::size_t close = vector.find(q, 1);
  if (close + 1 != vector.size()) {
    c.fault = c.doublequoted ? Fault::doublequotes : Fault::textaftervector;
    return false;
  }
  c.blankaftervector = !args[0].empty() && isblankbyte(args[0].back());
  std::string_view inner = vector.substr(1, close - 1);
  c.vector = inner;
  if (inner.find(q == '"' ? '\'' : '"') != std::string_view::npos) {
    c.fault = c.doublequoted ? Fault::doublequotes : Fault::quoteinvector;
    return false;
  }
  std::size_t numbers = 0;
  std::size_t i = 0;
  while (true) {
    std::size_t gap = i;
    while (i < inner.size() && isblankbyte(inner[i])) ++i;
    if (i == inner.size()) break;
    if (numbers > 0 && inner.substr(gap, i - gap).find('\t') != std::string_view::npos) c.tabinvector = true;
    std::size_t start = i;
    while (i < inner.size() && !isblankbyte(inner[i])) ++i;
    if (numbers < 3) c.coord[numbers] = inner.substr(start, i - start);
    ++numbers;
  }
  if (numbers != 3) {
    c.fault = c.doublequoted ? Fault::doublequotes : Fault::numbers;
    c.count = numbers;
    return false;
  }
  return true;
}

std::string faulttext(const Careful& c) {
  switch (c.fault) {
    case Fault::none:
      return "";
    case Fault::noopening:
      return "no opening parenthesis";
    case Fault::noclosing:
      return "no closing parenthesis";
    case Fault::quoteinstatement:
      return "double quote in the statement";
    case Fault::noclosingquote:
      return "no closing quote";
    case Fault::commentinside:
      return "comment inside the statement";
    case Fault::noarguments:
      return "no arguments";
    case Fault::arguments:
      return std::to_string(c.count) + (c.count == 1 ? " argument" : " arguments") + ", not 4";
    case Fault::noquotedvector:
      return "no quoted vector";
    case Fault::doublequotes:
      return "double quotes around the vector";
    case Fault::textaftervector:
      return "text between the vector and its comma";
    case Fault::quoteinvector:
      return "double quote in the vector";
    case Fault::numbers:
      return "vector of " + std::to_string(c.count) + (c.count == 1 ? " number" : " numbers") + ", not 3" +
             unusualin(c.vector);
  }
  return "";
}

std::string faulttext(Fault kind) {
  Careful c;
  c.fault = kind;
  return faulttext(c);
}

std::string statementtext(const WP& wp, std::int64_t number) {
  char head[kStatementHeadMost];
  std::string s(head, formatstatementhead(wp, number, head));
  s += quoted(std::string_view(wp.unknown.data(), wp.unknown.size()), kShownLast);
  s += ");";
  return s;
}

namespace {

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

}  // namespace

std::string coordinatefault(std::string_view tok, float read, bool& shifted, std::string* fixed) {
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

std::string integerfault(const char* what, std::string_view tok, std::int32_t read, bool& shifted, std::string* fixed) {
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

namespace {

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
      if (!isblanktext(piece)) return false;
      continue;
    }
    WP record;
    parsewayline(piece.data(), piece.size(), record);
    const LineView one{piece, piece.size(), false, 1, true, &record, v.record};
    if (!singlefault(one, marker).empty()) return false;
  }
  return true;
}

// What --fix does with a line read in pieces of 79 by the run without it.
std::string longlinefixed() {
  return "the whole line read (read in pieces of " + std::to_string(kPieceMax) + " without --fix)";
}

}  // namespace

std::string statementfault(const LineView& v, std::size_t marker, bool commented, std::string* fixed) {
  if (commented) return "statement in a comment is written as a live statement";
  if (v.statements > 1 && piecesarestatements(v)) return "";
  return singlefault(v, marker, fixed);
}

namespace {

std::string singlefault(const LineView& v, std::size_t marker, std::string* fixed) {
  if (marker == std::string_view::npos || !v.leadstatement || v.statements > 1) {
    sayfixed(fixed, longlinefixed());
    return longlinefault();
  }
  const bool longline = v.length > kPieceMax;
  Careful c;
  if (!readcarefully(v.text, marker, c)) {
    if (c.fault == Fault::noclosing && longline && v.overflow) {
      sayfixed(fixed, longlinefixed());
      return longlinefault();
    }
    return faulttext(c);
  }
  if (c.doublequoted) {
    sayfixed(fixed, "the vector read in its double quotes (its fields cut otherwise without --fix)");
    return faulttext(Fault::doublequotes);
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
  if (!isblanktext(v.text.substr(0, marker))) {
    return "text before the statement is dropped: '" + quoted(trim(v.text.substr(0, marker))) + "'";
  }
  const std::string_view rest = v.text.substr(c.end);
  if (isblanktext(rest) && !v.overflow) return "";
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

}  // namespace

// anything, once a statement has been read. The marker in such a line is
// one that no piece holds whole, unless the statement reader found it in a
// piece (text before it, as in a dprint): a line --fix drops as code.
std::string droppedfault(const LineView& v) {
  if ((isblanktext(v.text) && !v.overflow) || isclosing(v.text)) return "";
  if (v.statements == 0 && v.text.find(kMarkerText) != std::string_view::npos) {
    return "statement split at column " + std::to_string(kPieceMax) + " is dropped";
  }
  return "line dropped: " + quoted(droppedtext(v, v.text));
}
