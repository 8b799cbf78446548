/*
 * Collects the warnings and notes of a reading, keeps them up to a cap and counts the rest.
 * Findings of parts are joined by addfound, which shifts their lines and record indexes to the
 * whole. Once the records are ordered, lintordered adds the warnings that need the whole table,
 * merges them in by line and sets the numbers the shown statements are written with. A record
 * index of UINT32_MAX marks a warning tied to no record, and index arithmetic must skip it.
 * warningtext puts the words together last, so numbers can still change until then.
 */
#include "found.h"

#include <algorithm>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "statement.h"

// Accepts the null that addwarning returns when the cap is reached, so callers need not test for
// it first.
void showsrecords(Warning* w, std::uint32_t record, const WP* wp, std::size_t n) {
  if (w == nullptr) return;
  w->record = record;
  w->shown.resize(n);
  for (std::size_t i = 0; i < n; ++i) {
    // Of a long last argument only what the text shows, and a byte past it
    // that tells it is cut: no more is copied than the text would hold.
    WP& p = w->shown[i].wp;
    p.x = wp[i].x;
    p.y = wp[i].y;
    p.z = wp[i].z;
    p.team = wp[i].team;
    p.number = wp[i].number;
    const std::size_t size = wp[i].unknown.size();
    p.unknown.assign(wp[i].unknown.data(), size < kShownLast + 1 ? size : kShownLast + 1);
    w->shown[i].number = wp[i].number;
  }
}

// Drops from the back, so `kept` must already be in line order for the earliest findings to
// survive.
void cuttokept(std::vector<Warning>& kept, std::uint64_t& more, std::uint64_t& morenotes) {
  while (kept.size() > kWarningsKept) {
    ++(kept.back().note ? morenotes : more);
    kept.pop_back();
  }
}

// The pointer returned lasts only until the vector next changes, as a later push may move its
// elements.
Warning* addwarning(LintFound& found, Warning w) {
  if (!hasroom(found.warnings)) {
    count(found, w.note);
    return nullptr;
  }
  found.warnings.push_back(std::move(w));
  return &found.warnings.back();
}

// Both lists must be in line order. On equal lines the ones already found go first: found 3, 7 and
// table 3, 5 give found 3, table 3, 5, 7.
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
  // `lines` holds one entry for each record, so its size before the part's lines are added is the
  // index the part's first record gets. With 40 records in place, the part's record 2 becomes 42.
  // Parts must therefore be added in input order.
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
    if (!hasroom(into.plainmissed)) continue;
    w.line += before;
    into.plainmissed.push_back(std::move(w));
  }
  into.plainlines += part.plainlines;
}

namespace {

// Warns of each pair of `pairs` (a record and the earliest of its group in
// the table) on the member of its group that lineof names later: each
// group's earliest line is named by the others.
void warngroups(std::vector<Twin> pairs, const std::function<std::uint64_t(std::uint32_t)>& lineof,
                const std::function<std::string(std::uint32_t)>& text, std::vector<Warning>& into) {
  // Brings pairs with the same first record together, so that each run in the loop below is one
  // group.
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
    // Runs one step past the pairs to take in the group's first record, which is only the `first`
    // of the others.
    for (std::size_t k = g; k <= end; ++k) {
      const std::uint32_t member = k == end ? pairs[g].first : pairs[k].record;
      if (member == anchor) continue;
      Warning w;
      w.line = lineof(member);
      w.also = anchorline;
      w.words = text(member);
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
  // A group of n pairs has n + 1 members and warns on all but its anchor, so one pair stands for
  // one warning, and the pairs counted but not returned are the warnings not made.
  more = twincount - twins.size() + placecount - places.size();
  std::vector<Warning> found;
  warngroups(
      twins, lineof, [&](std::uint32_t r) { return twinwords(wp[r].team, wp[r].number); }, found);
  const std::size_t firstplace = found.size();
  warngroups(
      places, lineof, [](std::uint32_t) { return std::string("same position as line "); }, found);
  // In line order, a twin before a place given twice on one line.
  std::vector<std::size_t> kind(found.size());
  for (std::size_t k = 0; k < found.size(); ++k) kind[k] = k < firstplace ? 0 : 1;
  std::vector<std::size_t> at(found.size());
  for (std::size_t k = 0; k < at.size(); ++k) at[k] = k;
  // Sorts indexes rather than warnings, since `kind` is looked up by the place a warning had in
  // `found`.
  std::stable_sort(at.begin(), at.end(), [&](std::size_t a, std::size_t b) {
    return found[a].line != found[b].line ? found[a].line < found[b].line : kind[a] < kind[b];
  });
  std::vector<Warning> sorted;
  sorted.reserve(found.size());
  for (const std::size_t k : at) sorted.push_back(std::move(found[k]));
  // (None of these is a note.)
  std::uint64_t notes = 0;
  // Twins and places may each fill the cap, so together they can exceed it; what is cut here adds
  // to `more`.
  cuttokept(sorted, more, notes);
  return sorted;
}

// `numbers` is indexed by record, and the statements a warning shows are consecutive records
// starting at `record`.
void lintrenumbered(LintFound& found, const std::int64_t* numbers) {
  for (Warning& w : found.warnings) {
    if (w.record == UINT32_MAX) continue;
    for (std::size_t i = 0; i < w.shown.size(); ++i) w.shown[i].number = numbers[w.record + i];
  }
}

void lintordered(Lint& lint, const WP* wp, const std::uint32_t* order, std::size_t numway, int numinc) {
  LintFound& f = lint.found;
  std::uint64_t more = 0;
  std::vector<Warning> table = tablewarnings(
      wp, order, numway,
      [&](std::uint32_t record) -> std::uint64_t { return record < f.lines.size() ? f.lines[record] : 0; }, more);
  f.more += more;
  // These warnings show no statements and their lines are already set, so they need no record from
  // here on.
  for (Warning& t : table) t.record = UINT32_MAX;
  mergebyline(f, std::move(table));
  if (numinc == 0) return;
  // The statements shown, with the numbers they are written with.
  std::vector<std::uint32_t> records;
  // Runs after the merge, so numbers are asked for only where a warning was kept. The loop that
  // fills them in must visit warnings and statements in this same order, as `k` alone pairs them
  // up.
  for (const Warning& w : f.warnings) {
    for (std::size_t i = 0; i < w.shown.size(); ++i) records.push_back(w.record + static_cast<std::uint32_t>(i));
  }
  if (records.empty()) return;
  const std::vector<std::int64_t> numbers = writtennumbers(wp, order, numway, numinc, records);
  std::size_t k = 0;
  for (Warning& w : f.warnings) {
    for (Shown& s : w.shown) s.number = numbers[k++];
  }
}

std::string twinwords(std::int32_t team, std::int64_t number) {
  return "team " + std::to_string(team) + " number " + std::to_string(number) + " also at line ";
}

std::string warningtext(const Warning& w) {
  std::string s = w.words;
  for (std::size_t i = 0; i < w.shown.size(); ++i) {
    if (i > 0) s += " and ";
    s += statementtext(w.shown[i].wp, w.shown[i].number);
  }
  if (w.also != 0) s += std::to_string(w.also);
  s += w.tail;
  return s;
}

// Notes past the cap are counted apart in `morenotes`, so `more` needs no correction here.
std::uint64_t warningcount(const Lint& lint) {
  std::uint64_t n = lint.found.more;
  for (const Warning& w : lint.found.warnings) n += w.note ? 0 : 1;
  return n;
}
