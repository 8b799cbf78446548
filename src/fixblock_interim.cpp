/*
 * Tidies a block in two passes. The first splits it into lines, parses those that begin with the
 * marker outside a comment into records, and holds the other lines it keeps as text for the next
 * record. The second walks the records in the order orderpoints gives and writes each after its
 * held text, renumbered if asked. `wp` and `before` share an index, so they must grow together.
 */
#include "fixblock_interim.h"

#include <cstring>

#include "dostext.h"
#include "waypoints.h"

namespace {

bool isblank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; }

// A line's text without its line end.
std::string_view body(std::string_view line) {
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.remove_suffix(1);
  return line;
}

// The statement line as the writer writes it, without its indent and line end.
// `mem` writes into `text`, which is emptied first.
std::string_view canonical(DosWriter& mem, std::string& text, const WP& p) {
  text.clear();
  writepoints(mem, &p, 1, 0);
  flushtext(mem);
  std::string_view s = body(text);
  while (!s.empty() && isblank(s.front())) s.remove_prefix(1);
  // The view points into `text`, so it holds only until the next call empties that string.
  return s;
}

}  // namespace

std::string tidyblock(std::string_view lines, std::uint64_t /*firstline*/, int numinc, std::string_view indent,
                      std::string_view eol, Messages& /*messages*/) {
  std::vector<WP> wp;
  std::vector<std::string> before;  // the comment lines above each statement
  std::string pending;
  bool incomment = false;  // inside /* */ where the line starts
  while (!lines.empty()) {
    const std::size_t lf = lines.find('\n');
    const std::string_view line = lines.substr(0, lf == std::string_view::npos ? lines.size() : lf + 1);
    lines.remove_prefix(line.size());
    std::string_view text = body(line);
    std::size_t lead = 0;
    while (lead < text.size() && isblank(text[lead])) ++lead;
    if (lead == text.size() && !incomment) continue;  // a blank line
    const bool startedin = incomment;
    for (std::size_t i = 0; i + 1 < text.size(); ++i) {
      if (!incomment && text[i] == '/' && text[i + 1] == '/') break;
      if (text.compare(i, 2, incomment ? "*/" : "/*") == 0) {
        incomment = !incomment;
        ++i;
      }
    }
    if (!startedin && text.compare(lead, std::strlen(kMarker), kMarker) == 0) {
      wp.emplace_back();
      parsewayline(text.data(), text.size(), wp.back());
      before.push_back(std::move(pending));
      pending.clear();
    } else {
      pending.append(text);
      pending.append(eol);
    }
  }
  const std::vector<std::uint32_t> order = orderpoints(wp.data(), wp.size());
  std::string out;
  std::string text;
  DosWriter mem(nullptr, &text);
  bool teamcurrent = false;
  bool numseen = false;
  std::int32_t team = 0;
  std::int32_t number = 0;
  std::int64_t renum = 0;
  for (std::uint32_t k : order) {
    WP p = wp[k];
    if (numinc != 0) {
      if (!teamcurrent || p.team != team) {
        if (teamcurrent) out.append(eol);
        teamcurrent = true;
        team = p.team;
        numseen = false;
        // Starts one step below zero because the team's first number adds numinc at once: with
        // numinc 10, numbers 3, 3, 7 become 0, 0, 10, equal neighbours sharing one.
        renum = -numinc;
      }
      if (!numseen || p.number != number) {
        numseen = true;
        number = p.number;
        renum += numinc;
      }
      p.number = static_cast<std::int32_t>(renum);
    }
    out.append(before[k]);
    out.append(indent);
    out.append(canonical(mem, text, p));
    out.append(eol);
  }
  return out;
}
