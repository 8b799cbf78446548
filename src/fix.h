// --fix on a block of a whole script: its statements read as their authors
// wrote them, ordered, renumbered and written again where the block stands.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "lint.h"
#include "snippet.h"

/// The warnings and notes of the blocks of a script, with the file's line
/// numbers.
using Messages = LintFound;

/// Tidies one block of a whole script as --fix tidies a snippet's
/// statements: `lines` is the block's text, from the start of its first
/// statement line to the end of its last one (line ends included, as in the
/// file: LF or CR LF, carriage returns and Ctrl-Z bytes kept); `firstline`
/// the file's number of its first line. Returns the block written again:
/// ordered and renumbered (numinc 0: not), comment lines and lines that
/// cannot be read whole travelling with the statement after them, blank
/// lines dropped except one empty line between two teams when renumbering,
/// statements in the canonical form with `indent` before each, every
/// statement and empty line ended with `eol`. Warnings and notes are added
/// to `messages`. Throws std::bad_alloc.
std::string tidyblock(std::string_view lines, std::uint64_t firstline, int numinc, std::string_view indent,
                      std::string_view eol, Messages& messages);

/// tidyblock, appending the block written again to `into`.
void tidyblock(std::string_view lines, std::uint64_t firstline, int numinc, std::string_view indent,
               std::string_view eol, Messages& messages, std::string& into);

/// tidyblock with the reading of a large block shared out as `split` says
/// (its `from` is not used); the block is written the same for every split.
void tidyblock(std::string_view lines, std::uint64_t firstline, int numinc, std::string_view indent,
               std::string_view eol, Messages& messages, std::string& into, const ReadSplit& split);

/// tidyblock with a split, writing the block into `out` and flushing it.
void tidyblock(std::string_view lines, std::uint64_t firstline, int numinc, std::string_view indent,
               std::string_view eol, Messages& messages, DosWriter& out, const ReadSplit& split);
