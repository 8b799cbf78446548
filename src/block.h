// A block of a whole script tidied as --fix tidies a snippet: its
// statements read as their authors wrote them, ordered, renumbered and
// written again where the block stands.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "lint.h"
#include "snippet.h"

/// The warnings and notes of the blocks of a script, with the file's line
/// numbers.
using Messages = LintFound;

/// The pair of a block outside every brace pair.
constexpr std::size_t kNoPair = SIZE_MAX;

/// One block of a script: its bytes, the number of its first line, and the
/// indent and line end of its first line.
struct Block {
  std::size_t begin = 0;        ///< the first byte of its first line
  std::size_t end = 0;          ///< behind the line end of its last line (or the script's end)
  std::uint64_t firstline = 1;  ///< 1-based
  std::string_view indent;      ///< the white space before the first marker
  std::string_view eol;         ///< "\r\n" or "\n"
  /// The brace pair it stands directly within (its place among the
  /// script's pairs), or kNoPair: the blocks of one pair are one map.
  std::size_t pair = kNoPair;
};

/// Tidies `block` of `script` as --fix tidies a snippet's statements: its
/// text runs from the start of its first statement line to the end of its
/// last one (line ends included, as in the file: LF or CR LF, carriage
/// returns and Ctrl-Z bytes kept). Writes into `out`, and flushes it, the
/// block written again: ordered and renumbered (numinc 0: not), comment
/// lines and lines that cannot be read whole travelling with the statement
/// after them, blank lines dropped except one empty line between two teams
/// when renumbering, statements in the canonical form with the block's
/// `indent` before each, every statement and empty line ended with its
/// `eol`. Warnings and notes are added to `messages`, in the file's lines.
/// A large block is read shared out as `split` says (its `from` is not
/// used); it is written the same for every split. Throws std::bad_alloc.
void tidyblock(std::string_view script, const Block& block, int numinc, Messages& messages, DosWriter& out,
               const ReadSplit& split = readsplit());

/// A block of a whole script as read, before it is written again.
struct ReadBlock {
  std::vector<WP> records;       ///< its statements, in the order they stand
  std::vector<Attached> extras;  ///< what travels with some of them, in record order
  std::string pending;           ///< the lines after the last statement, written after it
  /// The line each line of the extras' `before` and of `pending` came
  /// from, in that order.
  std::vector<std::uint64_t> keptlines;
  /// The lines holding the marker that were read inside a comment or after
  /// a line of code dropped (see FixTable::carried).
  std::vector<std::uint64_t> carried;
  /// The warnings and notes of the reading, in the block's lines;
  /// `found.lines` holds each record's line.
  LintFound found;
  std::vector<std::uint32_t> order;  ///< the records in the order they are written
  std::uint64_t lines = 0;           ///< the lines it was read from (a last one without a line end counts)
};

/// How a block is read: where its statements are written (`indent`, `eol`),
/// whether a note on a line written as it stands is left out (`quiet`), and
/// whether the numbers may change (`renumbered`), which then keeps such a
/// note, marked.
struct BlockReading {
  std::string_view indent;
  std::string_view eol;
  bool quiet = false;
  bool renumbered = false;
};

/// Reads a block as tidyblock does, into `into`, its first line numbered
/// `firstline`. Throws std::bad_alloc.
void readscriptblock(std::string_view lines, std::uint64_t firstline, const BlockReading& how, ReadBlock& into,
                     const ReadSplit& split);

/// Where the lines of a read block stand once it is written again, counted
/// from the block's first line (0).
struct BlockLines {
  std::vector<std::uint64_t> records;  ///< each record's line, by its place in the table
  /// Each line that travels: (its line as read, its line as written), in
  /// the order of the lines as read.
  std::vector<std::pair<std::uint64_t, std::uint64_t>> kept;
  std::uint64_t count = 0;  ///< the lines the block is written in
};

/// The lines of `block` written again with `numinc`. Throws std::bad_alloc.
BlockLines blocklines(const ReadBlock& block, int numinc);

/// Writes a read block again, as tidyblock writes it; with `numbers`, record
/// r is written with numbers[r] (numinc still tells whether teams begin
/// after an empty line).
void writeblock(const ReadBlock& block, int numinc, const std::int64_t* numbers, std::string_view indent,
                std::string_view eol, DosWriter& out);

/// writeblock on a block's parts: its `numway` records, their order, what
/// travels with them and the lines after the last.
void writeblock(const WP* records, const std::uint32_t* order, std::size_t numway, const std::vector<Attached>& extras,
                std::string_view pending, int numinc, const std::int64_t* numbers, std::string_view indent,
                std::string_view eol, DosWriter& out);
