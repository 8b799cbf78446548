// A stand-in for the tidying of one block of a whole script, until the
// careful one takes its place: statements read with the statement reader,
// ordered and written in the canonical form, comment lines kept in front
// of the statement after them.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

/// What the tidying has to say: one line each, "LINE: warning: TEXT" or
/// "LINE: note: TEXT", the line the file's.
struct Messages {
  std::vector<std::string> lines;
};

/// Tidies one block of a whole script: `lines` is the block's text, from the
/// start of its first statement line to the end of its last one (line ends
/// included, as in the file); `firstline` the file's number of its first
/// line. Returns the block written again: ordered and renumbered (numinc 0:
/// not), comment lines travelling with the statement after them, blank
/// lines dropped except one empty line between two teams when renumbering,
/// statements in the canonical form with `indent` before each, every line
/// ended with `eol`. Throws std::bad_alloc.
std::string tidyblock(std::string_view lines, std::uint64_t firstline, int numinc, std::string_view indent,
                      std::string_view eol, Messages& messages);
