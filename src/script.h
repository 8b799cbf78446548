// A whole script as blocks of statements and the bytes between them. A
// statement line is one whose first token, after white space, is the
// marker; a block begins and ends with a statement line and holds between
// them only statement lines, blank lines and comment lines. Every block is
// tidied where it stands; every byte outside the blocks is kept.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "block.h"
#include "maps.h"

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

/// `script` with every block tidied (numinc 0: not renumbered) and every
/// other byte as it was. A block's statements are written in the indent and
/// with the line end of its first statement line, or, where that line is
/// kept as written, of the first one that is not: kept lines travel, and
/// the block must come out the same when it is tidied again. A block that ends the script without a line end
/// ends the result without one. Warnings and notes are appended to
/// `messages`. Throws std::bad_alloc.
std::string tidyscript(std::string_view script, int numinc, Messages& messages);

/// tidyscript with the work shared out as `split` says; the result and the
/// messages are the same for every split.
std::string tidyscript(std::string_view script, int numinc, Messages& messages, const ReadSplit& split);

/// tidyscript with the split, writing the script into `out` as it is made
/// and flushing it at the end.
void tidyscript(std::string_view script, int numinc, Messages& messages, const ReadSplit& split, DosWriter& out);

/// How a whole script is tidied.
struct ScriptRun {
  int numinc = 0;  ///< 1 to 9: each map's teams renumbered in steps of it; 0: not
  /// Messages name the lines of the script as written (for -i), not as read.
  bool outputlines = false;
  /// The name of the maps outside every function: the file's.
  std::string filename;
  /// When set: each map as the run leaves it, appended in the order of
  /// their first statements, lines as the messages name them.
  std::vector<MapView>* maps = nullptr;
};

/// tidyscript as `run` says: the blocks of each map renumbered over the
/// whole map and checked for twins and positions given twice within it;
/// with an increment, the first statement of a map inside another that
/// holds statements is warned of.
void tidyscript(std::string_view script, const ScriptRun& run, Messages& messages, const ReadSplit& split,
                DosWriter& out);
