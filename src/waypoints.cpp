#include "waypoints.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <new>
#include <string>
#include <utility>

#include "byterun.h"
#include "dostext.h"
#include "numbers.h"
#include "pipeline.h"

namespace {

// Cuts a text into tokens the way strtok does, each cut with its own set of
// delimiters: skip delimiters, take the token up to the next delimiter (or
// the end), and resume behind that delimiter.
struct Cutter {
  const char* p;
  const char* end;
};

// A set of one or two delimiter characters (give the same one twice).
struct Delims {
  char a, b;
};

bool isdelim(char c, Delims d) { return c == d.a || c == d.b; }

constexpr Delims kQuote{'\'', '\''};
constexpr Delims kBlank{' ', ' '};
constexpr Delims kBlankOrParen{' ', ')'};

// Returns false when no token is left; `tok` and `len` then stay untouched.
bool cut(Cutter& c, Delims delims, const char*& tok, std::size_t& len) {
  while (c.p < c.end && isdelim(*c.p, delims)) ++c.p;
  if (c.p == c.end) return false;
  const char* start = c.p;
  if (delims.a == delims.b) {
    const void* at = std::memchr(c.p, delims.a, static_cast<std::size_t>(c.end - c.p));
    c.p = at != nullptr ? static_cast<const char*>(at) : c.end;
  } else {
    while (c.p < c.end && !isdelim(*c.p, delims)) ++c.p;
  }
  tok = start;
  len = static_cast<std::size_t>(c.p - start);
  if (c.p < c.end) ++c.p;  // resume behind the delimiter that ended the token
  return true;
}

// Cuts the next token and reads it as "%f" does, into `v`. A plain decimal
// that the delimiter ends is read as the token is cut, in one pass; any
// other token is cut first and then read. Returns false, leaving `v`, when
// no token is left.
bool cutfloat(Cutter& c, Delims delims, float& v) {
  while (c.p < c.end && isdelim(*c.p, delims)) ++c.p;
  if (c.p == c.end) return false;
  // A token that starts with a plain decimal starts with no white space for
  // readfloat to skip, and when the delimiter follows the decimal, the token
  // is the decimal.
  float plain = 0.0f;
  const char* stop = readplainfloat(c.p, c.end, plain);
  if (stop != nullptr && (stop == c.end || isdelim(*stop, delims))) {
    v = plain;
    c.p = stop == c.end ? stop : stop + 1;
    return true;
  }
  const char* tok = nullptr;
  std::size_t n = 0;
  cut(c, delims, tok, n);
  v = readfloat(tok, n);
  return true;
}

// Cuts the next token at a single delimiter and reads it as "%d" does, into
// `v`, in one pass: the white space, sign and digits that readint takes hold
// no delimiter, so they lie inside the token. Returns false, leaving `v`,
// when no token is left.
bool cutint(Cutter& c, char delim, std::int32_t& v) {
  while (c.p < c.end && *c.p == delim) ++c.p;
  if (c.p == c.end) return false;
  const char* stop = nullptr;
  v = readintprefix(c.p, c.end, stop);
  if (stop < c.end && *stop == delim) {
    c.p = stop + 1;
  } else {
    const void* at = std::memchr(stop, delim, static_cast<std::size_t>(c.end - stop));
    c.p = at != nullptr ? static_cast<const char*>(at) + 1 : c.end;
  }
  return true;
}

// The indent, marker and parenthesis that the tool writes before the first
// coordinate.
constexpr char kWrittenHead[] = "\t\tSpawnWaypointNum('";

// Reads a statement that begins as the tool writes it, with plain decimals
// that their delimiters end, team and number each ended by a comma, and a
// last argument ended by a blank or ")": the cuts parsewayline makes, in
// one pass. Every byte it takes (the head, the delimiters, the numbers, the
// last argument) is one that no NUL can be, and a NUL past the end of the
// last argument changes no cut; so on such a line the NUL that ends the
// text need not be looked for. Returns false, with `wp` as it was, when the
// line goes otherwise.
bool parsewritten(const char* line, std::size_t len, WP& wp) {
  constexpr std::size_t kHead = sizeof kWrittenHead - 1;
  if (len < kHead || std::memcmp(line, kWrittenHead, kHead) != 0) return false;
  const char* p = line + kHead;
  const char* const end = line + len;
  float xyz[3];
  for (int k = 0; k < 3; ++k) {
    const char delim = k < 2 ? ' ' : '\'';
    while (p < end && *p == delim) ++p;
    const char* stop = readplainfloat(p, end, xyz[k]);
    if (stop == nullptr || stop == end || *stop != delim) return false;
    p = stop + 1;
  }
  std::int32_t keys[2];
  for (std::int32_t& key : keys) {
    while (p < end && *p == ',') ++p;
    if (p == end) return false;
    const char* stop = nullptr;
    key = readintprefix(p, end, stop);
    if (stop == end || *stop != ',') return false;
    p = stop + 1;
  }
  while (p < end && (*p == ' ' || *p == ')')) ++p;
  const char* q = p;
  while (q < end && *q != ' ' && *q != ')' && *q != '\0') ++q;
  if (q == p || q == end || *q == '\0') return false;
  wp.unknown.assign(p, static_cast<std::size_t>(q - p));
  wp.x = xyz[0];
  wp.y = xyz[1];
  wp.z = xyz[2];
  wp.team = keys[0];
  wp.number = keys[1];
  return true;
}

}  // namespace

void parsewayline(const char* line, std::size_t len, WP& wp) {
  if (parsewritten(line, len, wp)) return;
  wp = WP{};
  // The statement is text: a NUL byte ends it.
  const void* nul = std::memchr(line, '\0', len);
  if (nul != nullptr) len = static_cast<std::size_t>(static_cast<const char*>(nul) - line);

  Cutter c{line, line + len};
  const char* tok = nullptr;
  std::size_t n = 0;
  if (!cut(c, kQuote, tok, n)) return;  // indent, marker and parenthesis
  if (!cutfloat(c, kBlank, wp.x)) return;
  if (!cutfloat(c, kBlank, wp.y)) return;
  if (!cutfloat(c, kQuote, wp.z)) return;
  if (!cutint(c, ',', wp.team)) return;
  if (!cutint(c, ',', wp.number)) return;
  if (!cut(c, kBlankOrParen, tok, n)) return;
  wp.unknown.assign(tok, n);
}

std::size_t tablehint(std::uintmax_t bytes) {
  constexpr std::uintmax_t kSmall = 1 << 20;
  constexpr std::uintmax_t kBytesPerRecord = 32;
  if (bytes < kSmall) return 0;
  const std::uintmax_t records = bytes / kBytesPerRecord;
  const std::uintmax_t most = std::numeric_limits<std::size_t>::max() / sizeof(WP);
  return static_cast<std::size_t>(records < most ? records : most);
}

void reservetable(std::vector<WP>& wp, std::uintmax_t bytes) {
  const std::size_t hint = tablehint(bytes);
  if (hint > MAXPOINTS) {
    try {
      wp.reserve(hint);
      return;
    } catch (const std::bad_alloc&) {
      // Fall back to the usual start; the run fails only when growing does.
    }
  }
  wp.reserve(MAXPOINTS);
}

void swappoints(WP& p1, WP& p2) {
  WP t = std::move(p1);
  p1 = std::move(p2);
  p2 = std::move(t);
}

namespace {

// The text of a statement up to its first coordinate.
constexpr char kStatementHead[] = "SpawnWaypointNum('";

// The most a statement line takes with a last argument of at most
// kLastInline bytes: the head, three coordinates with the two blanks between
// them, "', ", the team, ", ", the number, ", ", the last argument, ");" and
// CR LF.
constexpr std::size_t kLastInline = 64;
constexpr std::size_t kStatementMost = 2 + kStatementHeadMost + kLastInline + 4;
static_assert(kStatementHeadMost == (sizeof kStatementHead - 1) + 3 * kFloatTextMax + 2 + 3 + 21 + 2 + 21 + 2,
              "the head's bound is its parts'");

}  // namespace

namespace {

// formatstatementhead's work, where the writer has it inlined: returns the
// end of what it wrote.
inline char* puthead(const WP& p, std::int64_t number, char* out) {
  char* d = out;
  std::memcpy(d, kStatementHead, sizeof kStatementHead - 1);
  d += sizeof kStatementHead - 1;
  d += formatfloat(p.x, d);
  *d++ = ' ';
  d += formatfloat(p.y, d);
  *d++ = ' ';
  d += formatfloat(p.z, d);
  std::memcpy(d, "', ", 3);
  d += 3;
  d += formatint(p.team, d);
  std::memcpy(d, ", ", 2);
  d += 2;
  d += formatint(number, d);
  std::memcpy(d, ", ", 2);
  d += 2;
  return d;
}

}  // namespace

std::size_t formatstatementhead(const WP& p, std::int64_t number, char* out) {
  return static_cast<std::size_t>(puthead(p, number, out) - out);
}

namespace {

// Appends one canonical statement line. It is formatted straight into the
// writer's buffer, with the CR LF in place; a long last argument, or one
// that holds a line end, goes through writetext.
// Another indent and line end (of a block of a whole script, at most
// kIndentInline bytes of indent) go in the same way; the last argument is
// then written as it stands.
constexpr std::size_t kIndentInline = 64;

void writestatement(DosWriter& out, const WP& p, std::int64_t number, std::string_view indent = "\t\t",
                    std::string_view eol = "\r\n") {
  static_assert(kStatementMost + kIndentInline < kTextBuffer, "a statement fits in the buffer");
  if (out.failed()) return;
  if (kTextBuffer - out.len < kStatementMost + indent.size() && !flushtext(out)) return;
  const char* last = p.unknown.data();
  const std::size_t lastlen = p.unknown.size();
  const bool plain = lastlen <= kLastInline && runwithout(last, lastlen, '\n') == lastlen;
  char* const start = out.buf.get() + out.len;
  char* d = start;
  auto put = [&d](const char* s, std::size_t k) {
    std::memcpy(d, s, k);
    d += k;
  };
  // The usual sizes copied as such, which takes no call.
  if (indent.size() == 2) {
    put(indent.data(), 2);
  } else {
    put(indent.data(), indent.size());
  }
  d = puthead(p, number, d);
  if (plain) {
    if (lastlen == 1) {
      *d++ = *last;
    } else {
      put(last, lastlen);
    }
    put(");", 2);
    if (eol.size() == 2) {
      put(eol.data(), 2);
    } else {
      put(eol.data(), eol.size());
    }
    out.len += static_cast<std::size_t>(d - start);
    return;
  }
  out.len += static_cast<std::size_t>(d - start);
  if (eol == "\r\n") {
    writetext(out, last, lastlen);
    writetext(out, ");\n", 3);
  } else {
    writebytes(out, last, lastlen);
    writebytes(out, ");", 2);
    writebytes(out, eol.data(), eol.size());
  }
}

// Where the renumbering stands between two records.
struct Renumbering {
  bool teamcurrent = false;  // no team before the first record
  bool numseen = false;      // no number yet in the current team
  std::int32_t oldteam = 0;
  std::int32_t oldnum = 0;
  std::int64_t renum = 0;  // the number the last record was written with
};

// Takes the next record into the renumbering; true when it begins a team,
// which renumbering puts after an empty line.
bool renumber(Renumbering& r, const WP& p, int numinc) {
  if (numinc == 0) {
    r.renum = p.number;
    return false;
  }
  bool begins = false;
  if (!r.teamcurrent || p.team != r.oldteam) {
    begins = true;
    r.teamcurrent = true;
    r.oldteam = p.team;
    r.numseen = false;
    r.renum = -numinc;
  }
  if (!r.numseen || p.number != r.oldnum) {
    r.numseen = true;
    r.oldnum = p.number;
    r.renum += numinc;
  }
  return begins;
}

// What is written beside the records, found by a record's place in the
// table, and how the statements are laid out.
struct Beside {
  static constexpr std::uint32_t kNone = UINT32_MAX;
  std::vector<std::uint32_t> of;  // for each record, its entry in `attached`, or kNone
  const std::vector<Attached>* attached = nullptr;
  Layout layout;
  bool plain = false;  // writestatement can write the layout
};

// Appends one statement line as `beside` lays it out, with what is attached
// to it: `index` is its place in the table.
void writebeside(DosWriter& out, const WP& p, std::uint32_t index, std::int64_t number, const Beside& beside) {
  const Layout& l = beside.layout;
  const Attached* a =
      beside.of.empty() || beside.of[index] == Beside::kNone ? nullptr : &(*beside.attached)[beside.of[index]];
  const auto text = [&](const std::string& s) {
    if (l.rawbefore) {
      writebytes(out, s.data(), s.size());
    } else {
      writetext(out, s.data(), s.size());
    }
  };
  if (a != nullptr) text(a->before);
  writebytes(out, l.indent.data(), l.indent.size());
  char head[kStatementHeadMost];
  writebytes(out, head, formatstatementhead(p, number, head));
  writebytes(out, p.unknown.data(), p.unknown.size());
  writebytes(out, ");", 2);
  if (a != nullptr && !a->after.empty()) {
    writebytes(out, " ", 1);
    text(a->after);
  }
  writebytes(out, l.eol.data(), l.eol.size());
}

// Writes the records at(begin) .. at(end-1), going on from `r`; with
// `beside`, laid out as it says, with what is attached to them.
template <class At>
void writerange(DosWriter& out, At at, std::size_t begin, std::size_t end, int numinc, Renumbering& r,
                const Beside* beside = nullptr) {
  if (beside == nullptr) {
    for (std::size_t i = begin; i < end; ++i) {
      const WP& p = at(i);
      if (renumber(r, p, numinc)) writetext(out, "\n", 1);
      writestatement(out, p, r.renum);
    }
    return;
  }
  const std::string_view eol = beside->layout.eol;
  for (std::size_t i = begin; i < end; ++i) {
    const WP& p = at(i);
    if (renumber(r, p, numinc) && (i > 0 || beside->layout.firstblank)) writebytes(out, eol.data(), eol.size());
    const std::uint32_t index = at.index(i);
    const std::int64_t number = beside->layout.numbers != nullptr ? beside->layout.numbers[index] : r.renum;
    if (beside->plain && (beside->of.empty() || beside->of[index] == Beside::kNone)) {
      writestatement(out, p, number, beside->layout.indent, eol);
    } else {
      writebeside(out, p, index, number, *beside);
    }
  }
}

// Reads the records through the order, each asked for some records ahead,
// so that the cache misses overlap instead of following one another. A
// record may straddle two cache lines. Where there is no prefetch (as in
// WebAssembly), the next records are read together every so often, each
// read waiting for none of the others, so that their misses overlap there.
struct Gather {
  const WP* wp;
  const std::uint32_t* order;
  std::size_t numway;
  mutable volatile std::uint32_t touched = 0;  // what those reads gave, kept so that they are made
  const WP& operator()(std::size_t i) const {
#if defined(__GNUC__) && !defined(__wasm__)
    constexpr std::size_t kAhead = 12;
    if (i + kAhead < numway) {
      const char* ahead = reinterpret_cast<const char*>(&wp[order[i + kAhead]]);
      __builtin_prefetch(ahead);
      __builtin_prefetch(ahead + sizeof(WP) - 1);
    }
#else
    constexpr std::size_t kTogether = 32;
    if (i % kTogether == 0) {
      std::uint32_t sum = 0;
      const std::size_t end = numway - i < kTogether ? numway : i + kTogether;
      for (std::size_t j = i; j < end; ++j) {
        sum += static_cast<std::uint32_t>(wp[order[j]].team) + static_cast<std::uint32_t>(wp[order[j]].number);
      }
      touched = sum;
    }
#endif
    return wp[order[i]];
  }
  std::uint32_t index(std::size_t i) const { return order[i]; }
};

// What a block of records does to the renumbering, found from a fresh
// start: the renumbering after it, and what decides whether it goes on from
// the block before.
struct BlockEffect {
  Renumbering after;      // from a fresh start
  std::int32_t team = 0;  // of its first record
  std::int32_t number = 0;
  bool split = false;  // a second team begins inside it
};

BlockEffect effectof(Gather at, std::size_t begin, std::size_t end, int numinc) {
  BlockEffect e;
  e.team = at(begin).team;
  e.number = at(begin).number;
  for (std::size_t i = begin; i < end; ++i) {
    if (renumber(e.after, at(i), numinc) && i > begin) e.split = true;
  }
  return e;
}

// The renumbering after a block, from the renumbering before it. When the
// block's first record goes on with the team before, its first team runs on
// from there: renumbering from a fresh start gave that record 0, so the
// numbers of that team differ by what the record gets here.
Renumbering goon(const Renumbering& before, const BlockEffect& e, int numinc) {
  Renumbering r = e.after;
  if (numinc != 0 && before.teamcurrent && before.oldteam == e.team && !e.split) {
    r.renum += before.renum + (e.number != before.oldnum ? numinc : 0);
  }
  return r;
}

// Formats blocks of records on several threads, each into its own text,
// and writes the texts in order: the bytes are those of one thread.
void writeparallel(DosWriter& out, const Gather& at, int numinc, const WriteSplit& split, const Beside* beside) {
  const std::size_t numway = at.numway;
  const std::size_t block = split.block;
  const std::size_t blocks = (numway + block - 1) / block;
  const unsigned threads = split.threads;
  auto range = [&](std::size_t b) { return std::pair{b * block, std::min(numway, (b + 1) * block)}; };

  // Where the renumbering stands at the start of every block.
  std::vector<Renumbering> start(blocks);
  if (numinc != 0) {
    std::vector<BlockEffect> effects(blocks);
    parallelfor(threads, blocks, [&](std::size_t b) {
      auto [begin, end] = range(b);
      effects[b] = effectof(at, begin, end, numinc);
    });
    for (std::size_t b = 1; b < blocks; ++b) start[b] = goon(start[b - 1], effects[b - 1], numinc);
  }

  // The texts, a few blocks ahead of the writing at most, so that little
  // memory is held.
  const std::size_t window = std::size_t{threads} + 2;
  std::vector<std::string> texts(window);
  pipeline(
      threads, window, [&](std::size_t b) { return b < blocks; },
      [&](std::size_t b) {
        std::string text;
        DosWriter mem(nullptr, &text);
        Renumbering r = start[b];
        auto [begin, end] = range(b);
        writerange(mem, at, begin, end, numinc, r, beside);
        flushtext(mem);
        texts[b % window].swap(text);
      },
      [&](std::size_t b) {
        std::string text;
        text.swap(texts[b % window]);
        writebytes(out, text.data(), text.size());
      });
}

// Writes the records through the order, formatted on the split's threads.
void writegathered(DosWriter& out, const Gather& at, int numinc, const WriteSplit& split, const Beside* beside) {
  if (split.threads < 2 || split.block == 0 || at.numway <= split.block) {
    Renumbering r;
    writerange(out, at, 0, at.numway, numinc, r, beside);
    return;
  }
  writeparallel(out, at, numinc, split, beside);
}

}  // namespace

void writepoints(DosWriter& out, const WP* wp, std::size_t numway, int numinc) {
  // The records in table order.
  struct InOrder {
    const WP* wp;
    const WP& operator()(std::size_t i) const { return wp[i]; }
    std::uint32_t index(std::size_t i) const { return static_cast<std::uint32_t>(i); }
  };
  Renumbering r;
  writerange(out, InOrder{wp}, 0, numway, numinc, r);
}

WriteSplit writesplit(std::size_t numway) { return WriteSplit{tablethreads(numway), 4096}; }

void writepoints(DosWriter& out, const WP* wp, const std::uint32_t* order, std::size_t numway, int numinc) {
  writepoints(out, wp, order, numway, numinc, writesplit(numway));
}

void writepoints(DosWriter& out, const WP* wp, const std::uint32_t* order, std::size_t numway, int numinc,
                 const WriteSplit& split) {
  writegathered(out, Gather{wp, order, numway}, numinc, split, nullptr);
}

void writeattached(DosWriter& out, const WP* wp, const std::uint32_t* order, std::size_t numway, int numinc,
                   const std::vector<Attached>& attached, const Layout& layout) {
  Beside beside;
  beside.attached = &attached;
  beside.layout = layout;
  beside.plain = layout.indent.size() <= kIndentInline && layout.eol.size() <= 2;
  if (!attached.empty()) {
    beside.of.assign(numway, Beside::kNone);
    for (std::size_t k = 0; k < attached.size(); ++k) {
      if (attached[k].record < numway) beside.of[attached[k].record] = static_cast<std::uint32_t>(k);
    }
  }
  writegathered(out, Gather{wp, order, numway}, numinc, writesplit(numway), &beside);
}

std::vector<std::int64_t> writtennumbers(const WP* wp, const std::uint32_t* order, std::size_t numway, int numinc,
                                         const std::vector<std::uint32_t>& records) {
  std::vector<std::int64_t> numbers(records.size());
  std::vector<bool> wanted(numway);
  for (std::uint32_t r : records) {
    if (r < numway) wanted[r] = true;
  }
  std::vector<std::pair<std::uint32_t, std::int64_t>> found;
  Renumbering r;
  for (std::size_t i = 0; i < numway; ++i) {
    renumber(r, wp[order[i]], numinc);
    if (wanted[order[i]]) found.emplace_back(order[i], r.renum);
  }
  std::sort(found.begin(), found.end());
  for (std::size_t k = 0; k < records.size(); ++k) {
    const auto at =
        std::lower_bound(found.begin(), found.end(), std::pair<std::uint32_t, std::int64_t>{records[k], INT64_MIN});
    numbers[k] = at != found.end() && at->first == records[k] ? at->second : 0;
  }
  return numbers;
}
