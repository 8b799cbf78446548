#include "fix.h"

#include <iterator>
#include <vector>

#include "dostext.h"
#include "pipeline.h"
#include "snippet.h"
#include "waypoints.h"

namespace {

// Reads the lines of `text` carefully, each line one piece whatever its
// length: the careful reading takes it whole, and the statement reader's
// record of it is only compared.
void readlines(Lint& lint, std::string_view text) {
  WP cut;
  for (std::size_t p = 0; p < text.size();) {
    const std::size_t e = text.find('\n', p);
    const std::size_t end = e == std::string_view::npos ? text.size() : e + 1;
    const std::string_view piece = text.substr(p, end - p);
    const std::size_t marker = piece.find(kMarker);
    const WP* statement = nullptr;
    if (marker != std::string_view::npos) {
      parsewayline(piece.data(), piece.size(), cut);
      statement = &cut;
    }
    lintpiece(lint, piece, statement, marker);
    p = end;
  }
}

// A part of a large block, cut at a line end, read on a worker as a
// careful reading of its own.
struct Part {
  std::string_view text;
  std::vector<WP> records;
  FixTable fix;
  Lint lint;
};

// Reads a block's lines into `lint`: a large block in parts on worker
// threads, taken back in order, as the snippet's shared read does; a part
// that does not begin where a reading on its own may begin (inside a
// comment, say) is read again on this thread.
void readblock(Lint& lint, std::string_view lines, const ReadSplit& split) {
  const std::size_t chunk = split.chunk;
  if (split.threads == 0 || chunk == 0 || lines.size() <= 2 * chunk) {
    readlines(lint, lines);
    return;
  }
  const std::size_t window = std::size_t{split.threads} + 2;
  const bool notekept = lint.fix->notekept;
  std::vector<Part> parts(window);
  std::size_t at = 0;
  std::vector<WP>& records = *lint.fix->records;
  pipeline(
      split.threads, window,
      [&](std::size_t b) {
        if (at == lines.size()) return false;
        std::size_t end = at + chunk < lines.size() ? lines.find('\n', at + chunk) : std::string_view::npos;
        end = end == std::string_view::npos ? lines.size() : end + 1;
        parts[b % window].text = lines.substr(at, end - at);
        at = end;
        return true;
      },
      [&](std::size_t b) {
        Part& part = parts[b % window];
        part.records.clear();
        part.fix = FixTable{&part.records, {}, {}, false, notekept};
        part.lint = lintpart(lint, &part.fix);
        readlines(part.lint, part.text);
      },
      [&](std::size_t b) {
        Part& part = parts[b % window];
        if (!lintjoin(lint, part.lint)) {
          readlines(lint, part.text);
          return;
        }
        std::move(part.records.begin(), part.records.end(), std::back_inserter(records));
      });
}

}  // namespace

std::string tidyblock(std::string_view lines, std::uint64_t firstline, int numinc, std::string_view indent,
                      std::string_view eol, Messages& messages) {
  std::string text;
  tidyblock(lines, firstline, numinc, indent, eol, messages, text);
  return text;
}

void tidyblock(std::string_view lines, std::uint64_t firstline, int numinc, std::string_view indent,
               std::string_view eol, Messages& messages, std::string& into) {
  tidyblock(lines, firstline, numinc, indent, eol, messages, into, readsplit());
}

void tidyblock(std::string_view lines, std::uint64_t firstline, int numinc, std::string_view indent,
               std::string_view eol, Messages& messages, std::string& into, const ReadSplit& split) {
  DosWriter out(nullptr, &into);
  tidyblock(lines, firstline, numinc, indent, eol, messages, out, split);
}

void tidyblock(std::string_view lines, std::uint64_t firstline, int numinc, std::string_view indent,
               std::string_view eol, Messages& messages, DosWriter& out, const ReadSplit& split) {
  std::vector<WP> records;
  reservetable(records, lines.size());
  FixTable fix;
  fix.records = &records;
  // A comment line is written as it stands: no note.
  fix.notekept = false;
  Lint lint;
  lint.fix = &fix;
  lint.at.line = firstline;
  lint.at.afterfirst = true;  // a block has no preamble
  readblock(lint, lines, split);
  lintend(lint);

  const std::vector<std::uint32_t> order = orderpoints(records.data(), records.size());
  lintordered(lint, records.data(), order.data(), order.size(), numinc);
  // The texts now show the numbers the statements are written with: the
  // block's record lines and the records behind the texts are done with.
  lint.found.lines.clear();
  for (Warning& w : lint.found.warnings) w.record = UINT32_MAX;
  Layout layout;
  layout.indent = indent;
  layout.eol = eol;
  layout.firstblank = false;
  layout.rawbefore = true;
  writeattached(out, records.data(), order.data(), order.size(), numinc, fix.extras, layout);
  writebytes(out, fix.pending.data(), fix.pending.size());
  flushtext(out);
  addfound(messages, lint.found, 0);
}
