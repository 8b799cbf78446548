// The read pass over a snippet: the preamble is copied, the statements are
// collected, everything else is dropped.
#pragma once

#include <cstddef>
#include <vector>

#include "dostext.h"
#include "waypoints.h"

enum class ReadResult { ok, readfailed, nomemory };

/// Reads `in` to its end: every piece before the first statement is written
/// to `out`; every piece that holds the marker becomes a record appended to
/// `wp`; other pieces are dropped. When memory runs out, `askedbytes` holds
/// the size of the request that failed.
ReadResult readsnippet(DosReader& in, DosWriter& out, std::vector<WP>& wp, std::size_t& askedbytes);

/// The fixed text that closes the script function after the statements.
constexpr char kTrailer[] = "\n\t\treturn TRUE;\n\t}\n\n";

/// Everything after the preamble: orders the table, writes the statements
/// and the trailer.
void writesnippet(DosWriter& out, std::vector<WP>& wp, int numinc);
