#include "block.h"

#include <algorithm>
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
void readparts(Lint& lint, std::string_view lines, const ReadSplit& split) {
  const std::size_t chunk = split.chunk;
  if (split.threads == 0 || chunk == 0 || lines.size() <= 2 * chunk) {
    readlines(lint, lines);
    return;
  }
  const bool notekept = lint.fix->notekept;
  std::size_t at = 0;
  std::vector<WP>& records = *lint.fix->records;
  readinparts<Part>(
      split.threads,
      [&](Part& part) {
        if (at == lines.size()) return false;
        std::size_t end = at + chunk < lines.size() ? lines.find('\n', at + chunk) : std::string_view::npos;
        end = end == std::string_view::npos ? lines.size() : end + 1;
        part.text = lines.substr(at, end - at);
        at = end;
        return true;
      },
      [&](Part& part) {
        part.records.clear();
        part.fix = FixTable{&part.records, {}, {}, false, notekept};
        part.fix.quiet = lint.fix->quiet;
        part.fix.renumbered = lint.fix->renumbered;
        part.fix.indent = lint.fix->indent;
        part.fix.eol = lint.fix->eol;
        part.lint = lintpart(lint, &part.fix);
        readlines(part.lint, part.text);
      },
      [&](Part& part) {
        if (!lintjoin(lint, part.lint)) {
          readlines(lint, part.text);
          return;
        }
        std::move(part.records.begin(), part.records.end(), std::back_inserter(records));
      },
      [&] { return at == lines.size(); });
}

}  // namespace

void readscriptblock(std::string_view lines, std::uint64_t firstline, const BlockReading& how, ReadBlock& into,
                     const ReadSplit& split) {
  into.records.clear();
  reservetable(into.records, lines.size());
  FixTable fix;
  fix.records = &into.records;
  // A comment line is written as it stands: no note.
  fix.notekept = false;
  fix.quiet = how.quiet;
  fix.renumbered = how.renumbered;
  fix.indent = how.indent;
  fix.eol = how.eol;
  Lint lint;
  lint.fix = &fix;
  lint.at.line = firstline;
  lint.at.afterfirst = true;  // a block has no preamble
  readparts(lint, lines, split);
  lintend(lint);
  into.lines = lint.at.line - firstline;
  into.extras = std::move(fix.extras);
  into.pending = std::move(fix.pending);
  into.keptlines = std::move(fix.keptlines);
  into.carried = std::move(fix.carried);
  into.found = std::move(lint.found);
  into.order = orderpoints(into.records.data(), into.records.size());
}

namespace {

std::uint64_t linesin(const std::string& text) {
  return static_cast<std::uint64_t>(std::count(text.begin(), text.end(), '\n'));
}

}  // namespace

BlockLines blocklines(const ReadBlock& block, int numinc) {
  BlockLines at;
  const std::size_t n = block.order.size();
  at.records.assign(block.records.size(), 0);
  // Where the lines of each record's `before` start among the kept lines.
  std::vector<std::uint32_t> of;
  std::vector<std::uint64_t> start;
  if (!block.extras.empty()) {
    of.assign(block.records.size(), UINT32_MAX);
    std::uint64_t kept = 0;
    for (std::size_t k = 0; k < block.extras.size(); ++k) {
      if (block.extras[k].record < of.size()) of[block.extras[k].record] = static_cast<std::uint32_t>(k);
      start.push_back(kept);
      kept += linesin(block.extras[k].before);
    }
    start.push_back(kept);
  }
  const auto keep = [&](std::uint64_t from, std::uint64_t lines, std::uint64_t line) {
    for (std::uint64_t j = 0; j < lines && from + j < block.keptlines.size(); ++j) {
      at.kept.emplace_back(block.keptlines[from + j], line + j);
    }
  };
  std::uint64_t line = 0;
  for (std::size_t i = 0; i < n; ++i) {
    const std::uint32_t r = block.order[i];
    if (numinc != 0 && i > 0 && block.records[r].team != block.records[block.order[i - 1]].team) ++line;
    if (!of.empty() && of[r] != UINT32_MAX) {
      const std::uint64_t lines = linesin(block.extras[of[r]].before);
      keep(start[of[r]], lines, line);
      line += lines;
    }
    at.records[r] = line++;
  }
  const std::uint64_t pending = linesin(block.pending);
  keep(start.empty() ? 0 : start.back(), pending, line);
  at.count = line + pending;
  // Mostly in order already: the lines that travel with the records as
  // they are written.
  if (!std::is_sorted(at.kept.begin(), at.kept.end())) std::sort(at.kept.begin(), at.kept.end());
  return at;
}

void writeblock(const WP* records, const std::uint32_t* order, std::size_t numway, const std::vector<Attached>& extras,
                std::string_view pending, int numinc, const std::int64_t* numbers, std::string_view indent,
                std::string_view eol, DosWriter& out) {
  Layout layout;
  layout.indent = indent;
  layout.eol = eol;
  layout.firstblank = false;
  layout.rawbefore = true;
  layout.numbers = numbers;
  writeattached(out, records, order, numway, numinc, extras, layout);
  writebytes(out, pending.data(), pending.size());
  flushtext(out);
}

void writeblock(const ReadBlock& block, int numinc, const std::int64_t* numbers, std::string_view indent,
                std::string_view eol, DosWriter& out) {
  writeblock(block.records.data(), block.order.data(), block.order.size(), block.extras, block.pending, numinc, numbers,
             indent, eol, out);
}

void tidyblock(std::string_view script, const Block& block, int numinc, Messages& messages, DosWriter& out,
               const ReadSplit& split) {
  const std::string_view lines = script.substr(block.begin, block.end - block.begin);
  ReadBlock read;
  readscriptblock(lines, block.firstline, BlockReading{block.indent, block.eol, false, numinc != 0}, read, split);
  Lint lint;
  lint.found = std::move(read.found);
  lintordered(lint, read.records.data(), read.order.data(), read.order.size(), numinc);
  // The statements the warnings show now have the numbers they are written
  // with: the block's record lines and the records behind them are done with.
  lint.found.lines.clear();
  for (Warning& w : lint.found.warnings) w.record = UINT32_MAX;
  writeblock(read, numinc, nullptr, block.indent, block.eol, out);
  addfound(messages, lint.found, 0);
}
