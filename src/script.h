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
#include "shape.h"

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
