#include "svg.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "svgpanel.h"
#include "svgtext.h"

namespace svg {

std::vector<Team> teamsof(const std::vector<PictureWaypoint>& points) {
  std::vector<std::size_t> byteam(points.size());
  for (std::size_t i = 0; i < points.size(); ++i) byteam[i] = i;
  std::stable_sort(byteam.begin(), byteam.end(), [&](std::size_t a, std::size_t b) {
    if (points[a].team != points[b].team) return points[a].team < points[b].team;
    return points[a].number < points[b].number;
  });
  std::vector<Team> teams;
  for (std::size_t i : byteam) {
    if (teams.empty() || teams.back().team != points[i].team) {
      teams.emplace_back();
      teams.back().team = points[i].team;
    }
    teams.back().points.push_back(i);
  }
  for (Team& t : teams) {
    t.lowest = points[t.points.front()].number;
    t.highest = points[t.points.back()].number;
    // Missing: the steps that no waypoint stands on, where the numbers go
    // in steps of their greatest common divisor (that of a renumbering).
    std::uint64_t distinct = 1, step = 0;
    for (std::size_t k = 1; k < t.points.size(); ++k) {
      const auto gap = static_cast<std::uint64_t>(points[t.points[k]].number) -
                       static_cast<std::uint64_t>(points[t.points[k - 1]].number);
      if (gap == 0) continue;
      ++distinct;
      std::uint64_t a = step, b = gap;
      while (b != 0) a = std::exchange(b, a % b);
      step = a;
    }
    const std::uint64_t span = static_cast<std::uint64_t>(t.highest) - static_cast<std::uint64_t>(t.lowest);
    t.missing = step == 0 ? 0 : span / step + 1 - distinct;
  }
  return teams;
}

namespace {

// The panel's opening and the map's name above its plot.
void mapname(std::string& out, const PictureMap& map, double top) {
  out += "<g class=\"map\" data-map=\"";
  puttext(out, map.name);
  out += "\">\n<text class=\"name\" x=\"";
  put(out, kPlotX);
  out += "\" y=\"";
  put(out, top + 27);
  out += "\" font-size=\"17\" font-weight=\"bold\" fill=\"#222\">";
  puttext(out, map.name, 70);
  out += "</text>\n";
}

// The panel of a map without waypoints: one line that says so and names
// the first few lines it keeps as written; returns the next panel's top.
double emptypanel(std::string& out, const PictureMap& map, double top) {
  std::string line = "no waypoints";
  for (std::size_t k = 0; k < map.kept.size() && k < 6; ++k) {
    line += k == 0 ? map.kept.size() == 1 ? "; kept as written: line " : "; kept as written: lines " : ", ";
    put(line, static_cast<std::int64_t>(map.kept[k]));
  }
  if (map.kept.size() > 6) line += ", ...";
  textline(out, kPlotX, top + kHeader + 14, line, " font-size=\"13\" fill=\"#555\"");
  out += "</g>\n";
  return top + (kHeader + 30);
}

// One map's panel, from `top` down: its name, its plot and its legend;
// returns the next panel's top.
double panel(std::string& out, const PictureMap& map, double top) {
  mapname(out, map, top);
  if (map.waypoints.empty()) return emptypanel(out, map, top);
  const double plottop = top + kHeader;
  const std::vector<Team> teams = teamsof(map.waypoints);
  const View view = fit(map.waypoints, plottop);
  plot(out, map, teams, view);
  const double tall = legend(out, map, teams, view);
  out += "</g>\n";
  return plottop + std::max(view.height, tall) + 16;
}

// The document's head, for a page `height` high, titled by its one map
// if it has one.
void head(std::string& out, const std::vector<PictureMap>& maps, double height) {
  out += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"";
  put(out, kWidth);
  out += "\" height=\"";
  put(out, height);
  out += "\" viewBox=\"0 0 ";
  put(out, kWidth);
  out += ' ';
  put(out, height);
  out += "\" font-family=\"DejaVu Sans, Verdana, Arial, sans-serif\">\n<title>Waypoints";
  if (maps.size() == 1) {
    out += " of ";
    puttext(out, maps[0].name);
  }
  out += "</title>\n<rect width=\"100%\" height=\"100%\" fill=\"#fff\"/>\n";
}

// The page of no maps at all: a line that says so; returns its height.
double nomaps(std::string& out) {
  textline(out, kPlotX, 27, "No waypoints", " font-size=\"17\" font-weight=\"bold\" fill=\"#222\"");
  return 44;
}

}  // namespace
}  // namespace svg

std::string writesvg(const std::vector<PictureMap>& maps) {
  std::string body;
  double top = 0;
  for (const PictureMap& map : maps) top = svg::panel(body, map, top);
  if (maps.empty()) top = svg::nomaps(body);
  std::string out;
  out.reserve(body.size() + 400);
  svg::head(out, maps, top);
  out += body;
  out += "</svg>\n";
  return out;
}

PictureMap picturemap(const MapView& map, const LintFound& found) {
  PictureMap pic;
  pic.name = map.name;
  pic.waypoints.reserve(map.points.size());
  std::vector<std::uint64_t> lines;
  lines.reserve(map.points.size());
  for (const MapPoint& p : map.points) {
    PictureWaypoint q;
    q.line = p.line;
    q.team = p.team;
    q.number = p.number;
    q.x = p.x;
    q.y = p.y;
    q.z = p.z;
    q.last = p.last;
    q.warned = std::binary_search(map.warned.begin(), map.warned.end(), p.line);
    pic.waypoints.push_back(std::move(q));
    lines.push_back(p.line);
  }
  std::sort(lines.begin(), lines.end());
  for (const Warning& w : found.warnings) {
    const bool kept = !w.note && w.keptaswritten;
    if (kept && std::binary_search(map.warned.begin(), map.warned.end(), w.line) &&
        !std::binary_search(lines.begin(), lines.end(), w.line)) {
      pic.kept.push_back(w.line);
    }
  }
  pic.kept.erase(std::unique(pic.kept.begin(), pic.kept.end()), pic.kept.end());
  return pic;
}
