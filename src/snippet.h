// The read pass over a snippet: the preamble is copied, the statements are
// collected, everything else is dropped.
#pragma once

#include <vector>

#include "dostext.h"
#include "lint.h"
#include "waypoints.h"

/// Reads `in` to its end: every piece before the first statement is written
/// to `out` (unless it is null); every piece that holds the marker becomes
/// a record appended to `wp`; other pieces are dropped. With `lint`, every
/// line is also read carefully for warnings. Returns false after a read
/// error. Throws std::bad_alloc when memory runs out.
bool readsnippet(DosReader& in, DosWriter* out, std::vector<WP>& wp, Lint* lint);

/// The fixed text that closes the script function after the statements.
constexpr char kTrailer[] = "\n\t\treturn TRUE;\n\t}\n\n";

/// Everything after the preamble: orders the table, writes the statements
/// and the trailer. Throws std::bad_alloc when memory runs out.
void writesnippet(DosWriter& out, std::vector<WP>& wp, int numinc);
