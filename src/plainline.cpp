#include "plainline.h"

#include <cstdint>
#include <cstring>

#include "fixread.h"
#include "found.h"
#include "scan.h"

namespace {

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

}  // namespace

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
      fixrecord(lint, lint.at.line, *wp, std::string_view());
    }
    lint.at.afterfirst = true;
    ++lint.at.line;
    return;
  }
  lintother(lint, piece, wp, marker, record);
}
