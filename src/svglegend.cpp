// The legend of one panel: what the plot beside it shows and how to read
// it, key by key down the page.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "svgpanel.h"
#include "svgtext.h"

namespace svg {
namespace {

constexpr double kRowH = 34;   // a team's two lines in the legend
constexpr double kLineH = 17;  // one line of the legend
constexpr std::size_t kTeamsShown = 12;

// The words under a line of the legend: smaller, and grey.
constexpr char kUnder[] = " font-size=\"12\" fill=\"#555\"";

// A count and the word for what it counts, "1 team" or "3 teams".
void putcount(std::string& line, std::size_t n, const char* one, const char* many) {
  put(line, static_cast<std::int64_t>(n));
  line += n == 1 ? one : many;
}

// The legend's first line: how many waypoints and teams the map has.
double counts(std::string& out, std::size_t waypoints, std::size_t teams, double y) {
  std::string line;
  putcount(line, waypoints, " waypoint", " waypoints");
  line += ", ";
  putcount(line, teams, " team", " teams");
  textline(out, kLegendX, y, line, " font-weight=\"bold\"");
  return y + (kLineH + 6);
}

// A team's key: its route's stroke and a waypoint in its colour, its count,
// and its range of numbers with those missing in it.
void teamkey(std::string& out, const Team& t, double y) {
  const char* colour = kPalette[colourof(t.team)];
  out += "<g class=\"key\" data-team=\"";
  put(out, static_cast<std::int64_t>(t.team));
  out += "\"><path d=\"M";
  putpoint(out, kLegendX, y - 4);
  out += "h26\" stroke=\"";
  out += colour;
  out += "\" stroke-width=\"2\"";
  putdashed(out, t.team);
  out += "/><circle cx=\"";
  put(out, kLegendX + 13);
  out += "\" cy=\"";
  put(out, y - 4);
  out += "\" r=\"5\" fill=\"";
  out += colour;
  out += "\" stroke=\"#222\" stroke-width=\"0.7\"/>\n";
  std::string line = "team ";
  put(line, static_cast<std::int64_t>(t.team));
  line += ": ";
  putcount(line, t.points.size(), " waypoint", " waypoints");
  textline(out, kLegendX + 34, y, line);
  line = t.lowest == t.highest ? "number " : "numbers ";
  put(line, t.lowest);
  if (t.lowest != t.highest) {
    line += " to ";
    put(line, t.highest);
  }
  if (t.missing > 0) {
    line += ", ";
    put(line, static_cast<std::int64_t>(t.missing));
    line += " missing";
  }
  textline(out, kLegendX + 34, y + kLineH, line, kUnder);
  out += "</g>\n";
}

// The teams' keys, as many as the legend shows, and how many more there are.
double teamkeys(std::string& out, const std::vector<Team>& teams, double y) {
  for (std::size_t k = 0; k < teams.size() && k < kTeamsShown; ++k) {
    teamkey(out, teams[k], y);
    y += kRowH;
  }
  if (teams.size() <= kTeamsShown) return y;
  std::string line = "and ";
  put(line, static_cast<std::int64_t>(teams.size() - kTeamsShown));
  line += " more teams";
  textline(out, kLegendX + 34, y, line);
  return y + kLineH;
}

// The marks a map's waypoints carry: the warned, the flagged with each last
// argument's count (in the order first seen), and those drawn at the
// plot's edge or middle.
struct Marks {
  std::size_t warned = 0, flags = 0, odd = 0;
  std::vector<std::pair<std::string, std::size_t>> kinds;
};

Marks marksof(const std::vector<PictureWaypoint>& points) {
  Marks m;
  for (const PictureWaypoint& p : points) {
    m.warned += p.warned ? 1 : 0;
    m.odd += std::isfinite(p.x) && std::isfinite(p.y) ? 0 : 1;
    if (!flagged(p)) continue;
    ++m.flags;
    const std::string_view last = trimmed(p.last);
    auto it = std::find_if(m.kinds.begin(), m.kinds.end(), [&](const auto& k) { return k.first == last; });
    if (it == m.kinds.end()) {
      m.kinds.emplace_back(std::string(last), 0);
      it = m.kinds.end() - 1;
    }
    ++it->second;
  }
  return m;
}

// The red ring's key, where a waypoint is warned.
double warnedkey(std::string& out, std::size_t warned, double y) {
  if (warned == 0) return y;
  out += "<circle cx=\"";
  put(out, kLegendX + 13);
  out += "\" cy=\"";
  put(out, y - 4);
  out += "\" r=\"8\" fill=\"none\" stroke=\"";
  out += kRing;
  out += "\" stroke-width=\"2.2\"/>\n";
  std::string line = "warned: ";
  putcount(line, warned, " waypoint", " waypoints");
  textline(out, kLegendX + 34, y, line);
  textline(out, kLegendX + 34, y + kLineH, "see the warnings on their lines", kUnder);
  return y + kRowH;
}

// The white dot's key, where a last argument is not 0: how many, and the
// first few last arguments with their counts.
double flagskey(std::string& out, const Marks& m, double y) {
  if (m.flags == 0) return y;
  out += "<circle cx=\"";
  put(out, kLegendX + 13);
  out += "\" cy=\"";
  put(out, y - 4);
  out += "\" r=\"5\" fill=\"#999\" stroke=\"#222\" stroke-width=\"0.7\"/><circle cx=\"";
  put(out, kLegendX + 13);
  out += "\" cy=\"";
  put(out, y - 4);
  out += "\" r=\"2.2\" fill=\"#fff\" stroke=\"#222\" stroke-width=\"0.6\"/>\n";
  std::string line = "last argument not 0: ";
  put(line, static_cast<std::int64_t>(m.flags));
  textline(out, kLegendX + 34, y, line);
  line.clear();
  for (std::size_t k = 0; k < m.kinds.size() && k < 4; ++k) {
    if (k > 0) line += ", ";
    puttext(line, m.kinds[k].first, 12);
    line += ' ';
    put(line, static_cast<std::int64_t>(m.kinds[k].second));
  }
  if (m.kinds.size() > 4) line += ", ...";
  textline(out, kLegendX + 34, y + kLineH, line, kUnder);
  return y + kRowH;
}

// How many waypoints have an x or y that cannot be drawn where it is.
double oddkey(std::string& out, std::size_t odd, double y) {
  if (odd == 0) return y;
  std::string line;
  put(line, static_cast<std::int64_t>(odd));
  line += " at the plot's edge or middle:";
  textline(out, kLegendX + 34, y, line);
  textline(out, kLegendX + 34, y + kLineH, "infinite or undefined x or y", kUnder);
  return y + kRowH;
}

// The statement lines kept as written, which the plot cannot draw: how
// many, and the first few.
double keptkey(std::string& out, const std::vector<std::uint64_t>& kept, double y) {
  if (kept.empty()) return y;
  out += "<g class=\"kept\" fill=\"";
  out += kRing;
  out += "\">\n";
  std::string line = kept.size() == 1 ? "1 statement line not drawn:" : "";
  if (kept.size() > 1) {
    put(line, static_cast<std::int64_t>(kept.size()));
    line += " statement lines not drawn:";
  }
  textline(out, kLegendX, y, line);
  line = "kept as written, line";
  if (kept.size() > 1) line += 's';
  for (std::size_t k = 0; k < kept.size() && k < 6; ++k) {
    line += k == 0 ? " " : ", ";
    put(line, static_cast<std::int64_t>(kept[k]));
  }
  if (kept.size() > 6) line += ", ...";
  textline(out, kLegendX, y + kLineH, line, " font-size=\"12\"");
  out += "</g>\n";
  return y + kRowH;
}

// The scale bar, at the plot's scale, with its length in the map's units.
double scalebar(std::string& out, const View& v, double y) {
  const Round bar = roundlength(130 / v.scale);
  y += 6;
  out += "<g class=\"scale\" stroke=\"#333\" stroke-width=\"1.5\" fill=\"none\"><path d=\"M";
  putpoint(out, kLegendX, y - 5);
  out += "v5h";
  put(out, bar.length * v.scale);
  out += "v-5\"/></g>\n";
  std::string line;
  putround(line, bar);
  line += " units";
  textline(out, kLegendX + bar.length * v.scale + 8, y, line, " font-size=\"12\"");
  return y + (kLineH + 8);
}

// The axes, and the words on how to read the plot beside them.
double axes(std::string& out, double y) {
  out += "<g class=\"axes\" stroke=\"#555\" stroke-width=\"1.2\" fill=\"#555\"><path fill=\"none\" d=\"M";
  putpoint(out, kLegendX + 3, y - 14);
  out += "V";
  put(out, y + 6);
  out += "H";
  put(out, kLegendX + 23);
  out += "\"/><path stroke=\"none\" d=\"M";
  putpoint(out, kLegendX + 3, y - 18);
  out += "l-3 6h6zM";
  putpoint(out, kLegendX + 27, y + 6);
  out += "l-6 -3v6z\"/></g>\n";
  textline(out, kLegendX + 34, y, "Top view: x to the right, y up.", kUnder);
  textline(out, kLegendX + 34, y + kLineH, "Arrows run to the next number;", kUnder);
  textline(out, kLegendX + 34, y + 2 * kLineH, "point at a waypoint for its line.", kUnder);
  return y + 3 * kLineH;
}

}  // namespace

// What is drawn and how, each key below the one before.
double legend(std::string& out, const PictureMap& map, const std::vector<Team>& teams, const View& v) {
  out += "<g class=\"legend\" font-size=\"13\" fill=\"#222\">\n";
  double y = v.top + 14;
  y = counts(out, map.waypoints.size(), teams.size(), y);
  y = teamkeys(out, teams, y);
  y += 8;
  const Marks marks = marksof(map.waypoints);
  y = warnedkey(out, marks.warned, y);
  y = flagskey(out, marks, y);
  y = oddkey(out, marks.odd, y);
  y = keptkey(out, map.kept, y);
  y = scalebar(out, v, y);
  y = axes(out, y);
  out += "</g>\n";
  return y - v.top;
}

}  // namespace svg
