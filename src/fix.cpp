#include "fix.h"

#include <vector>

#include "dostext.h"
#include "waypoints.h"

std::string tidyblock(std::string_view lines, std::uint64_t firstline, int numinc, std::string_view indent,
                      std::string_view eol, Messages& messages) {
  std::vector<WP> records;
  FixTable fix;
  fix.records = &records;
  Lint lint;
  lint.fix = &fix;
  lint.at.line = firstline;
  lint.at.afterfirst = true;  // a block has no preamble
  // Each line is one piece, whatever its length: the careful reading takes
  // it whole, and the statement reader's record of it is only compared.
  WP cut;
  for (std::size_t p = 0; p < lines.size();) {
    const std::size_t e = lines.find('\n', p);
    const std::size_t end = e == std::string_view::npos ? lines.size() : e + 1;
    const std::string_view piece = lines.substr(p, end - p);
    const std::size_t marker = piece.find(kMarker);
    const WP* statement = nullptr;
    if (marker != std::string_view::npos) {
      parsewayline(piece.data(), piece.size(), cut);
      statement = &cut;
    }
    lintpiece(lint, piece, statement, marker);
    p = end;
  }
  lintend(lint);

  const std::vector<std::uint32_t> order = orderpoints(records.data(), records.size());
  lintordered(lint, records.data(), order.data(), order.size(), numinc);
  std::string text;
  DosWriter out(nullptr, &text);
  Layout layout;
  layout.indent = indent;
  layout.eol = eol;
  layout.firstblank = false;
  layout.rawbefore = true;
  writeattached(out, records.data(), order.data(), order.size(), numinc, fix.extras, layout);
  writebytes(out, fix.pending.data(), fix.pending.size());
  flushtext(out);
  addfound(messages, lint.found, 0);
  return text;
}
