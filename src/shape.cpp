#include "shape.h"

#include <algorithm>

#include "byterun.h"
#include "scan.h"
#include "statement.h"

std::size_t skipliteral(std::string_view line, std::size_t at, char quote) {
  if (quote == '\'') {
    const std::size_t close = line.find('\'', at);
    return close == std::string_view::npos ? line.size() : close + 1;
  }
  for (; at < line.size(); ++at) {
    if (quote == '"' && line[at] == '\\') {
      ++at;
    } else if (line[at] == quote) {
      return at + 1;
    }
  }
  return line.size();
}

LineKind classify(std::string_view line, bool& incomment, std::size_t& marker, std::size_t lineat,
                  std::vector<BraceAt>* braces) {
  const bool startedin = incomment;
  bool code = false;
  bool statement = false;
  bool brace = false;
  bool anything = false;
  std::size_t i = 0;
  while (i < line.size()) {
    const char c = line[i];
    if (incomment) {
      anything = true;
      const std::size_t close = line.find("*/", i);
      if (close == std::string_view::npos) break;
      incomment = false;
      i = close + 2;
    } else if (isblankbyte(c) || c == '\n') {
      ++i;
    } else if (c == '/' && i + 1 < line.size() && line[i + 1] == '/') {
      anything = true;
      break;
    } else if (c == '/' && i + 1 < line.size() && line[i + 1] == '*') {
      anything = true;
      incomment = true;
      i += 2;
    } else {
      std::size_t next = i + 1;
      if (!anything && !startedin) {
        const std::size_t n = kMarkerText.size();
        statement = line.compare(i, n, kMarkerText) == 0 && (i + n == line.size() || !isnamechar(line[i + n]));
        marker = i;
        if (statement) next = i + n;
      }
      anything = true;
      code = true;
      if (c == '{' || c == '}') {
        brace = true;
        if (braces != nullptr) braces->push_back(BraceAt{lineat + i, c == '{'});
      }
      i = c == '"' || c == '\'' ? skipliteral(line, i + 1, c) : next;
      // Up to the next byte that may open a literal, a comment or a brace
      // pair.
      i += runwithout(line.data() + i, line.size() - i, '"', '\'', '/', '{', '}');
    }
  }
  if (!anything) return LineKind::blank;
  if (!code) return LineKind::comment;
  return statement && !incomment && !brace ? LineKind::statement : LineKind::code;
}

namespace {

// What a scan of a part of a script found: its blocks, as if the part stood
// alone, and what joining it to the parts before it takes.
struct PartBlocks {
  std::vector<Block> blocks;  // firstline counted from the part's first line
  bool startedin = false;     // the scan began inside a /* comment
  bool startedopen = false;   // ... after code that leaves a statement unfinished
  bool codefirst = false;     // a code line before its first statement line, or any where it has none
  bool alonefirst = false;    // its first block is one of its own, which joins no block before it
  bool open = false;          // its last block runs to the part's end
  bool endsin = false;        // it ends inside a /* comment
  bool endsopen = false;      // ... after code that leaves a statement unfinished
  std::uint64_t lines = 0;    // the lines it holds
  std::vector<BraceAt> braces;
  std::vector<CodeStatement> codes;  // line counted from the part's first line
};

// Whether `line` ends with a backslash, which joins the line after it to
// it (a macro over several lines): blanks and the line end after it count
// for nothing.
bool goeson(std::string_view line) {
  while (!line.empty() && (isblankbyte(line.back()) || line.back() == '\n')) line.remove_suffix(1);
  return !line.empty() && line.back() == '\\';
}

// Whether the statement line `line`, whose first statement's marker stands
// at `marker`, holds code after its statements: text other than blanks,
// comments and more statements, such as `return;`. A statement whose end
// cannot be found is taken for one that runs to the line's end.
bool codeafter(std::string_view line, std::size_t marker) {
  if (!line.empty() && line.back() == '\n') line.remove_suffix(1);
  // Most lines end with the statement's `);` and hold no other `)` or `;`:
  // those end where the statement does.
  std::size_t last = line.size();
  while (last > 0 && isblankbyte(line[last - 1])) --last;
  if (last >= 2 && line[last - 1] == ';' && line[last - 2] == ')' && line.find(')', marker) == last - 2 &&
      line.find(';', marker) == last - 1) {
    return false;
  }
  const std::size_t n = kMarkerText.size();
  for (;;) {
    Careful c;
    readcarefully(line, marker, c);
    if (c.end == 0) return false;
    std::size_t p = c.end;
    for (;;) {
      while (p < line.size() && isblankbyte(line[p])) ++p;
      if (line.compare(p, 2, "/*") != 0) break;
      const std::size_t close = line.find("*/", p + 2);
      if (close == std::string_view::npos) return false;
      p = close + 2;
    }
    if (p == line.size() || line.compare(p, 2, "//") == 0) return false;
    if (line.compare(p, n, kMarkerText) != 0 || (p + n < line.size() && isnamechar(line[p + n]))) return true;
    marker = p;
  }
}

// How a line of code leaves the statement it is part of, for the
// statement line after it (past blank and comment lines): `open` where its
// code, outside comments, ends with `)` or with the word `else` or `do`
// (`if (a)`, `} else`), so that the next statement is the body of its `if`
// or loop; `closed` where it ends otherwise; `same` for a preprocessor
// line, which leaves it as it was. `incomment` tells whether the line
// starts inside a /* comment.
enum class Leaves { open, closed, same };

Leaves leaves(std::string_view line, bool incomment) {
  std::size_t last = std::string_view::npos;  // the last byte of code
  bool first = true;
  for (std::size_t i = 0; i < line.size();) {
    const char c = line[i];
    if (incomment) {
      const std::size_t close = line.find("*/", i);
      if (close == std::string_view::npos) break;
      incomment = false;
      i = close + 2;
    } else if (isblankbyte(c) || c == '\n') {
      ++i;
    } else if (c == '/' && i + 1 < line.size() && line[i + 1] == '/') {
      break;
    } else if (c == '/' && i + 1 < line.size() && line[i + 1] == '*') {
      incomment = true;
      i += 2;
    } else {
      if (first && c == '#') return Leaves::same;
      first = false;
      last = i;
      i = c == '"' || c == '\'' ? skipliteral(line, i + 1, c) : i + 1;
    }
  }
  if (last == std::string_view::npos) return Leaves::same;
  if (line[last] == ')') return Leaves::open;
  std::size_t word = last + 1;
  while (word > 0 && isnamechar(line[word - 1])) --word;
  const std::string_view end = line.substr(word, last + 1 - word);
  return end == "else" || end == "do" ? Leaves::open : Leaves::closed;
}

// Scans the lines of script[from, to), the first of them numbered `lineno`,
// `incomment` telling whether the first begins inside a /* comment and
// `unfinished` whether the code before it leaves a statement unfinished;
// the line before `from` does not end with a backslash. A line that ends
// with a backslash is code, and so is a statement line after one: it may
// be part of a macro, or of a // comment, which moving lines into or out
// of would change. The statement line after code that leaves a statement
// unfinished (`if (a)`) is a block of its own: moving another statement
// into its place would put that one in the `if`.
PartBlocks scanblocks(std::string_view script, std::size_t from, std::size_t to, std::uint64_t lineno, bool incomment,
                      bool unfinished) {
  PartBlocks part;
  part.startedin = incomment;
  part.startedopen = unfinished;
  const std::string_view text = script.substr(0, to);
  Block block;
  const std::uint64_t first = lineno;
  bool joined = false;  // the line before ends with a backslash
  for (std::size_t start = from; start < to; ++lineno) {
    const std::string_view line = nextline(text, start);
    const std::size_t end = start + line.size();
    std::size_t marker = 0;
    const bool startedin = incomment;
    LineKind kind = classify(line, incomment, marker, start, &part.braces);
    const bool joins = goeson(line);
    if (joins || (joined && kind == LineKind::statement)) kind = LineKind::code;
    // A statement line with code after its statements is a block of its
    // own too: kept as written, it would travel, and its code with it.
    const bool code = kind == LineKind::statement && codeafter(line, marker);
    const bool alone = kind == LineKind::statement && (unfinished || code);
    // The body of an if is its first statement: a line of two, which
    // would be written as two lines in their order, stays as it is.
    if (kind == LineKind::statement && unfinished && !code) {
      int statements = 0;
      livemarkers(line, false, [&](std::size_t) { return ++statements < 2; });
      if (statements > 1) kind = LineKind::code;
    }
    if (kind == LineKind::code || code) {
      const Leaves left = leaves(line, startedin);
      if (left != Leaves::same) unfinished = left == Leaves::open;
    } else if (kind == LineKind::statement) {
      unfinished = false;
    }
    joined = joins;
    switch (kind) {
      case LineKind::statement:
        if (part.open && alone) {
          part.blocks.push_back(block);
          part.open = false;
        }
        if (!part.open) {
          part.open = true;
          block = Block{};
          block.begin = start;
          block.firstline = lineno;
          block.indent = line.substr(0, marker);
          block.eol = lineend(line);
        }
        block.end = end;
        if (alone) {
          if (part.blocks.empty()) part.alonefirst = true;
          part.blocks.push_back(block);
          part.open = false;
        }
        break;
      case LineKind::code:
        if (part.open) part.blocks.push_back(block);
        if (part.blocks.empty()) part.codefirst = true;
        part.open = false;
        // (Only a line that may hold a statement is followed again.)
        if (line.find(kMarkerText) != std::string_view::npos) {
          // Each statement of the line on its own: a brace between two
          // may put them in two brace pairs.
          livemarkers(line, startedin, [&](std::size_t at) {
            part.codes.push_back(CodeStatement{start, start + at, lineno, startedin});
            return true;
          });
        }
        break;
      case LineKind::blank:
      case LineKind::comment:
        break;
    }
    start = end;
  }
  if (part.open) part.blocks.push_back(block);
  part.endsin = incomment;
  part.endsopen = unfinished;
  part.lines = lineno - first;
  return part;
}

}  // namespace

namespace {

// The brace pairs of a script as its braces come, in order, and the blocks
// placed in them.
struct Nesting {
  std::vector<BracePair>& pairs;
  std::vector<std::size_t> open;  // the pairs open where the braces stand, innermost last

  void take(const BraceAt& brace) {
    if (brace.open) {
      pairs.push_back(BracePair{brace.at, SIZE_MAX, open.empty() ? kNoPair : open.back()});
      open.push_back(pairs.size() - 1);
    } else if (!open.empty()) {  // a } that closes nothing closes nothing
      pairs[open.back()].close = brace.at;
      open.pop_back();
    }
  }

  // Takes the braces of `part` and appends its blocks from the `k`th on to
  // the shape's, each in the pair open where it begins, and its lines of
  // code that hold statements, each in the pair open at its marker; their
  // lines raised by `lineno`.
  void place(const PartBlocks& part, std::size_t k, std::uint64_t lineno, ScriptShape& shape) {
    std::size_t e = 0;
    std::size_t c = 0;
    const auto upto = [&](std::size_t at) {
      for (; e < part.braces.size() && part.braces[e].at < at; ++e) take(part.braces[e]);
    };
    // The lines of code before `at`.
    const auto codes = [&](std::size_t at) {
      for (; c < part.codes.size() && part.codes[c].begin < at; ++c) {
        upto(part.codes[c].marker);
        shape.codes.push_back(part.codes[c]);
        shape.codes.back().line += lineno;
        shape.codes.back().pair = open.empty() ? kNoPair : open.back();
      }
    };
    for (; k < part.blocks.size(); ++k) {
      codes(part.blocks[k].begin);
      upto(part.blocks[k].begin);
      shape.blocks.push_back(part.blocks[k]);
      shape.blocks.back().firstline += lineno;
      shape.blocks.back().pair = open.empty() ? kNoPair : open.back();
    }
    codes(SIZE_MAX);
    upto(SIZE_MAX);
  }
};

}  // namespace

ScriptShape findshape(std::string_view script, const ReadSplit& split) {
  ScriptShape shape;
  Nesting nesting{shape.pairs, {}};
  const std::size_t partbytes = split.chunk;
  if (split.threads == 0 || partbytes == 0 || script.size() <= 2 * partbytes) {
    nesting.place(scanblocks(script, 0, script.size(), 1, false, false), 0, 0, shape);
    return shape;
  }
  // The parts, cut behind line ends that no backslash joins to the next
  // line; each is scanned as if it began outside a comment and after a
  // finished statement, and scanned again here where that was not so.
  std::vector<std::size_t> cuts{0};
  while (cuts.back() < script.size()) {
    std::size_t lf =
        cuts.back() + partbytes < script.size() ? script.find('\n', cuts.back() + partbytes) : std::string_view::npos;
    while (lf != std::string_view::npos) {
      std::size_t last = lf;  // past the last byte of the line other than blanks
      while (last > 0 && isblankbyte(script[last - 1])) --last;
      if (last == 0 || script[last - 1] != '\\') break;
      lf = script.find('\n', lf + 1);
    }
    cuts.push_back(lf == std::string_view::npos ? script.size() : lf + 1);
  }
  std::vector<PartBlocks> parts(cuts.size() - 1);
  parallelfor(split.threads, parts.size(),
              [&](std::size_t p) { parts[p] = scanblocks(script, cuts[p], cuts[p + 1], 0, false, false); });
  std::vector<Block>& blocks = shape.blocks;
  bool open = false;
  bool incomment = false;
  bool unfinished = false;
  std::uint64_t lineno = 1;
  for (std::size_t p = 0; p < parts.size(); ++p) {
    PartBlocks& part = parts[p];
    if (part.startedin != incomment || part.startedopen != unfinished) {
      part = scanblocks(script, cuts[p], cuts[p + 1], 0, incomment, unfinished);
    }
    std::size_t k = 0;
    // A block open at the end of the parts before goes on into this part's
    // first block when no code line stands between them.
    if (open && !part.codefirst && !part.alonefirst && !part.blocks.empty()) blocks.back().end = part.blocks[k++].end;
    nesting.place(part, k, lineno, shape);
    open = part.blocks.empty() ? open && !part.codefirst : part.open;
    incomment = part.endsin;
    unfinished = part.endsopen;
    lineno += part.lines;
  }
  return shape;
}

std::vector<Block> findblocks(std::string_view script, const ReadSplit& split) {
  return findshape(script, split).blocks;
}

std::vector<Block> findblocks(std::string_view script) { return findblocks(script, ReadSplit{}); }
