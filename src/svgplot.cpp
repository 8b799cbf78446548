// The plot of one panel: the top view of a map, drawn in layers from the
// frame up to the numbers beside the waypoints.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "svgpanel.h"
#include "svgtext.h"

namespace svg {
namespace {

constexpr double kPlotLeast = 240;  // the lowest a plot is
constexpr double kPad = 28;         // inside the plot, around the waypoints
constexpr double kLabelSize = 10;   // the numbers beside the waypoints
constexpr std::size_t kLabelTries = 4000;

// An infinite or undefined coordinate is drawn at the edge it runs to, or
// in the middle.
double drawable(float v, double low, double high) {
  if (std::isnan(v)) return (low + high) / 2;
  if (std::isinf(v)) return v > 0 ? high : low;
  return v;
}

}  // namespace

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

namespace {

// One waypoint where the panel draws it.
struct Placed {
  double x = 0, y = 0;
};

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

}  // namespace

// Each layer is drawn over the one before.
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

}  // namespace svg
