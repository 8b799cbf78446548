#include "script.h"

#include <cstring>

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
      if (!anything && !startedin) {
        const std::size_t n = std::strlen(kMarker);
        statement = line.compare(i, n, kMarker) == 0 && (i + n == line.size() || !isnamechar(line[i + n]));
        marker = i;
      }
      anything = true;
      code = true;
      i = c == '"' || c == '\'' ? skipliteral(line, i + 1, c) : i + 1;
    }
  }
  if (!anything) return LineKind::blank;
  if (!code) return LineKind::comment;
  return statement && !incomment ? LineKind::statement : LineKind::code;
}

}  // namespace

std::vector<Block> findblocks(std::string_view script) {
  std::vector<Block> blocks;
  bool incomment = false;
  bool open = false;
  Block block;
  // The line ends of the block's statement and comment lines so far, and of
  // those up to its last statement line.
  std::size_t crlfs = 0, lfs = 0, crlfsdone = 0, lfsdone = 0;
  auto close = [&] {
    if (crlfsdone + lfsdone > 0) block.eol = crlfsdone >= lfsdone ? "\r\n" : "\n";
    blocks.push_back(block);
  };
  std::uint64_t lineno = 1;
  for (std::size_t start = 0; start < script.size(); ++lineno) {
    const std::size_t next = script.find('\n', start);
    const std::size_t end = next == std::string_view::npos ? script.size() : next + 1;
    const std::string_view line = script.substr(start, end - start);
    std::size_t marker = 0;
    const LineKind kind = classify(line, incomment, marker);
    const bool crlf = line.size() >= 2 && line.compare(line.size() - 2, 2, "\r\n") == 0;
    const bool lf = !crlf && line.back() == '\n';
    switch (kind) {
      case LineKind::statement:
        if (!open) {
          open = true;
          block = Block{};
          block.begin = start;
          block.firstline = lineno;
          block.indent = line.substr(0, marker);
          block.eol = crlf ? "\r\n" : "\n";
          crlfs = lfs = 0;
        }
        block.end = end;
        crlfs += crlf ? 1 : 0;
        lfs += lf ? 1 : 0;
        crlfsdone = crlfs;
        lfsdone = lfs;
        break;
      case LineKind::code:
        if (open) close();
        open = false;
        break;
      case LineKind::comment:
        crlfs += crlf ? 1 : 0;
        lfs += lf ? 1 : 0;
        break;
      case LineKind::blank:
        break;
    }
    start = end;
  }
  if (open) close();
  return blocks;
}

std::string tidyscript(std::string_view script, int numinc, Messages& messages) {
  std::string out;
  out.reserve(script.size() + script.size() / 8);
  std::size_t at = 0;
  for (const Block& b : findblocks(script)) {
    out.append(script.substr(at, b.begin - at));
    const std::string_view lines = script.substr(b.begin, b.end - b.begin);
    std::string tidy = tidyblock(lines, b.firstline, numinc, b.indent, b.eol, messages);
    // The script's last line keeps having no line end.
    if (lines.back() != '\n' && tidy.size() >= b.eol.size() &&
        tidy.compare(tidy.size() - b.eol.size(), b.eol.size(), b.eol) == 0) {
      tidy.resize(tidy.size() - b.eol.size());
    }
    out.append(tidy);
    at = b.end;
  }
  out.append(script.substr(at));
  return out;
}
