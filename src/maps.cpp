/*
 * Turns a snippet's ordered records into one map: its points are copied in output order, and the
 * lines its warnings name are gathered, sorted, beside them.
 */
#include "maps.h"

#include <algorithm>

namespace {

// The lines that the warnings (not the notes) of `found` name, ascending,
// each once.
std::vector<std::uint64_t> warnedlines(const LintFound& found) {
  std::vector<std::uint64_t> lines;
  for (const Warning& w : found.warnings) {
    if (w.note) continue;
    if (w.line != 0) lines.push_back(w.line);
    if (w.also != 0) lines.push_back(w.also);
  }
  std::sort(lines.begin(), lines.end());
  // unique drops only equal neighbours, so the sort must come first.
  lines.erase(std::unique(lines.begin(), lines.end()), lines.end());
  return lines;
}

}  // namespace

MapView snippetmap(const std::string& name, const WP* wp, const std::uint32_t* order, std::size_t numway, int numinc,
                   const LintFound& found) {
  MapView map;
  map.name = name;
  std::vector<std::uint32_t> records(order, order + numway);
  // Indexed by place in the order, as `records` is: numbers[i] belongs to record order[i].
  const std::vector<std::int64_t> numbers = writtennumbers(wp, order, numway, numinc, records);
  map.points.reserve(numway);
  for (std::size_t i = 0; i < numway; ++i) {
    const WP& p = wp[order[i]];
    MapPoint m;
    // A record beyond the list gets 0, which is no input line, as those count from 1.
    m.line = order[i] < found.lines.size() ? found.lines[order[i]] : 0;
    m.team = p.team;
    m.number = numbers[i];
    m.last.assign(p.unknown.data(), p.unknown.size());
    m.x = p.x;
    m.y = p.y;
    m.z = p.z;
    map.points.push_back(std::move(m));
  }
  map.warned = warnedlines(found);
  return map;
}
