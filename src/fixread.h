// --fix's reading of a line, as its author wrote it, into the table that
// --fix orders and writes; the driver (lint.cpp) and the fast path hand it
// their lines. lintfixend (lint.h) reads the end of a block or an input.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "lint.h"
#include "scan.h"
#include "statement.h"

/// Adds a record that --fix read on line `line`, with the lines that wait
/// for it and the comment after it on its line.
void fixrecord(Lint& lint, std::uint64_t line, WP wp, std::string_view comment);

/// A whole line as --fix reads it, other than the common case: `scan` is
/// what the line holds as of `live`, its first live marker (npos if none).
void fixline(Lint& lint, const LineView& v, const Scan& scan, std::size_t live);

/// Adds what --fix kept beside a part's records, before they join the
/// table: the lines that waited before the part go to its first record.
void addfixed(FixTable& into, FixTable& part, std::uint64_t before);
