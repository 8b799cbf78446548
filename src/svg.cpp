#include "svg.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "svgtext.h"

namespace svg {
namespace {

// The page: panels of this width, one below the other, each a plot of the
// map on the left and its legend on the right; small enough for a laptop's
// screen at full size.
constexpr double kWidth = 960;
constexpr double kHeader = 40;  // the map's name above the plot
constexpr double kPlotX = 12;
constexpr double kPlotW = 640;
constexpr double kPlotH = 560;  // at most: a wide map gets a lower plot
constexpr double kPlotLeast = 240;
constexpr double kPad = 28;  // inside the plot, around the waypoints
constexpr double kLegendX = 672;
constexpr double kRowH = 34;   // a team's two lines in the legend
constexpr double kLineH = 17;  // one line of the legend
constexpr std::size_t kTeamsShown = 12;
constexpr double kLabelSize = 10;  // the numbers beside the waypoints
constexpr std::size_t kLabelTries = 4000;

// Okabe and Ito's eight colours, which stay apart for every common kind of
// colour blindness; the warned ring is a pure red beside them, told apart
// by its shape too.
const char* const kPalette[] = {"#0072b2", "#e69f00", "#009e73", "#cc79a7", "#56b4e9", "#d55e00", "#f0e442", "#000000"};
constexpr char kRing[] = "#e00000";

// A team's colour: its number modulo eight, so that a team has one colour
// in every panel.
std::size_t colourof(std::int32_t team) { return static_cast<std::size_t>(((team % 8) + 8) % 8); }

// A waypoint is flagged when its last argument is anything but 0.
bool flagged(const PictureWaypoint& p) { return trimmed(p.last) != "0"; }

// The top view of one map: where a waypoint's x and y fall in the plot.
struct View {
  double scale = 1;                               // page units per map unit, the same for both axes
  double cx = 0, cy = 0;                          // the map's point at the centre of the plot
  double top = 0;                                 // the plot's top on the page
  double minx = 0, maxx = 0, miny = 0, maxy = 0;  // the finite waypoints' extent
  bool any = false;                               // there is a finite waypoint at all

  double px(double x) const { return kPlotX + kPlotW / 2 + (x - cx) * scale; }
  double height = kPlotH;  // the plot's
  double py(double y) const { return top + height / 2 - (y - cy) * scale; }
};

// An infinite or undefined coordinate is drawn at the edge it runs to, or
// in the middle.
double drawable(float v, double low, double high) {
  if (std::isnan(v)) return (low + high) / 2;
  if (std::isinf(v)) return v > 0 ? high : low;
  return v;
}

View fit(const std::vector<PictureWaypoint>& points, double top) {
  View v;
  v.top = top;
  // Each axis over its finite values.
  bool anyx = false, anyy = false;
  for (const PictureWaypoint& p : points) {
    if (std::isfinite(p.x)) {
      v.minx = anyx ? std::min(v.minx, static_cast<double>(p.x)) : p.x;
      v.maxx = anyx ? std::max(v.maxx, static_cast<double>(p.x)) : p.x;
      anyx = true;
    }
    if (std::isfinite(p.y)) {
      v.miny = anyy ? std::min(v.miny, static_cast<double>(p.y)) : p.y;
      v.maxy = anyy ? std::max(v.maxy, static_cast<double>(p.y)) : p.y;
      anyy = true;
    }
  }
  v.any = anyx || anyy;
  const double spanx = v.maxx - v.minx;
  const double spany = v.maxy - v.miny;
  const double w = kPlotW - 2 * kPad;
  const double h = kPlotH - 2 * kPad;
  if (spanx > 0 && spany > 0) {
    v.scale = std::min(w / spanx, h / spany);
  } else if (spanx > 0) {
    v.scale = w / spanx;
  } else if (spany > 0) {
    v.scale = h / spany;
  }
  // As high as the map needs at that scale, so that a wide map leaves no
  // empty band above and below it.
  v.height = std::max(kPlotLeast, std::min(kPlotH, spany * v.scale + 2 * kPad));
  v.cx = v.minx / 2 + v.maxx / 2;
  v.cy = v.miny / 2 + v.maxy / 2;
  return v;
}

// One waypoint where the panel draws it.
struct Placed {
  double x = 0, y = 0;
  std::size_t index = 0;  // in the map's list
};

// A team of a map: its waypoints in the order of their numbers.
struct Team {
  std::int32_t team = 0;
  std::vector<std::size_t> points;  // indices into the map's list
  std::int64_t lowest = 0, highest = 0;
  std::uint64_t missing = 0;  // numbers between those that no waypoint has
};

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

// The boxes already taken in the plot (waypoints and labels), in a grid of
// cells, so that a label is set only where it hides nothing.
class Taken {
 public:
  explicit Taken(double top) : top_(top) {}
  struct Box {
    double x0, y0, x1, y1;
  };
  void add(const Box& b, std::size_t owner) {
    const auto id = static_cast<std::uint32_t>(boxes_.size());
    boxes_.push_back(b);
    owners_.push_back(owner);
    forcells(b, [&](std::size_t c) { cells_[c].push_back(id); });
  }
  // True when the cell at (x, y) holds so many boxes that no label beside
  // it could be free: not worth a try.
  bool crowded(double x, double y) const {
    bool full = false;
    forcells(Box{x, y, x, y}, [&](std::size_t c) { full = cells_[c].size() > 24; });
    return full;
  }
  // True when `b` overlaps no box but those of `owner`.
  bool free(const Box& b, std::size_t owner) const {
    bool clear = true;
    forcells(b, [&](std::size_t c) {
      for (std::uint32_t id : cells_[c]) {
        if (!clear) return;
        const Box& o = boxes_[id];
        if (owners_[id] != owner && b.x0 < o.x1 && o.x0 < b.x1 && b.y0 < o.y1 && o.y0 < b.y1) clear = false;
      }
    });
    return clear;
  }

 private:
  static constexpr double kCell = 16;
  static constexpr std::size_t kCols = static_cast<std::size_t>(kPlotW / kCell) + 1;
  static constexpr std::size_t kRows = static_cast<std::size_t>(kPlotH / kCell) + 1;
  template <typename F>
  void forcells(const Box& b, F f) const {
    const auto cell = [](double v, std::size_t n) {
      const double c = std::floor(v / kCell);
      return static_cast<std::size_t>(std::max(0.0, std::min(static_cast<double>(n - 1), c)));
    };
    const std::size_t c0 = cell(b.x0 - kPlotX, kCols), c1 = cell(b.x1 - kPlotX, kCols);
    const std::size_t r0 = cell(b.y0 - top_, kRows), r1 = cell(b.y1 - top_, kRows);
    for (std::size_t r = r0; r <= r1; ++r) {
      for (std::size_t c = c0; c <= c1; ++c) f(r * kCols + c);
    }
  }
  double top_;
  std::vector<Box> boxes_;
  std::vector<std::size_t> owners_;
  std::vector<std::vector<std::uint32_t>> cells_ = std::vector<std::vector<std::uint32_t>>(kCols * kRows);
};

double distance(const Placed& a, const Placed& b) {
  const double dx = b.x - a.x, dy = b.y - a.y;
  return std::sqrt(dx * dx + dy * dy);
}

// The plot's frame.
void frame(std::string& out, const View& v) {
  out += "<rect class=\"plot\" x=\"";
  put(out, kPlotX);
  out += "\" y=\"";
  put(out, v.top);
  out += "\" width=\"";
  put(out, kPlotW);
  out += "\" height=\"";
  put(out, v.height);
  out += "\" fill=\"#fbfbf8\" stroke=\"#bbb\"/>\n";
}

// Where each waypoint is drawn; infinite coordinates at the plot's edge.
std::vector<Placed> placed(const std::vector<PictureWaypoint>& points, const View& v) {
  const double left = v.px(v.minx), right = v.px(v.maxx);
  const double low = v.py(v.miny), high = v.py(v.maxy);
  std::vector<Placed> at(points.size());
  for (std::size_t i = 0; i < points.size(); ++i) {
    const PictureWaypoint& p = points[i];
    at[i].x = std::isfinite(p.x) ? v.px(p.x) : drawable(p.x, left, right);
    at[i].y = std::isfinite(p.y) ? v.py(p.y) : drawable(p.y, low, high);
    at[i].index = i;
  }
  return at;
}

// A light grid at the scale bar's length, for a sense of distance.
void grid(std::string& out, const View& v) {
  if (!v.any) return;
  const Round bar = roundlength(130 / v.scale);
  const double x0 = v.cx - (kPlotW / 2) / v.scale, x1 = v.cx + (kPlotW / 2) / v.scale;
  const double y0 = v.cy - (v.height / 2) / v.scale, y1 = v.cy + (v.height / 2) / v.scale;
  const double kx0 = std::ceil(x0 / bar.length), ky0 = std::ceil(y0 / bar.length);
  if (!((x1 - x0) / bar.length < 40 && (y1 - y0) / bar.length < 40)) return;
  out += "<path class=\"grid\" stroke=\"#e6e6e0\" fill=\"none\" d=\"";
  // At most as many lines as fit; where the map's numbers are too large
  // for a step to change them, no more than that either.
  for (int k = 0; k <= 40 && (kx0 + k) * bar.length <= x1; ++k) {
    out += 'M';
    putpoint(out, v.px((kx0 + k) * bar.length), v.top);
    out += 'V';
    put(out, v.top + v.height);
  }
  for (int k = 0; k <= 40 && (ky0 + k) * bar.length <= y1; ++k) {
    out += 'M';
    putpoint(out, kPlotX, v.py((ky0 + k) * bar.length));
    out += 'H';
    put(out, kPlotX + kPlotW);
  }
  out += "\"/>\n";
}

// A team of another number than 0 to 7 shares its colour with one of them:
// its lines are dashed.
void putdashed(std::string& out, std::int32_t team) {
  if (team < 0 || team >= 8) out += " stroke-dasharray=\"6 3\"";
}

// The routes, each through its waypoints in the order of their numbers.
void routes(std::string& out, const std::vector<Team>& teams, const std::vector<Placed>& at) {
  for (const Team& t : teams) {
    out += "<polyline class=\"route\" data-team=\"";
    put(out, static_cast<std::int64_t>(t.team));
    out += "\" fill=\"none\" stroke=\"";
    out += kPalette[colourof(t.team)];
    out += "\" stroke-width=\"1.6\" stroke-opacity=\"0.75\" stroke-linejoin=\"round\"";
    putdashed(out, t.team);
    out += " points=\"";
    for (std::size_t k = 0; k < t.points.size(); ++k) {
      if (k > 0) out += ' ';
      putpoint(out, at[t.points[k]].x, at[t.points[k]].y);
    }
    out += "\"/>\n";
  }
}

// The radius of the waypoints' circles: a third of the usual step between
// two waypoints of a route, so that a dense route still shows its arrows
// between them.
double radius(const std::vector<Team>& teams, const std::vector<Placed>& at) {
  std::vector<double> segments;  // the steps' lengths on the page
  for (const Team& t : teams) {
    for (std::size_t k = 1; k < t.points.size(); ++k) {
      // Waypoints drawn on one another tell nothing of the step.
      const double d = distance(at[t.points[k - 1]], at[t.points[k]]);
      if (d >= 1) segments.push_back(d);
    }
  }
  if (segments.empty()) return 4.5;
  std::nth_element(segments.begin(), segments.begin() + static_cast<std::ptrdiff_t>(segments.size() / 2),
                   segments.end());
  return std::max(2.5, std::min(4.5, segments[segments.size() / 2] / 3.5));
}

// The red rings, behind the waypoints they ring.
void rings(std::string& out, const std::vector<PictureWaypoint>& points, const std::vector<Placed>& at, double r) {
  const double ring = r + 3.5;
  std::string d;
  for (std::size_t i = 0; i < points.size(); ++i) {
    if (!points[i].warned) continue;
    putcircle(d, at[i].x, at[i].y, ring);
  }
  if (d.empty()) return;
  out += "<path class=\"rings\" fill=\"none\" stroke=\"";
  out += kRing;
  out += "\" stroke-width=\"2.2\" d=\"";
  out += d;
  out += "\"/>\n";
}

// One waypoint's circle, with what it is in its attributes and its title.
void waypoint(std::string& out, const PictureWaypoint& p, const Placed& at, double r) {
  out += "<circle";
  if (p.warned) out += " class=\"warned\"";
  out += " cx=\"";
  put(out, at.x);
  out += "\" cy=\"";
  put(out, at.y);
  out += "\" r=\"";
  put(out, r);
  out += "\" data-line=\"";
  put(out, static_cast<std::int64_t>(p.line));
  out += "\" data-team=\"";
  put(out, static_cast<std::int64_t>(p.team));
  out += "\" data-number=\"";
  put(out, p.number);
  out += "\"><title>line ";
  put(out, static_cast<std::int64_t>(p.line));
  out += ": team ";
  put(out, static_cast<std::int64_t>(p.team));
  out += ", number ";
  put(out, p.number);
  out += ", last argument ";
  puttext(out, trimmed(p.last), 40);
  out += ", at ";
  putfloat(out, p.x);
  out += ' ';
  putfloat(out, p.y);
  out += ' ';
  putfloat(out, p.z);
  out += "</title></circle>\n";
}

// The waypoints, team by team, in the order they are written.
void waypoints(std::string& out, const std::vector<PictureWaypoint>& points, const std::vector<Team>& teams,
               const std::vector<Placed>& at, double r) {
  for (const Team& t : teams) {
    out += "<g class=\"team\" data-team=\"";
    put(out, static_cast<std::int64_t>(t.team));
    out += "\" fill=\"";
    out += kPalette[colourof(t.team)];
    out += "\" stroke=\"#222\" stroke-width=\"0.7\">\n";
    std::vector<std::size_t> written = t.points;
    std::sort(written.begin(), written.end());
    for (std::size_t i : written) waypoint(out, points[i], at[i], r);
    out += "</g>\n";
  }
}

// A team's arrows as a path: halfway along a step long enough to hold one,
// once the route has run far enough since the last, each pointing to the
// next number.
std::string arrowsof(const Team& t, const std::vector<Placed>& at, double r) {
  std::string d;
  double since = 1e9;
  for (std::size_t k = 1; k < t.points.size(); ++k) {
    const Placed& a = at[t.points[k - 1]];
    const Placed& b = at[t.points[k]];
    const double len = distance(a, b);
    since += len;
    if (!(len >= 2 * r + 5) || since < 48) continue;
    since = 0;
    const double ux = (b.x - a.x) / len, uy = (b.y - a.y) / len;
    const double mx = (a.x + b.x) / 2, my = (a.y + b.y) / 2;
    d += 'M';
    putpoint(d, mx + ux * 5, my + uy * 5);
    d += 'L';
    putpoint(d, mx - ux * 4 - uy * 4, my - uy * 4 + ux * 4);
    d += 'L';
    putpoint(d, mx - ux * 4 + uy * 4, my - uy * 4 - ux * 4);
    d += 'Z';
  }
  return d;
}

// The arrows, above the waypoints, a path for each team that has any.
void arrows(std::string& out, const std::vector<Team>& teams, const std::vector<Placed>& at, double r) {
  for (const Team& t : teams) {
    const std::string d = arrowsof(t, at, r);
    if (d.empty()) continue;
    out += "<path class=\"arrows\" data-team=\"";
    put(out, static_cast<std::int64_t>(t.team));
    out += "\" fill=\"";
    out += kPalette[colourof(t.team)];
    out += "\" stroke=\"#222\" stroke-width=\"0.7\" stroke-linejoin=\"round\" d=\"";
    out += d;
    out += "\"/>\n";
  }
}

// A white dot in every waypoint whose last argument is not 0.
void flags(std::string& out, const std::vector<PictureWaypoint>& points, const std::vector<Placed>& at, double r) {
  std::string d;
  const double dot = std::max(1.2, r * 0.45);
  for (std::size_t i = 0; i < points.size(); ++i) {
    if (!flagged(points[i])) continue;
    putcircle(d, at[i].x, at[i].y, dot);
  }
  if (d.empty()) return;
  out += "<path class=\"flags\" fill=\"#fff\" stroke=\"#222\" stroke-width=\"0.6\" d=\"";
  out += d;
  out += "\"/>\n";
}

// The waypoints whose numbers are set beside them, in the order they are
// tried: the warned first, then each route's ends, then the rest in the
// order they are written. Past a few thousand tries the plot is full: the
// rest are not tried, so that a huge map costs no more than a full one.
std::vector<std::size_t> labelturns(const std::vector<PictureWaypoint>& points, const std::vector<Team>& teams) {
  std::vector<std::size_t> turn;
  std::vector<bool> queued(points.size());
  const auto enqueue = [&](std::size_t i) {
    if (!queued[i]) turn.push_back(i);
    queued[i] = true;
  };
  for (std::size_t i = 0; i < points.size(); ++i) {
    if (points[i].warned) enqueue(i);
  }
  for (const Team& t : teams) {
    enqueue(t.points.front());
    enqueue(t.points.back());
  }
  for (std::size_t i = 0; i < points.size(); ++i) enqueue(i);
  if (turn.size() > kLabelTries) turn.resize(kLabelTries);
  return turn;
}

// The number `text` of waypoint `i`, drawn at `at` with radius r, set in
// the first free place of right, left, above and below, if there is one.
void label(std::string& set, Taken& taken, const std::string& text, std::size_t i, const Placed& at, double r,
           const View& v) {
  const double w = 6.2 * static_cast<double>(text.size()) + 2;
  const double x = at.x, y = at.y;
  if (taken.crowded(x, y)) return;
  const Taken::Box tries[] = {{x + r + 2, y - 6, x + r + 2 + w, y + 5},
                              {x - r - 2 - w, y - 6, x - r - 2, y + 5},
                              {x - w / 2, y - r - 13, x + w / 2, y - r - 2},
                              {x - w / 2, y + r + 2, x + w / 2, y + r + 13}};
  for (const Taken::Box& b : tries) {
    if (b.x0 < kPlotX + 1 || b.x1 > kPlotX + kPlotW - 1 || b.y0 < v.top + 1 || b.y1 > v.top + v.height - 1) continue;
    if (!taken.free(b, i)) continue;
    taken.add(b, i);
    set += "<text x=\"";
    put(set, b.x0 + 1);
    set += "\" y=\"";
    put(set, b.y1 - 2);
    set += "\">";
    set += text;
    set += "</text>\n";
    return;
  }
}

// The numbers beside the waypoints, where they hide neither a waypoint
// nor another number.
void labels(std::string& out, const std::vector<PictureWaypoint>& points, const std::vector<Team>& teams,
            const std::vector<Placed>& at, double r, const View& v) {
  Taken taken(v.top);
  for (std::size_t i = 0; i < points.size(); ++i) {
    taken.add({at[i].x - r - 1, at[i].y - r - 1, at[i].x + r + 1, at[i].y + r + 1}, i);
  }
  std::string set;
  for (std::size_t i : labelturns(points, teams)) {
    std::string text;
    put(text, points[i].number);
    label(set, taken, text, i, at[i], r, v);
  }
  if (set.empty()) return;
  out += "<g class=\"labels\" font-size=\"";
  put(out, kLabelSize);
  out +=
      "\" fill=\"#222\" stroke=\"#fff\" stroke-width=\"3\" stroke-opacity=\"0.85\" paint-order=\"stroke\""
      " stroke-linejoin=\"round\">\n";
  out += set;
  out += "</g>\n";
}

// The plot of one map: frame, grid, routes, rings, waypoints, arrows,
// flags and labels, each drawn over the one before.
void plot(std::string& out, const PictureMap& map, const std::vector<Team>& teams, const View& v) {
  const std::vector<PictureWaypoint>& points = map.waypoints;
  frame(out, v);
  const std::vector<Placed> at = placed(points, v);
  grid(out, v);
  routes(out, teams, at);
  const double r = radius(teams, at);
  rings(out, points, at, r);
  waypoints(out, points, teams, at, r);
  arrows(out, teams, at, r);
  flags(out, points, at, r);
  labels(out, points, teams, at, r, v);
}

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

// The legend beside the plot: what is drawn and how, each key below the
// one before; returns its height.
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
