// The shape of a whole script as the block finder sees it: its blocks of
// statements, its brace pairs and its lines of code that hold statements,
// found by following comments and literals line by line (a large script in
// parts, on the workers); and the line reading it is made of, which the
// tidying of a script shares.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "block.h"
#include "pipeline.h"
#include "waypoints.h"

/// A brace pair of a script: a `{` and the `}` that closes it, outside
/// comments and literals.
struct BracePair {
  std::size_t open = 0;          ///< the place of its {
  std::size_t close = SIZE_MAX;  ///< the place of its }, SIZE_MAX when none closes it
  std::size_t parent = kNoPair;  ///< the pair it stands in, if any
};

/// A statement outside comments and literals on a line of code (`self.x =
/// 1; SpawnWaypointNum(...)`, a statement line that leaves a `/*` open, one
/// after a `*/`, one with a brace after it), one for each statement of the
/// line: no block holds it, and it is kept as it is, but the game still
/// spawns its waypoint.
struct CodeStatement {
  std::size_t begin = 0;       ///< the first byte of its line
  std::size_t marker = 0;      ///< the place of its marker
  std::uint64_t line = 1;      ///< 1-based
  bool startedin = false;      ///< the line begins inside a /* comment
  std::size_t pair = kNoPair;  ///< the brace pair its marker stands directly within
};

/// A script's blocks, its brace pairs and its lines of code that hold
/// statements, in order.
struct ScriptShape {
  std::vector<Block> blocks;
  std::vector<BracePair> pairs;
  std::vector<CodeStatement> codes;
};

/// The blocks and brace pairs of `script`, a large one scanned in parts as
/// findblocks scans it; the same for every split.
ScriptShape findshape(std::string_view script, const ReadSplit& split);

/// The blocks of `script`, in order. Comments (`//` to the line end, `/*`
/// to `*/`) and the literals in quotes are followed, so that a marker or a
/// comment opener inside either is not taken for one. A statement line that
/// leaves a `/*` open is no statement line here: the block ends before it.
std::vector<Block> findblocks(std::string_view script);

/// findblocks with a large script scanned in parts of about `split.chunk`
/// bytes on `split.threads` worker threads; the blocks are the same for
/// every split.
std::vector<Block> findblocks(std::string_view script, const ReadSplit& split);

/// A byte of a name: a letter, a digit or an underscore.
inline bool isnamechar(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

/// What a line of a script is to the block finder.
enum class LineKind { blank, comment, statement, code };

/// A brace outside comments and literals: where it stands, and whether it
/// opens a pair.
struct BraceAt {
  std::size_t at;
  bool open;
};

/// Where the text after `at` ends a literal opened by `quote` at at-1: behind
/// its closing quote, or the line's end. Double quotes take escapes.
std::size_t skipliteral(std::string_view line, std::size_t at, char quote);

/// What one line is, given whether it starts inside a /* comment, which is
/// updated to where the line leaves it. `marker` is set to where the marker
/// of a statement line starts. A line that begins with the marker but holds
/// a brace outside comments and literals (`SpawnWaypointNum(...); }`) is
/// code: were it a block's, its brace would travel with it, taking the
/// block's other statements into or out of the brace pair. With `braces`,
/// each brace outside comments and literals is added to it, at its place in
/// the script (the line starts at `lineat`).
LineKind classify(std::string_view line, bool& incomment, std::size_t& marker, std::size_t lineat = 0,
                  std::vector<BraceAt>* braces = nullptr);

/// The line end a line ends with: CR LF or LF (LF too for a last line
/// without one).
inline std::string_view lineend(std::string_view line) {
  return line.size() >= 2 && line.compare(line.size() - 2, 2, "\r\n") == 0 ? "\r\n" : "\n";
}

/// The next line of `text` from `start`: up to and including its LF.
inline std::string_view nextline(std::string_view text, std::size_t start) {
  const std::size_t lf = text.find('\n', start);
  return text.substr(start, lf == std::string_view::npos ? text.size() - start : lf + 1 - start);
}

/// Calls `f` with the place of each marker in `line` that stands outside
/// comments and literals as a word of its own, until `f` returns false;
/// `incomment` tells whether the line starts inside a /* comment. Comments
/// and literals are followed as classify follows them.
template <typename F>
void livemarkers(std::string_view line, bool incomment, const F& f) {
  const std::size_t n = kMarkerText.size();
  for (std::size_t i = 0; i < line.size();) {
    if (incomment) {
      const std::size_t close = line.find("*/", i);
      if (close == std::string_view::npos) return;
      incomment = false;
      i = close + 2;
      continue;
    }
    const char c = line[i];
    const bool slash = c == '/' && i + 1 < line.size();
    if (slash && line[i + 1] == '/') return;
    if (slash && line[i + 1] == '*') {
      incomment = true;
      i += 2;
    } else if (c == '"' || c == '\'') {
      i = skipliteral(line, i + 1, c);
    } else if (c == kMarkerText[0] && line.compare(i, n, kMarkerText) == 0 && (i == 0 || !isnamechar(line[i - 1])) &&
               (i + n == line.size() || !isnamechar(line[i + n]))) {
      if (!f(i)) return;
      i += n;
    } else {
      ++i;
    }
  }
}
