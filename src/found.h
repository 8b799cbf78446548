// The one list of warnings and notes that the careful reading keeps: the
// first kWarningsKept with their text, the rest counted.
#pragma once

#include <cstddef>
#include <cstdint>

#include "lint.h"

/// Keeps a warning (or a note) on the current line whose text `text()`
/// makes; past those kept it is only counted, and its text is not made.
/// Returns the warning kept, or null.
template <class Text>
Warning* keep(Lint& lint, const Text& text, bool note = false) {
  LintFound& f = lint.found;
  if (f.warnings.size() < kWarningsKept) {
    Warning w;
    w.line = lint.at.line;
    w.text = text();
    w.note = note;
    f.warnings.push_back(std::move(w));
    return &f.warnings.back();
  }
  ++(note ? f.morenotes : f.more);
  return nullptr;
}

/// Marks the last `length` bytes before `tail` bytes from the end of a kept
/// warning (none when null) as the statements of `records` records from
/// `record` on.
void showsrecords(Warning* w, std::uint32_t record, std::uint32_t records, std::size_t length, std::size_t tail = 0);

/// The number of the current line, as the table holds it.
inline std::uint32_t line32(const Lint& lint) {
  return lint.at.line < UINT32_MAX ? static_cast<std::uint32_t>(lint.at.line) : UINT32_MAX;
}
