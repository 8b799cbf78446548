// The one list of warnings and notes that the careful reading keeps: the
// first kWarningsKept in parts, their text made as they are given out,
// the rest counted.
#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "lint.h"

/// True when `kept`, a list of warnings and notes, keeps one more: the
/// cap of kWarningsKept, held here alone.
inline bool hasroom(const std::vector<Warning>& kept) { return kept.size() < kWarningsKept; }

/// Counts a warning or a note that is not kept.
inline void count(LintFound& found, bool note) { ++(note ? found.morenotes : found.more); }

/// Cuts `kept` to the first kWarningsKept, counting each one cut in `more`
/// (a warning) or `morenotes` (a note).
void cuttokept(std::vector<Warning>& kept, std::uint64_t& more, std::uint64_t& morenotes);

/// Adds `w` to the warnings of `found` while there is room, else counts it.
/// Returns the warning kept, or null.
Warning* addwarning(LintFound& found, Warning w);

/// Keeps a warning (or a note) on line `line` whose words `words()` makes;
/// past those kept it is only counted, and its words are not made. Returns
/// the warning kept, or null.
template <class Words>
Warning* keep(LintFound& found, std::uint64_t line, const Words& words, bool note = false) {
  if (!hasroom(found.warnings)) {
    count(found, note);
    return nullptr;
  }
  Warning w;
  w.line = line;
  w.words = words();
  w.note = note;
  return addwarning(found, std::move(w));
}

/// The same on the line being read.
template <class Words>
Warning* keep(Lint& lint, const Words& words, bool note = false) {
  return keep(lint.found, lint.at.line, words, note);
}

/// Merges `table`, warnings in line order, into those of `found` (in line
/// order too): each after the warnings of its line and those before it.
/// What is past the cap is counted.
void mergebyline(LintFound& found, std::vector<Warning> table);

/// Makes a kept warning (none when null) show the statements of `n`
/// records, wp[0] on, which stand in the table from `record` on.
void showsrecords(Warning* w, std::uint32_t record, const WP* wp, std::size_t n);

/// A line's number as the table holds it: held at UINT32_MAX past it.
inline std::uint32_t line32(std::uint64_t line) {
  return line < UINT32_MAX ? static_cast<std::uint32_t>(line) : UINT32_MAX;
}

/// The number of the current line, as the table holds it.
inline std::uint32_t line32(const Lint& lint) { return line32(lint.at.line); }
