// A careful second reading of a snippet, line by line, as a person reads
// it: whole lines, white space anywhere between tokens, comments followed
// across lines. Where what it finds differs from what the statement reader
// made of a line, or a line is dropped, it keeps a warning. It is a second
// opinion beside the statement reader and shares none of its code.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "waypoints.h"

/// One warning: the 1-based input line it is about, and what it says.
struct Warning {
  std::uint64_t line = 0;
  std::string text;
};

/// How many warnings are kept; past these only a count.
constexpr std::size_t kWarningsKept = 100;

/// How much of one line is read carefully; past it a line is only checked
/// for text other than white space.
constexpr std::size_t kLintLineMax = 1 << 16;

/// The careful reading's state from piece to piece and line to line.
struct Lint {
  std::vector<Warning> warnings;  ///< the first kWarningsKept warnings
  std::uint64_t more = 0;         ///< warnings past those

  std::uint64_t line = 1;      ///< number of the line being read
  bool blockcomment = false;   ///< inside /* */ where the current line starts
  bool afterfirst = false;     ///< a statement was read on an earlier line
  bool pending = false;        ///< a line that spans pieces has begun
  std::string head;            ///< that line so far, up to kLintLineMax bytes
  std::size_t length = 0;      ///< its length so far
  bool overflow = false;       ///< text other than white space lies past `head`
  std::size_t statements = 0;  ///< its pieces read as statements
  bool leadstatement = false;  ///< its first piece is a statement
  WP first;                    ///< the record of its first statement piece

  /// Lines that the one-pass check of the common statement form accepted
  /// without the full diagnosis.
  std::uint64_t plainlines = 0;
  /// When set, every line the one-pass check accepts is diagnosed in full as
  /// well, and what that finds is kept in `plainmissed`: the one-pass check
  /// must accept no line that the full diagnosis warns of. For tests.
  bool crosscheck = false;
  std::vector<Warning> plainmissed;  ///< the first kWarningsKept of those
};

/// Takes the next piece of the input; `wp` is the record the statement
/// reader made of it, or null when the piece is no statement, and `marker`
/// where the piece holds the marker (npos when not known). A piece that
/// ends with a line end ends its line. Throws std::bad_alloc.
void lintpiece(Lint& lint, std::string_view piece, const WP* wp, std::size_t marker);

/// Ends the input: a last line without a line end is read too.
void lintend(Lint& lint);

/// A careful reading of a later part of the input, made apart from `whole`
/// (such as on another thread): it starts at the start of a line, outside
/// comments, after the first statement, and checks as `whole` does.
Lint lintpart(const Lint& whole);

/// Carries the reading `lint` on through `part`, a lintpart of the input
/// that follows what `lint` has read: its warnings are added as if `lint`
/// had read that input, and `lint` stands where `part` ended. Returns false,
/// leaving both as they were, when `lint` does not stand where a part starts
/// (inside a line or a comment, or before the first statement): the input of
/// `part` must then be read with lintpiece. Throws std::bad_alloc.
bool lintjoin(Lint& lint, Lint& part);

/// The total number of warnings.
inline std::uint64_t warningcount(const Lint& lint) { return lint.warnings.size() + lint.more; }
