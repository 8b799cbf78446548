// One panel of the picture, as its files share it: where the plot and the
// legend stand on the page, the teams' colours, the top view that fits a
// map into the plot, and a map's teams. svg.cpp lays the panels out one
// below the other; svgplot.cpp draws a plot and svglegend.cpp its legend.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "svg.h"
#include "svgtext.h"

namespace svg {

// The page: panels of this width, one below the other, each a plot of the
// map on the left and its legend on the right; small enough for a laptop's
// screen at full size.
constexpr double kWidth = 960;
constexpr double kHeader = 40;  // the map's name above the plot
constexpr double kPlotX = 12;
constexpr double kPlotW = 640;
constexpr double kPlotH = 560;  // at most: a wide map gets a lower plot
constexpr double kLegendX = 672;

// Okabe and Ito's eight colours, which stay apart for every common kind of
// colour blindness; the warned ring is a pure red beside them, told apart
// by its shape too.
inline constexpr const char* kPalette[] = {"#0072b2", "#e69f00", "#009e73", "#cc79a7",
                                           "#56b4e9", "#d55e00", "#f0e442", "#000000"};
inline constexpr char kRing[] = "#e00000";

/// A team's colour in kPalette: its number modulo eight, so that a team
/// has one colour in every panel.
inline std::size_t colourof(std::int32_t team) { return static_cast<std::size_t>(((team % 8) + 8) % 8); }

/// Appends the dashes of a team's lines where its number is not 0 to 7, as
/// its colour is shared with one of those.
inline void putdashed(std::string& out, std::int32_t team) {
  if (team < 0 || team >= 8) out += " stroke-dasharray=\"6 3\"";
}

/// True when a waypoint is flagged: its last argument is anything but 0.
inline bool flagged(const PictureWaypoint& p) { return trimmed(p.last) != "0"; }

/// The top view of one map: where a waypoint's x and y fall in the plot.
struct View {
  double scale = 1;                               ///< page units per map unit, the same for both axes
  double cx = 0, cy = 0;                          ///< the map's point at the centre of the plot
  double top = 0;                                 ///< the plot's top on the page
  double minx = 0, maxx = 0, miny = 0, maxy = 0;  ///< the finite waypoints' extent
  bool any = false;                               ///< there is a finite waypoint at all

  double px(double x) const { return kPlotX + kPlotW / 2 + (x - cx) * scale; }
  double height = kPlotH;  ///< the plot's
  double py(double y) const { return top + height / 2 - (y - cy) * scale; }
};

/// The top view that fits `points` into a plot whose top is `top`: one
/// scale for both axes, as high as the map needs at it.
View fit(const std::vector<PictureWaypoint>& points, double top);

/// A team of a map: its waypoints in the order of their numbers.
struct Team {
  std::int32_t team = 0;
  std::vector<std::size_t> points;  ///< indices into the map's list
  std::int64_t lowest = 0, highest = 0;
  std::uint64_t missing = 0;  ///< numbers between those that no waypoint has
};

/// The teams of `points`, in the order of their numbers. Throws
/// std::bad_alloc.
std::vector<Team> teamsof(const std::vector<PictureWaypoint>& points);

/// Appends the plot of `map` in the view `v`: its frame, grid, routes,
/// rings, waypoints, arrows, flags and labels. Throws std::bad_alloc.
void plot(std::string& out, const PictureMap& map, const std::vector<Team>& teams, const View& v);

/// Appends the legend beside the plot of `map` and returns its height.
/// Throws std::bad_alloc.
double legend(std::string& out, const PictureMap& map, const std::vector<Team>& teams, const View& v);

}  // namespace svg
