// The read pass over a snippet: the preamble is copied, the statements are
// collected, everything else is dropped.
#pragma once

#include <cstddef>
#include <vector>

#include "dostext.h"
#include "lint.h"
#include "waypoints.h"

/// Reads `in` to its end: every piece before the first statement is written
/// to `out` (unless it is null); every piece that holds the marker becomes
/// a record appended to `wp`; other pieces are dropped. With `lint`, every
/// line is also read carefully for warnings. With `lint->fix` (--fix), the
/// careful reading makes the records instead, and the preamble is every
/// line before the first that it takes for a live statement. Returns false after a read
/// error. Throws std::bad_alloc when memory runs out.
bool readsnippet(DosReader& in, DosWriter* out, std::vector<WP>& wp, Lint* lint);

/// How the read pass is shared out: the first `from` pieces, and all those
/// up to the first statement and to the end of its line, are read one by
/// one on this thread; the rest in chunks of `chunk` bytes that `threads`
/// worker threads read while this thread reads the next ones (none: all on
/// this thread). The records and warnings are the same for every split.
struct ReadSplit {
  unsigned threads = 0;
  std::size_t from = 0;
  std::size_t chunk = 0;
};

/// The split for this machine: up to four workers, once a snippet is long.
ReadSplit readsplit();

/// readsnippet with a given split.
bool readsnippet(DosReader& in, DosWriter* out, std::vector<WP>& wp, Lint* lint, const ReadSplit& split);

/// The fixed text that closes the script function after the statements.
constexpr char kTrailer[] = "\n\t\treturn TRUE;\n\t}\n\n";

/// Everything after the preamble: orders the table, writes the statements
/// and the trailer; with `fix` (what --fix read beside the records), the
/// lines that travel with them too. Throws std::bad_alloc when memory runs
/// out.
void writesnippet(DosWriter& out, std::vector<WP>& wp, int numinc, const FixTable* fix = nullptr);

/// writesnippet through an order orderpoints gave.
void writesnippet(DosWriter& out, const std::vector<WP>& wp, const std::vector<std::uint32_t>& order, int numinc,
                  const FixTable* fix);
