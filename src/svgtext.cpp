/*
 * Appends the numbers, text and small shapes that the plot and the legend are built from to a
 * string the caller owns. Coordinates go through put() for doubles, which putpoint(), putcircle()
 * and textline() share, so they are rounded alike to a tenth. roundlength() picks a length that
 * putround() later spells from its digit and power, not from the double.
 */
#include "svgtext.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>

#include "escape.h"
#include "numbers.h"

namespace svg {

void put(std::string& out, std::int64_t v) {
  char buf[24];
  out.append(buf, formatint(v, buf));
}

void put(std::string& out, double v) {
  // Held within a billion, so that its tenths fit; -0.04 has no tenths
  // and is written 0, not -0.
  const double held = std::max(-1e9, std::min(1e9, v));
  const long long tenths = std::llround(held * 10);
  // The sign is written by itself because a / 10 loses it: -0.5 gives tenths -5, then "-", "0" and
  // ".5".
  if (tenths < 0) out += '-';
  const long long a = tenths < 0 ? -tenths : tenths;
  put(out, static_cast<std::int64_t>(a / 10));
  if (a % 10 != 0) {
    out += '.';
    out += static_cast<char>('0' + a % 10);
  }
}

void putfloat(std::string& out, float v) {
  char buf[kFloatTextMax];
  out.append(buf, formatfloat(v, buf));
}

void puttext(std::string& out, std::string_view text, std::size_t most) {
  // XML takes neither control characters nor bytes that are no UTF-8:
  // escaped() writes them as the messages do. U+FFFE and U+FFFF are UTF-8
  // that XML does not allow either.
  const std::string safe = escaped(text, most);
  for (std::size_t i = 0; i < safe.size(); ++i) {
    const char c = safe[i];
    if (c == '\xef' && i + 2 < safe.size() && safe[i + 1] == '\xbf' &&
        (safe[i + 2] == '\xbe' || safe[i + 2] == '\xbf')) {
      out += safe[i + 2] == '\xbe' ? "\\xef\\xbf\\xbe" : "\\xef\\xbf\\xbf";
      // The loop's own step passes the third byte.
      i += 2;
      continue;
    }
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      default:
        out += c;
    }
  }
}

std::string_view trimmed(std::string_view s) {
  // Blank text comes back empty, which flagged() counts as not "0".
  const std::size_t b = s.find_first_not_of(" \t\r\n");
  if (b == std::string_view::npos) return {};
  return s.substr(b, s.find_last_not_of(" \t\r\n") - b + 1);
}

// Finds the largest 1, 2 or 5 times a power of ten within `most`: 260 gives p = 100, digit 2,
// length 200. The bound on k ends the first loop for an infinite `most`.
Round roundlength(double most) {
  Round r;
  double p = 1;
  int k = 0;
  // Powers of ten by steps, not by pow(), so that every build agrees.
  while (p * 10 <= most && k < 400) {
    p *= 10;
    ++k;
  }
  while (p > most && k > -400) {
    p /= 10;
    --k;
  }
  r.digit = 5 * p <= most ? 5 : 2 * p <= most ? 2 : 1;
  r.length = r.digit * p;
  r.power = k;
  return r;
}

void putround(std::string& out, const Round& r) {
  if (r.power >= 0 && r.power <= 6) {
    out += static_cast<char>('0' + r.digit);
    out.append(static_cast<std::size_t>(r.power), '0');
  } else if (r.power < 0 && r.power >= -6) {
    out += "0.";
    // One zero fewer than the power: digit 2, power -2 is "0.02".
    out.append(static_cast<std::size_t>(-r.power - 1), '0');
    out += static_cast<char>('0' + r.digit);
  } else {
    out += static_cast<char>('0' + r.digit);
    out += 'e';
    put(out, static_cast<std::int64_t>(r.power));
  }
}

void putpoint(std::string& out, double x, double y) {
  put(out, x);
  out += ',';
  put(out, y);
}

// Two relative half circles from the leftmost point, since an arc ending where it starts draws
// nothing.
void putcircle(std::string& d, double x, double y, double r) {
  d += 'M';
  putpoint(d, x - r, y);
  d += 'a';
  put(d, r);
  d += ' ';
  put(d, r);
  d += " 0 1 0 ";
  put(d, 2 * r);
  d += " 0a";
  put(d, r);
  d += ' ';
  put(d, r);
  d += " 0 1 0 ";
  put(d, -2 * r);
  d += " 0";
}

// `text` goes in unescaped, so map text must pass puttext() first; `extra` needs its leading
// space.
void textline(std::string& out, double x, double y, const std::string& text, const char* extra) {
  out += "<text x=\"";
  put(out, x);
  out += "\" y=\"";
  put(out, y);
  out += '"';
  out += extra;
  out += '>';
  out += text;
  out += "</text>\n";
}

}  // namespace svg
