// The statements a whole script's tidying leaves as they are, which keep
// their numbers: those on the lines of a block kept as written, and those
// on lines of code, which no block holds. Their team and number as the
// game reads them, and the twins they make with a map's statements.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string_view>
#include <utility>
#include <vector>

#include "lint.h"
#include "shape.h"
#include "waypoints.h"

/// A line of a block as read and as written.
using LinePair = std::pair<std::uint64_t, std::uint64_t>;

/// A statement left as it is (on a line kept as written, or on a line of
/// code): its team and number as its arguments are written (it keeps its
/// number), the block its messages go with, and the line a message names.
struct KeptPoint {
  std::int32_t team = 0;
  std::int64_t number = 0;
  std::size_t block = 0;
  std::uint64_t line = 0;
  bool code = false;  // on a line of code, not in a block
};

/// The statements on lines of code `codes` (of `script`, pointers into
/// `all`, the script's) whose team and number are whole numbers, each with
/// the block `keyof` gives and the line `shown` gives for its line.
void codepoints(std::string_view script, const std::vector<CodeStatement>& all,
                const std::vector<const CodeStatement*>& codes,
                const std::function<std::size_t(const CodeStatement&)>& keyof,
                const std::function<std::uint64_t(const CodeStatement&)>& shown, std::vector<KeptPoint>& into);

/// Calls f(line, text, marker, next) for each statement outside comments
/// and quoted text of the lines of `block` (of `script`) kept as written,
/// `lines` (in any order): `line` is the line's (as read, as written) pair, `text`
/// the line, `marker` where the statement's marker stands in it and `next`
/// where the next one's does (npos for the last). Every statement of a
/// line: a second one after a statement that cannot be read whole is kept
/// with it.
void eachkeptstatement(std::string_view script, const Block& block, const std::vector<LinePair>& lines,
                       const std::function<void(const LinePair&, std::string_view, std::size_t, std::size_t)>& f);

/// The statements of the lines of `block` (block `b` of `script`) kept as
/// written, `lines`, whose team and number are whole numbers, each with the
/// line that `shown` gives for its (as read, as written) pair.
void keptpoints(std::string_view script, const Block& block, std::size_t b, const std::vector<LinePair>& lines,
                const std::function<std::uint64_t(const LinePair&)>& shown, std::vector<KeptPoint>& into);

/// The twins that the lines kept as written and the statements on lines of
/// code (`kept`) make with a map's statements (`n` of them in `wp`, record i
/// of block blockof(i) named at lineof(i) and numbered numbers[i], or as
/// read) and with one another: those the table's own twins do not say
/// already. In each group of one team and number, every kept line but the
/// earliest line of the group names that line; so does the group's earliest
/// statement where a kept line comes before it. Each is said with say(block,
/// warning), the block it is given with.
void keptwins(const WP* wp, std::size_t n, const std::int64_t* numbers,
              const std::function<std::size_t(std::size_t)>& blockof,
              const std::function<std::uint64_t(std::size_t)>& lineof, const std::vector<KeptPoint>& kept,
              const std::function<void(std::size_t, Warning)>& say);
