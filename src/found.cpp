#include "found.h"

#include <algorithm>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "statement.h"

void showsrecords(Warning* w, std::uint32_t record, std::uint32_t records, std::size_t length, std::size_t tail) {
  if (w == nullptr) return;
  w->record = record;
  w->records = records;
  w->end = w->text.size() - tail;
  w->at = w->end - length;
}

void cuttokept(std::vector<Warning>& kept, std::uint64_t& more, std::uint64_t& morenotes) {
  while (kept.size() > kWarningsKept) {
    ++(kept.back().note ? morenotes : more);
    kept.pop_back();
  }
}

Warning* addwarning(LintFound& found, Warning w) {
  if (!hasroom(found.warnings)) {
    count(found, w.note);
    return nullptr;
  }
  found.warnings.push_back(std::move(w));
  return &found.warnings.back();
}

void mergebyline(LintFound& found, std::vector<Warning> table) {
  if (table.empty()) return;
  std::vector<Warning> merged;
  std::size_t k = 0;
  for (Warning& t : table) {
    while (k < found.warnings.size() && found.warnings[k].line <= t.line)
      merged.push_back(std::move(found.warnings[k++]));
    merged.push_back(std::move(t));
  }
  while (k < found.warnings.size()) merged.push_back(std::move(found.warnings[k++]));
  cuttokept(merged, found.more, found.morenotes);
  found.warnings = std::move(merged);
}

void addfound(LintFound& into, LintFound& part, std::uint64_t before) {
  const auto offset = static_cast<std::uint32_t>(into.lines.size());
  for (std::uint32_t line : part.lines) {
    into.lines.push_back(line32(line + before));
  }
  for (Warning& w : part.warnings) {
    w.line += before;
    if (w.record != UINT32_MAX) w.record += offset;
    if (!hasroom(into.warnings) && w.note && w.ifrenumbered && w.record != UINT32_MAX) {
      // It is counted once the numbers are known, where it holds.
      into.laternotes.push_back(w.record);
      continue;
    }
    addwarning(into, std::move(w));
  }
  into.more += part.more;
  into.morenotes += part.morenotes;
  for (const std::uint32_t r : part.laternotes) into.laternotes.push_back(r + offset);
  for (Warning& w : part.plainmissed) {
    if (hasroom(into.plainmissed)) into.plainmissed.push_back(Warning{w.line + before, std::move(w.text)});
  }
  into.plainlines += part.plainlines;
}

namespace {

// Warns of each pair of `pairs` (a record and the earliest of its group in
// the table) on the member of its group that lineof names later: each
// group's earliest line is named by the others.
void warngroups(std::vector<Twin> pairs, const std::function<std::uint64_t(std::uint32_t)>& lineof,
                const std::function<std::string(std::uint32_t)>& text, std::vector<Warning>& into) {
  std::stable_sort(pairs.begin(), pairs.end(), [](const Twin& a, const Twin& b) { return a.first < b.first; });
  for (std::size_t g = 0; g < pairs.size();) {
    std::size_t end = g;
    while (end < pairs.size() && pairs[end].first == pairs[g].first) ++end;
    std::uint32_t anchor = pairs[g].first;
    std::uint64_t anchorline = lineof(anchor);
    for (std::size_t k = g; k < end; ++k) {
      const std::uint64_t line = lineof(pairs[k].record);
      if (line < anchorline) {
        anchor = pairs[k].record;
        anchorline = line;
      }
    }
    for (std::size_t k = g; k <= end; ++k) {
      const std::uint32_t member = k == end ? pairs[g].first : pairs[k].record;
      if (member == anchor) continue;
      Warning w;
      w.line = lineof(member);
      w.also = anchorline;
      w.text = text(member) + std::to_string(anchorline);
      w.record = member;
      into.push_back(std::move(w));
    }
    g = end;
  }
}

}  // namespace

std::vector<Warning> tablewarnings(const WP* wp, const std::uint32_t* order, std::size_t numway,
                                   const std::function<std::uint64_t(std::uint32_t)>& lineof, std::uint64_t& more) {
  std::uint64_t twincount = 0;
  std::uint64_t placecount = 0;
  const std::vector<Twin> twins = twinpoints(wp, order, numway, kWarningsKept, twincount);
  const std::vector<Twin> places = samepositions(wp, numway, kWarningsKept, placecount);
  more = twincount - twins.size() + placecount - places.size();
  std::vector<Warning> found;
  warngroups(
      twins, lineof,
      [&](std::uint32_t r) {
        return "team " + std::to_string(wp[r].team) + " number " + std::to_string(wp[r].number) + " also at line ";
      },
      found);
  const std::size_t firstplace = found.size();
  warngroups(
      places, lineof, [](std::uint32_t) { return std::string("same position as line "); }, found);
  // In line order, a twin before a place given twice on one line.
  std::vector<std::size_t> kind(found.size());
  for (std::size_t k = 0; k < found.size(); ++k) kind[k] = k < firstplace ? 0 : 1;
  std::vector<std::size_t> at(found.size());
  for (std::size_t k = 0; k < at.size(); ++k) at[k] = k;
  std::stable_sort(at.begin(), at.end(), [&](std::size_t a, std::size_t b) {
    return found[a].line != found[b].line ? found[a].line < found[b].line : kind[a] < kind[b];
  });
  std::vector<Warning> sorted;
  sorted.reserve(found.size());
  for (const std::size_t k : at) sorted.push_back(std::move(found[k]));
  // (None of these is a note.)
  std::uint64_t notes = 0;
  cuttokept(sorted, more, notes);
  return sorted;
}

namespace {

// Shows the statements of the records that `w` shows (from w.record on)
// with the numbers they are written with, numbers[0] on: its text between
// w.at and w.end is made again.
void showwritten(Warning& w, const WP* wp, const std::int64_t* numbers) {
  const std::string shown = recordstext(wp + w.record, w.records, numbers);
  w.text.replace(w.at, w.end - w.at, shown);
  w.end = w.at + shown.size();
}

}  // namespace

void lintrenumbered(LintFound& found, const WP* wp, const std::int64_t* numbers) {
  for (Warning& w : found.warnings) {
    if (w.records == 0 || w.record == UINT32_MAX) continue;
    showwritten(w, wp, numbers + w.record);
  }
}

void lintordered(Lint& lint, const WP* wp, const std::uint32_t* order, std::size_t numway, int numinc) {
  LintFound& f = lint.found;
  std::uint64_t more = 0;
  std::vector<Warning> table = tablewarnings(
      wp, order, numway,
      [&](std::uint32_t record) -> std::uint64_t { return record < f.lines.size() ? f.lines[record] : 0; }, more);
  f.more += more;
  for (Warning& t : table) t.record = UINT32_MAX;
  mergebyline(f, std::move(table));
  if (numinc == 0) return;
  // The statements shown, with the numbers they are written with.
  std::vector<std::uint32_t> records;
  for (const Warning& w : f.warnings) {
    for (std::uint32_t i = 0; i < w.records; ++i) records.push_back(w.record + i);
  }
  if (records.empty()) return;
  const std::vector<std::int64_t> numbers = writtennumbers(wp, order, numway, numinc, records);
  std::size_t k = 0;
  for (Warning& w : f.warnings) {
    if (w.records == 0) continue;
    showwritten(w, wp, numbers.data() + k);
    k += w.records;
  }
}

std::string warningtext(const Warning& w) { return w.text; }

std::uint64_t warningcount(const Lint& lint) {
  std::uint64_t n = lint.found.more;
  for (const Warning& w : lint.found.warnings) n += w.note ? 0 : 1;
  return n;
}
