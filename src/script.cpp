#include "script.h"

#include <cstring>

#include "byterun.h"
#include "pipeline.h"
#include "waypoints.h"

namespace {

// White space between tokens. A Ctrl-Z is not: a line of one is kept.
bool isblankbyte(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; }

bool isnamechar(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

enum class LineKind { blank, comment, statement, code };

// Where the text after `at` ends a literal opened by `quote` at at-1: behind
// its closing quote, or the line's end. Double quotes take escapes.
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

// What one line is, given whether it starts inside a /* comment, which is
// updated to where the line leaves it. `marker` is set to where the marker
// of a statement line starts.
LineKind classify(std::string_view line, bool& incomment, std::size_t& marker) {
  const bool startedin = incomment;
  bool code = false;
  bool statement = false;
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
        const std::size_t n = std::strlen(kMarker);
        statement = line.compare(i, n, kMarker) == 0 && (i + n == line.size() || !isnamechar(line[i + n]));
        marker = i;
        if (statement) next = i + n;
      }
      anything = true;
      code = true;
      i = c == '"' || c == '\'' ? skipliteral(line, i + 1, c) : next;
      // Up to the next byte that may open a literal or a comment.
      i += runwithout(line.data() + i, line.size() - i, '"', '\'', '/');
    }
  }
  if (!anything) return LineKind::blank;
  if (!code) return LineKind::comment;
  return statement && !incomment ? LineKind::statement : LineKind::code;
}

}  // namespace

namespace {

// The line end a line ends with: CR LF or LF (LF too for a last line
// without one).
std::string_view lineend(std::string_view line) {
  return line.size() >= 2 && line.compare(line.size() - 2, 2, "\r\n") == 0 ? "\r\n" : "\n";
}

// The next line of `text` from `start`: up to and including its LF.
std::string_view nextline(std::string_view text, std::size_t start) {
  const std::size_t lf = text.find('\n', start);
  return text.substr(start, lf == std::string_view::npos ? text.size() - start : lf + 1 - start);
}

// Where a block's statements are written: in the indent and with the line
// end of its first statement line that is written in the canonical form. A
// line that cannot be read whole is kept as written, indent and line end
// and all, and may travel to the front of the block: were its indent the
// block's, a second tidying would write the block otherwise. A line is
// tried alone, in an indent that no line has.
void canonicallayout(std::string_view lines, std::uint64_t firstline, Block& block) {
  constexpr std::string_view kProbe = "\x01";
  bool incomment = false;
  std::uint64_t lineno = firstline;
  for (std::size_t start = 0; start < lines.size(); ++lineno) {
    const std::string_view line = nextline(lines, start);
    start += line.size();
    std::size_t marker = 0;
    if (classify(line, incomment, marker) != LineKind::statement) continue;
    Messages scratch;
    const std::string alone = tidyblock(line, lineno, 0, kProbe, "\n", scratch);
    if (alone.compare(0, kProbe.size(), kProbe) == 0) {
      block.indent = line.substr(0, marker);
      block.eol = lineend(line);
      return;
    }
  }
}

}  // namespace

namespace {

// What a scan of a part of a script found: its blocks, as if the part stood
// alone, and what joining it to the parts before it takes.
struct PartBlocks {
  std::vector<Block> blocks;  // firstline counted from the part's first line
  bool startedin = false;     // the scan began inside a /* comment
  bool codefirst = false;     // a code line before its first statement line, or any where it has none
  bool open = false;          // its last block runs to the part's end
  bool endsin = false;        // it ends inside a /* comment
  std::uint64_t lines = 0;    // the lines it holds
};

// Scans the lines of script[from, to), the first of them numbered `lineno`,
// `incomment` telling whether the first begins inside a /* comment.
PartBlocks scanblocks(std::string_view script, std::size_t from, std::size_t to, std::uint64_t lineno, bool incomment) {
  PartBlocks part;
  part.startedin = incomment;
  const std::string_view text = script.substr(0, to);
  Block block;
  const std::uint64_t first = lineno;
  for (std::size_t start = from; start < to; ++lineno) {
    const std::string_view line = nextline(text, start);
    const std::size_t end = start + line.size();
    std::size_t marker = 0;
    switch (classify(line, incomment, marker)) {
      case LineKind::statement:
        if (!part.open) {
          part.open = true;
          block = Block{};
          block.begin = start;
          block.firstline = lineno;
          block.indent = line.substr(0, marker);
          block.eol = lineend(line);
        }
        block.end = end;
        break;
      case LineKind::code:
        if (part.open) part.blocks.push_back(block);
        if (part.blocks.empty()) part.codefirst = true;
        part.open = false;
        break;
      case LineKind::blank:
      case LineKind::comment:
        break;
    }
    start = end;
  }
  if (part.open) part.blocks.push_back(block);
  part.endsin = incomment;
  part.lines = lineno - first;
  return part;
}

}  // namespace

std::vector<Block> findblocks(std::string_view script, const ReadSplit& split) {
  const std::size_t partbytes = split.chunk;
  if (split.threads == 0 || partbytes == 0 || script.size() <= 2 * partbytes) {
    return scanblocks(script, 0, script.size(), 1, false).blocks;
  }
  // The parts, cut behind line ends; each is scanned as if it began outside
  // a comment, and scanned again here where that was not so.
  std::vector<std::size_t> cuts{0};
  while (cuts.back() < script.size()) {
    const std::size_t lf =
        cuts.back() + partbytes < script.size() ? script.find('\n', cuts.back() + partbytes) : std::string_view::npos;
    cuts.push_back(lf == std::string_view::npos ? script.size() : lf + 1);
  }
  std::vector<PartBlocks> parts(cuts.size() - 1);
  parallelfor(split.threads, parts.size(),
              [&](std::size_t p) { parts[p] = scanblocks(script, cuts[p], cuts[p + 1], 0, false); });
  std::vector<Block> blocks;
  bool open = false;
  bool incomment = false;
  std::uint64_t lineno = 1;
  for (std::size_t p = 0; p < parts.size(); ++p) {
    PartBlocks& part = parts[p];
    if (part.startedin != incomment) part = scanblocks(script, cuts[p], cuts[p + 1], 0, incomment);
    std::size_t k = 0;
    // A block open at the end of the parts before goes on into this part's
    // first block when no code line stands between them.
    if (open && !part.codefirst && !part.blocks.empty()) blocks.back().end = part.blocks[k++].end;
    for (; k < part.blocks.size(); ++k) {
      blocks.push_back(part.blocks[k]);
      blocks.back().firstline += lineno;
    }
    open = part.blocks.empty() ? open && !part.codefirst : part.open;
    incomment = part.endsin;
    lineno += part.lines;
  }
  return blocks;
}

std::vector<Block> findblocks(std::string_view script) { return findblocks(script, ReadSplit{}); }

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
  std::size_t at = 0;
  for (Block b : findblocks(script, split)) {
    writebytes(out, script.data() + at, b.begin - at);
    const std::string_view lines = script.substr(b.begin, b.end - b.begin);
    canonicallayout(lines, b.firstline, b);
    if (lines.back() == '\n') {
      tidyblock(lines, b.firstline, numinc, b.indent, b.eol, messages, out, split);
    } else {
      // The script's last line keeps having no line end; a carriage return
      // it ends with stays, as a byte of the line.
      std::string last;
      tidyblock(lines, b.firstline, numinc, b.indent, b.eol, messages, last, split);
      if (!last.empty() && last.back() == '\n') {
        last.pop_back();
        if (lines.back() != '\r' && !last.empty() && last.back() == '\r') last.pop_back();
      }
      writebytes(out, last.data(), last.size());
    }
    at = b.end;
  }
  writebytes(out, script.data() + at, script.size() - at);
  flushtext(out);
}
