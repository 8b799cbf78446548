#include "script.h"

#include <algorithm>
#include <iterator>

#include "byterun.h"
#include "found.h"
#include "keptpoints.h"
#include "numbers.h"
#include "pipeline.h"
#include "scan.h"
#include "statement.h"
#include "waypoints.h"

namespace {

// Whether a statement line, read alone, is written in the canonical form:
// tried in an indent that no line has.
bool canonicalalone(std::string_view line, std::uint64_t lineno) {
  constexpr std::string_view kProbe = "\x01";
  Messages scratch;
  std::string alone;
  {
    DosWriter out(nullptr, &alone);
    tidyblock(line, Block{0, line.size(), lineno, kProbe, "\n"}, 0, scratch, out);
  }
  return alone.compare(0, kProbe.size(), kProbe) == 0;
}

// Where a block's statements are written: in the indent and with the line
// end of its first statement line that is written in the canonical form
// when read alone. A line that cannot be read whole is kept as written,
// indent and line end and all, and may travel to the front of the block:
// were its indent the block's, a second tidying would write the block
// otherwise. `read` is the block as read: a line it read from the start of
// a line outside comments, with no dropped code before it, is read as it
// is read alone, so that the lines it made records of (`found.lines`) are
// those; only a line in `carried` is read alone again.
void canonicallayout(std::string_view lines, std::uint64_t firstline, const ReadBlock& read, Block& block) {
  const std::vector<std::uint32_t>& records = read.found.lines;
  const std::vector<std::uint64_t>& carried = read.carried;
  if (carried.empty() && (records.empty() || (firstline < UINT32_MAX && records.front() == firstline))) {
    // No line is written in the canonical form, or the first is: the
    // block stays in the first line's layout.
    return;
  }
  bool incomment = false;
  std::size_t r = 0;
  std::size_t c = 0;
  std::uint64_t lineno = firstline;
  for (std::size_t start = 0; start < lines.size(); ++lineno) {
    const std::string_view line = nextline(lines, start);
    start += line.size();
    std::size_t marker = 0;
    if (classify(line, incomment, marker) != LineKind::statement) continue;
    while (r < records.size() && records[r] < lineno) ++r;
    while (c < carried.size() && carried[c] < lineno) ++c;
    // (Past the lines a record's line is told in, each is read alone.)
    const bool alone = (c < carried.size() && carried[c] == lineno) || lineno >= UINT32_MAX;
    const bool canonical = alone ? canonicalalone(line, lineno) : r < records.size() && records[r] == lineno;
    if (canonical) {
      block.indent = line.substr(0, marker);
      block.eol = lineend(line);
      return;
    }
  }
}

}  // namespace

std::string tidyscript(std::string_view script, int numinc, Messages& messages) {
  return tidyscript(script, numinc, messages, readsplit());
}

std::string tidyscript(std::string_view script, int numinc, Messages& messages, const ReadSplit& split) {
  std::string text;
  text.reserve(script.size() + script.size() / 8);
  DosWriter out(nullptr, &text);
  tidyscript(script, numinc, messages, split, out);
  return text;
}

void tidyscript(std::string_view script, int numinc, Messages& messages, const ReadSplit& split, DosWriter& out) {
  ScriptRun run;
  run.numinc = numinc;
  tidyscript(script, run, messages, split, out);
}

namespace {

bool isnamestart(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; }

// The name a function's header gives it: `void() name =` names it by the
// identifier before the last `=`, `void name(...)` by the one before the
// first `(`; else the last identifier. Comments and literals are no part of
// it, nor what stands before its last `;`. Empty when it holds no name.
std::string headername(std::string_view header) {
  std::string code;
  for (std::size_t i = 0; i < header.size();) {
    const char c = header[i];
    if (c == '/' && i + 1 < header.size() && header[i + 1] == '/') {
      const std::size_t lf = header.find('\n', i);
      i = lf == std::string_view::npos ? header.size() : lf;
    } else if (c == '/' && i + 1 < header.size() && header[i + 1] == '*') {
      const std::size_t close = header.find("*/", i + 2);
      i = close == std::string_view::npos ? header.size() : close + 2;
      code += ' ';
    } else if (c == '"' || c == '\'') {
      i = skipliteral(header, i + 1, c);
      code += ' ';
    } else {
      code += c == ';' ? '\0' : c;
      ++i;
    }
  }
  const std::size_t semicolon = code.rfind('\0');
  if (semicolon != std::string::npos) code.erase(0, semicolon + 1);
  // The identifier that ends just before `end`, past blanks.
  const auto before = [&](std::size_t end) {
    while (end > 0 && (isblankbyte(code[end - 1]) || code[end - 1] == '\n')) --end;
    std::size_t begin = end;
    while (begin > 0 && isnamechar(code[begin - 1])) --begin;
    while (begin < end && !isnamestart(code[begin])) ++begin;
    return code.substr(begin, end - begin);
  };
  std::string name;
  const std::size_t equals = code.rfind('=');
  if (equals != std::string::npos) name = before(equals);
  const std::size_t paren = code.find('(');
  if (name.empty() && paren != std::string::npos) name = before(paren);
  if (name.empty()) name = before(code.size());
  return name;
}

// What the maps of a script are made of: for each map its blocks, in order,
// and for each block its map.
struct Maps {
  std::vector<std::vector<std::size_t>> blocks;
  std::vector<std::size_t> of;
  std::vector<std::size_t> ofpair;  // by pair + 1 (0: outside every pair); SIZE_MAX for none
};

Maps mapsof(const ScriptShape& shape) {
  Maps maps;
  maps.ofpair.assign(shape.pairs.size() + 1, SIZE_MAX);
  for (std::size_t b = 0; b < shape.blocks.size(); ++b) {
    const std::size_t key = shape.blocks[b].pair == kNoPair ? 0 : shape.blocks[b].pair + 1;
    if (maps.ofpair[key] == SIZE_MAX) {
      maps.ofpair[key] = maps.blocks.size();
      maps.blocks.emplace_back();
    }
    maps.blocks[maps.ofpair[key]].push_back(b);
    maps.of.push_back(maps.ofpair[key]);
  }
  return maps;
}

// What the reading of every block left, in tables of the script, so that
// a block costs next to nothing beside its statements: the records of
// block b, and their order, lines as read and lines in the block as
// written, stand from begin[b] to begin[b + 1].
struct Reads {
  std::vector<WP> records;
  std::vector<std::uint32_t> order;    // counted from the block's first record
  std::vector<std::uint32_t> lines;    // as read
  std::vector<std::uint64_t> written;  // from the block's first line as written (0)
  std::vector<std::size_t> begin{0};
  std::vector<std::uint64_t> count;  // the lines each block is written in

  // What a few blocks have beside their statements.
  struct Extra {
    std::vector<Attached> attached;
    std::string pending;
    std::vector<std::pair<std::uint64_t, std::uint64_t>> kept;  // (as read, as written)
    std::vector<Warning> warnings;
    std::vector<std::uint32_t> laternotes;  // see LintFound
    std::uint64_t more = 0;
    std::uint64_t morenotes = 0;
  };
  std::vector<std::uint32_t> extraof;  // each block's, or UINT32_MAX
  std::vector<Extra> extras;

  std::size_t size(std::size_t b) const { return begin[b + 1] - begin[b]; }
  const WP* recordsof(std::size_t b) const { return records.data() + begin[b]; }
  const std::uint32_t* orderof(std::size_t b) const { return order.data() + begin[b]; }
  const Extra* extra(std::size_t b) const { return extraof[b] == UINT32_MAX ? nullptr : &extras[extraof[b]]; }
};

// Takes a block as read (`block`, whose records it moves) and where its
// lines go once written.
void takeblock(Reads& r, ReadBlock& block, BlockLines& at) {
  if (r.records.empty()) {
    // The first block's tables become the script's, not copied: a script
    // of one large block holds its records once.
    r.records = std::move(block.records);
    r.order = std::move(block.order);
    r.lines = std::move(block.found.lines);
    r.written = std::move(at.records);
  } else {
    r.records.insert(r.records.end(), std::make_move_iterator(block.records.begin()),
                     std::make_move_iterator(block.records.end()));
    r.order.insert(r.order.end(), block.order.begin(), block.order.end());
    r.lines.insert(r.lines.end(), block.found.lines.begin(), block.found.lines.end());
    r.written.insert(r.written.end(), at.records.begin(), at.records.end());
  }
  r.lines.resize(r.records.size(), 0);
  r.begin.push_back(r.records.size());
  r.count.push_back(at.count);
  const LintFound& f = block.found;
  if (block.extras.empty() && block.pending.empty() && at.kept.empty() && f.warnings.empty() && f.more == 0 &&
      f.morenotes == 0 && f.laternotes.empty()) {
    r.extraof.push_back(UINT32_MAX);
    return;
  }
  r.extraof.push_back(static_cast<std::uint32_t>(r.extras.size()));
  Reads::Extra e;
  e.attached = std::move(block.extras);
  e.pending = std::move(block.pending);
  e.kept = std::move(at.kept);
  e.warnings = std::move(block.found.warnings);
  e.laternotes = std::move(block.found.laternotes);
  e.more = f.more;
  e.morenotes = f.morenotes;
  r.extras.push_back(std::move(e));
}

// The statements of one map as one table, ordered: the blocks' records one
// after another, where they stand in the script's table when the blocks
// follow one another, else copied.
struct MapTable {
  std::vector<WP> joined;
  const WP* wp = nullptr;
  std::vector<std::uint32_t> joinedorder;
  const std::uint32_t* order = nullptr;
  std::size_t size = 0;
  std::vector<std::size_t> start;  // where each block's records begin, and the end
};

MapTable maptable(const Reads& reads, const std::vector<std::size_t>& blocks) {
  MapTable t;
  t.start.push_back(0);
  bool together = true;
  for (std::size_t k = 0; k < blocks.size(); ++k) {
    t.start.push_back(t.start.back() + reads.size(blocks[k]));
    if (k > 0 && blocks[k] != blocks[k - 1] + 1) together = false;
  }
  t.size = t.start.back();
  if (blocks.size() == 1) {
    t.wp = reads.recordsof(blocks[0]);
    t.order = reads.orderof(blocks[0]);
    return t;
  }
  if (together) {
    t.wp = reads.recordsof(blocks[0]);
  } else {
    t.joined.reserve(t.size);
    for (const std::size_t b : blocks)
      t.joined.insert(t.joined.end(), reads.recordsof(b), reads.recordsof(b) + reads.size(b));
    t.wp = t.joined.data();
  }
  t.joinedorder = orderpoints(t.wp, t.size);
  t.order = t.joinedorder.data();
  return t;
}

// A message of a whole script: the block it is given with (they are given
// in block order, then line order), the map whose picture marks the lines
// it names (SIZE_MAX for none), the message, and whether the other line
// it names (`also`) is marked too: the earlier line of a twin or a place
// is, the enclosing map a map is apart from is not, being another map's. A
// twin on a line of code is given with the block before it, which may be
// another map's.
struct Said {
  std::size_t block = 0;
  std::size_t map = SIZE_MAX;
  Warning warning;
  bool alsowarned = true;
};

constexpr char kApart[] = "renumbered as a map of its own, apart from the enclosing map at line ";

// One script being tidied: its shape, its blocks as read, its maps and
// the messages said so far, each step below adding to it.
struct Tidying {
  std::string_view script;
  const ScriptRun& run;
  ScriptShape shape;
  Reads reads;
  std::vector<std::uint64_t> outfirst;   // where each block begins in the script as written, as lines
  std::vector<std::int64_t> shiftafter;  // lines as written less lines as read, behind each block
  Maps maps;
  std::vector<std::vector<const CodeStatement*>> codesof;  // each map's statements on lines of code
  std::vector<std::size_t> codebefore;             // how many blocks begin before each statement on a line of code
  std::vector<std::size_t> firstblocks;            // each map's first block that holds a statement, or SIZE_MAX
  std::vector<std::vector<std::int64_t>> numbers;  // each map's new numbers, by its table
  std::vector<std::size_t> tstart;                 // where each block's records begin in its map's table
  // The messages; in block order, then line order, at the end.
  std::vector<Said> said;
  std::uint64_t more = 0;
  std::uint64_t morenotes = 0;

  Tidying(std::string_view text, const ScriptRun& how) : script(text), run(how) {}
  bool renumbered() const { return run.numinc != 0; }
};

// Reads every block of the script, each in its canonical layout, and notes
// where its lines go once written.
void readblocks(Tidying& t, const ReadSplit& split) {
  std::vector<Block>& blocks = t.shape.blocks;
  const std::size_t nb = blocks.size();
  t.outfirst.resize(nb);
  t.shiftafter.resize(nb);
  std::int64_t shift = 0;
  ReadBlock block;  // one block at a time, its room kept for the next
  for (std::size_t b = 0; b < nb; ++b) {
    Block& place = blocks[b];
    const std::string_view lines = t.script.substr(place.begin, place.end - place.begin);
    // Read in the first line's layout; read again in the block's, where
    // that is another.
    const std::string_view indent = place.indent;
    const std::string_view eol = place.eol;
    readscriptblock(lines, place.firstline, BlockReading{indent, eol, true, t.renumbered()}, block, split);
    canonicallayout(lines, place.firstline, block, place);
    if (place.indent != indent || place.eol != eol) {
      readscriptblock(lines, place.firstline, BlockReading{place.indent, place.eol, true, t.renumbered()}, block,
                      split);
    }
    BlockLines at = blocklines(block, t.run.numinc);
    t.outfirst[b] = static_cast<std::uint64_t>(static_cast<std::int64_t>(place.firstline) + shift);
    shift += static_cast<std::int64_t>(at.count) - static_cast<std::int64_t>(block.lines);
    t.shiftafter[b] = shift;
    takeblock(t.reads, block, at);
  }
}

// The maps of the script, the statements on lines of code of each, and
// each map's first block that holds a statement.
void findmaps(Tidying& t) {
  t.maps = mapsof(t.shape);
  const std::size_t nm = t.maps.blocks.size();
  t.codesof.resize(nm);
  for (const CodeStatement& code : t.shape.codes) {
    const std::size_t m = t.maps.ofpair[code.pair == kNoPair ? 0 : code.pair + 1];
    if (m != SIZE_MAX) t.codesof[m].push_back(&code);
  }
  // Blocks and lines of code come in the order of the script.
  t.codebefore.reserve(t.shape.codes.size());
  std::size_t b = 0;
  for (const CodeStatement& code : t.shape.codes) {
    while (b < t.shape.blocks.size() && t.shape.blocks[b].begin <= code.begin) ++b;
    t.codebefore.push_back(b);
  }
  t.firstblocks.assign(nm, SIZE_MAX);
  for (std::size_t m = 0; m < nm; ++m) {
    for (const std::size_t b : t.maps.blocks[m]) {
      if (t.reads.size(b) > 0) {
        t.firstblocks[m] = b;
        break;
      }
    }
  }
  t.numbers.resize(nm);
  t.tstart.resize(t.shape.blocks.size());
}

// The line a message names for record r of block b.
std::uint64_t lineof(const Tidying& t, std::size_t b, std::size_t r) {
  const std::size_t i = t.reads.begin[b] + r;
  return t.run.outputlines ? t.outfirst[b] + t.reads.written[i] : t.reads.lines[i];
}

// The line a message names for a line of block b as read.
std::uint64_t lineat(const Tidying& t, std::size_t b, std::uint64_t line) {
  if (!t.run.outputlines) return line;
  const Reads& reads = t.reads;
  const Reads::Extra* e = reads.extra(b);
  const auto lines = reads.lines.begin() + static_cast<std::ptrdiff_t>(reads.begin[b]);
  const auto linesend = reads.lines.begin() + static_cast<std::ptrdiff_t>(reads.begin[b + 1]);
  const auto record = std::lower_bound(lines, linesend, line);
  const bool hasrecord = record != linesend;
  if (e != nullptr) {
    const auto kept =
        std::lower_bound(e->kept.begin(), e->kept.end(), std::pair<std::uint64_t, std::uint64_t>{line, 0});
    // A line that is not written: the next one that is.
    if (kept != e->kept.end() && (!hasrecord || kept->first <= *record)) return t.outfirst[b] + kept->second;
  }
  if (hasrecord) return lineof(t, b, static_cast<std::size_t>(record - lines));
  return t.outfirst[b] + (reads.count[b] > 0 ? reads.count[b] - 1 : 0);
}

// How many blocks begin before the line of code `code`.
std::size_t blocksbefore(const Tidying& t, const CodeStatement& code) {
  return t.codebefore[static_cast<std::size_t>(&code - t.shape.codes.data())];
}

// The line of code `code` in the script as written.
std::uint64_t writtenline(const Tidying& t, const CodeStatement& code) {
  const std::size_t n = blocksbefore(t, code);
  return n > 0 ? static_cast<std::uint64_t>(static_cast<std::int64_t>(code.line) + t.shiftafter[n - 1]) : code.line;
}

// The pairs numbered apart from the pair around them. A pair alone of
// statements that keep their numbers (on lines of code, kept as written)
// is not renumbered, but the pair it stands in or that stands in it may
// be.
struct Apart {
  // The first statement as written of each pair (by pair + 1; 0: outside
  // every pair) among those that keep their numbers: its line as written,
  // the line a message names, and the block its message goes with.
  struct Keeping {
    std::uint64_t written = UINT64_MAX;
    std::uint64_t named = 0;
    std::size_t block = 0;
  };
  std::vector<Keeping> keeping;
  // The nearest pair each pair stands in that holds a statement, and the
  // nearest that is renumbered, or kNoPair.
  std::vector<std::size_t> enclosingpair;
  std::vector<std::size_t> renumberedpair;
};

// Where the pair key `p` (pair + 1) holds a statement, the line a message
// names for its first, the block that message goes with, and whether the
// pair is renumbered: its first statement of a block where it has one,
// else its first that keeps its number.
struct Holding {
  bool any = false;
  bool renumbered = false;
  std::uint64_t line = 0;
  std::size_t block = 0;
};

Holding holding(const Tidying& t, const Apart& a, std::size_t p) {
  const std::size_t m = t.maps.ofpair[p];
  const std::size_t b = m == SIZE_MAX ? SIZE_MAX : t.firstblocks[m];
  if (b != SIZE_MAX) return Holding{true, true, lineof(t, b, t.reads.orderof(b)[0]), b};
  Holding h;
  if (a.keeping[p].written != UINT64_MAX) h = Holding{true, false, a.keeping[p].named, a.keeping[p].block};
  return h;
}

// With an increment, what tells which pairs are numbered apart.
Apart findapart(const Tidying& t) {
  Apart a;
  if (!t.renumbered()) return a;
  const ScriptShape& shape = t.shape;
  a.keeping.resize(shape.pairs.size() + 1);
  const auto keep = [&](std::size_t pair, std::uint64_t written, std::uint64_t named, std::size_t block) {
    Apart::Keeping& k = a.keeping[pair == kNoPair ? 0 : pair + 1];
    if (written < k.written) k = Apart::Keeping{written, named, block};
  };
  for (const CodeStatement& code : shape.codes) {
    const std::size_t n = blocksbefore(t, code);
    const std::uint64_t written = writtenline(t, code);
    keep(code.pair, written, t.run.outputlines ? written : code.line, n > 0 ? n - 1 : 0);
  }
  for (std::size_t b = 0; b < shape.blocks.size(); ++b) {
    const Reads::Extra* e = t.reads.extra(b);
    if (e == nullptr) continue;
    eachkeptstatement(
        t.script, shape.blocks[b], e->kept,
        [&](const std::pair<std::uint64_t, std::uint64_t>& line, std::string_view, std::size_t, std::size_t) {
          const std::uint64_t written = t.outfirst[b] + line.second;
          keep(shape.blocks[b].pair, written, t.run.outputlines ? written : line.first, b);
        });
  }
  // A pair comes after the pair it stands in.
  a.enclosingpair.assign(shape.pairs.size(), kNoPair);
  a.renumberedpair.assign(shape.pairs.size(), kNoPair);
  for (std::size_t p = 0; p < shape.pairs.size(); ++p) {
    const std::size_t parent = shape.pairs[p].parent;
    if (parent == kNoPair) continue;
    const Holding h = holding(t, a, parent + 1);
    a.enclosingpair[p] = h.any ? parent : a.enclosingpair[parent];
    a.renumberedpair[p] = h.renumbered ? parent : a.renumberedpair[parent];
  }
  return a;
}

// With an increment, a pair inside another that holds statements is
// numbered apart from it: said on the first statement of the inner one, as
// written, where either of the two is renumbered. A renumbered pair is
// apart from the nearest pair around it that holds statements; one whose
// statements all keep their numbers, from the nearest that is renumbered.
void sayapart(Tidying& t, const Apart& a, std::size_t pair) {
  if (!t.renumbered() || pair == kNoPair) return;
  const Holding inner = holding(t, a, pair + 1);
  if (!inner.any) return;
  const std::size_t outer = inner.renumbered ? a.enclosingpair[pair] : a.renumberedpair[pair];
  if (outer == kNoPair) return;
  const Holding enclosing = holding(t, a, outer + 1);
  Warning w;
  w.line = inner.line;
  w.also = enclosing.line;
  w.words = kApart;
  t.said.push_back(Said{inner.block, t.maps.ofpair[pair + 1], std::move(w), false});
}

// Map m renumbered over all its blocks, its twins and places given twice
// said (its statements that keep their numbers taken in), and its blocks'
// own warnings and notes given the lines the messages name.
void checkmap(Tidying& t, const Apart& apart, std::size_t m) {
  const std::vector<std::size_t>& mine = t.maps.blocks[m];
  const Reads& reads = t.reads;
  const MapTable table = maptable(reads, mine);
  const auto blockof = [&](std::size_t i) {
    return static_cast<std::size_t>(std::upper_bound(table.start.begin(), table.start.end(), i) - table.start.begin() -
                                    1);
  };
  const auto recordline = [&](std::size_t i) {
    const std::size_t k = blockof(i);
    return lineof(t, mine[k], i - table.start[k]);
  };
  if (t.renumbered()) {
    std::vector<std::uint32_t> all(table.size);
    for (std::size_t i = 0; i < table.size; ++i) all[i] = static_cast<std::uint32_t>(i);
    t.numbers[m] = writtennumbers(table.wp, table.order, table.size, t.run.numinc, all);
  }
  std::uint64_t past = 0;
  std::vector<Warning> twins = tablewarnings(
      table.wp, table.order, table.size, [&](std::uint32_t i) { return recordline(i); }, past);
  t.more += past;
  for (Warning& w : twins) {
    const std::size_t k = blockof(w.record);
    w.record = UINT32_MAX;
    t.said.push_back(Said{mine[k], m, std::move(w)});
  }
  std::vector<KeptPoint> kept;
  for (const std::size_t b : mine) {
    const Reads::Extra* e = reads.extra(b);
    if (e == nullptr) continue;
    keptpoints(
        t.script, t.shape.blocks[b], b, e->kept,
        [&](const std::pair<std::uint64_t, std::uint64_t>& line) {
          return t.run.outputlines ? t.outfirst[b] + line.second : line.first;
        },
        kept);
  }
  codepoints(
      t.script, t.shape.codes, t.codesof[m],
      [&](const CodeStatement& code) {
        const std::size_t n = blocksbefore(t, code);
        return n > 0 ? n - 1 : 0;
      },
      [&](const CodeStatement& code) { return t.run.outputlines ? writtenline(t, code) : code.line; }, kept);
  keptwins(
      table.wp, table.size, t.renumbered() ? t.numbers[m].data() : nullptr,
      [&](std::size_t i) { return mine[blockof(i)]; }, recordline, kept,
      [&](std::size_t b, Warning w) {
        t.said.push_back(Said{b, m, std::move(w)});
      });
  sayapart(t, apart, t.shape.blocks[mine[0]].pair);
  for (std::size_t k = 0; k < mine.size(); ++k) {
    const std::size_t b = mine[k];
    t.tstart[b] = table.start[k];
    if (reads.extraof[b] == UINT32_MAX) continue;
    Reads::Extra& e = t.reads.extras[reads.extraof[b]];
    const WP* records = reads.recordsof(b);
    const std::size_t n = reads.size(b);
    const std::int64_t* given = t.renumbered() ? t.numbers[m].data() + table.start[k] : nullptr;
    LintFound found;
    found.warnings = std::move(e.warnings);
    if (given != nullptr) lintrenumbered(found, given);
    for (Warning& w : found.warnings) {
      // A note on a line written as it stands but for its number: none
      // where the number stays.
      if (w.ifrenumbered && given != nullptr && w.record < n && given[w.record] == records[w.record].number) {
        continue;
      }
      w.line = w.record != UINT32_MAX && w.record < n ? lineof(t, b, w.record) : lineat(t, b, w.line);
      w.record = UINT32_MAX;
      t.said.push_back(Said{b, m, std::move(w)});
    }
    t.more += e.more;
    t.morenotes += e.morenotes;
    for (const std::uint32_t r : e.laternotes) {
      if (given != nullptr && r < n && given[r] != records[r].number) ++t.morenotes;
    }
  }
}

// Each map as the run leaves it, for the picture: its name, its
// statements with the lines the messages name and their new numbers, and
// the lines its own warnings name.
void mapviews(const Tidying& t, std::vector<MapView>& into) {
  const ScriptShape& shape = t.shape;
  const Reads& reads = t.reads;
  // The name of each outermost pair: its function's, from the text between
  // the outermost pair before it and its opening brace.
  std::vector<std::string> names(shape.pairs.size());
  std::size_t from = 0;
  for (std::size_t p = 0; p < shape.pairs.size(); ++p) {
    const BracePair& pair = shape.pairs[p];
    if (pair.parent != kNoPair) continue;
    names[p] = headername(t.script.substr(from, pair.open - from));
    from = pair.close == SIZE_MAX ? t.script.size() : pair.close + 1;
  }
  // The lines each map's warnings name.
  std::vector<std::vector<std::uint64_t>> warnedof(t.maps.blocks.size());
  for (const Said& x : t.said) {
    if (x.map == SIZE_MAX || x.warning.note) continue;
    warnedof[x.map].push_back(x.warning.line);
    if (x.alsowarned && x.warning.also != 0) warnedof[x.map].push_back(x.warning.also);
  }
  for (std::size_t m = 0; m < t.maps.blocks.size(); ++m) {
    const std::vector<std::size_t>& mine = t.maps.blocks[m];
    MapView view;
    const std::size_t pair = shape.blocks[mine[0]].pair;
    std::size_t top = pair;
    while (top != kNoPair && shape.pairs[top].parent != kNoPair) top = shape.pairs[top].parent;
    view.name = top == kNoPair || names[top].empty() ? t.run.filename : names[top];
    const std::size_t first = t.firstblocks[m];
    if (pair != top && first != SIZE_MAX)
      view.name += ", line " + std::to_string(lineof(t, first, reads.orderof(first)[0]));
    std::size_t k = 0;
    for (const std::size_t b : mine) {
      const WP* records = reads.recordsof(b);
      const std::uint32_t* order = reads.orderof(b);
      for (std::size_t j = 0; j < reads.size(b); ++j) {
        const WP& p = records[order[j]];
        MapPoint point;
        point.line = lineof(t, b, order[j]);
        point.team = p.team;
        point.number = t.renumbered() ? t.numbers[m][k + order[j]] : p.number;
        point.last.assign(p.unknown.data(), p.unknown.size());
        point.x = p.x;
        point.y = p.y;
        point.z = p.z;
        view.points.push_back(std::move(point));
      }
      k += reads.size(b);
    }
    view.warned = std::move(warnedof[m]);
    std::sort(view.warned.begin(), view.warned.end());
    view.warned.erase(std::unique(view.warned.begin(), view.warned.end()), view.warned.end());
    into.push_back(std::move(view));
  }
}

// Writes the script: every byte outside the blocks as it was, each block
// written again with its map's numbers.
void writescript(const Tidying& t, DosWriter& out) {
  static const std::vector<Attached> kNone;
  const Reads& reads = t.reads;
  std::size_t pos = 0;
  for (std::size_t b = 0; b < t.shape.blocks.size(); ++b) {
    const Block& block = t.shape.blocks[b];
    writebytes(out, t.script.data() + pos, block.begin - pos);
    const std::string_view lines = t.script.substr(block.begin, block.end - block.begin);
    const std::int64_t* given = t.renumbered() ? t.numbers[t.maps.of[b]].data() + t.tstart[b] : nullptr;
    const Reads::Extra* e = reads.extra(b);
    const auto write = [&](DosWriter& into) {
      writeblock(reads.recordsof(b), reads.orderof(b), reads.size(b), e != nullptr ? e->attached : kNone,
                 e != nullptr ? std::string_view(e->pending) : std::string_view(), t.run.numinc, given, block.indent,
                 block.eol, into);
    };
    if (lines.back() == '\n') {
      write(out);
    } else {
      // The script's last line keeps having no line end; a carriage return
      // it ends with stays, as a byte of the line.
      std::string last;
      DosWriter into(nullptr, &last);
      write(into);
      if (!last.empty() && last.back() == '\n') {
        last.pop_back();
        if (lines.back() != '\r' && !last.empty() && last.back() == '\r') last.pop_back();
      }
      writebytes(out, last.data(), last.size());
    }
    pos = block.end;
  }
  writebytes(out, t.script.data() + pos, t.script.size() - pos);
  flushtext(out);
}

}  // namespace

void tidyscript(std::string_view script, const ScriptRun& run, Messages& messages, const ReadSplit& split,
                DosWriter& out) {
  Tidying t(script, run);
  t.shape = findshape(script, split);
  readblocks(t, split);
  findmaps(t);
  const Apart apart = findapart(t);
  for (std::size_t m = 0; m < t.maps.blocks.size(); ++m) checkmap(t, apart, m);
  // The pairs whose statements are all on lines of code: no map's.
  for (std::size_t p = 0; p < t.shape.pairs.size(); ++p) {
    if (t.maps.ofpair[p + 1] == SIZE_MAX) sayapart(t, apart, p);
  }
  std::stable_sort(t.said.begin(), t.said.end(), [](const Said& x, const Said& y) {
    return x.block != y.block ? x.block < y.block : x.warning.line < y.warning.line;
  });
  if (run.maps != nullptr) mapviews(t, *run.maps);
  for (Said& x : t.said) addwarning(messages, std::move(x.warning));
  messages.more += t.more;
  messages.morenotes += t.morenotes;
  writescript(t, out);
}
