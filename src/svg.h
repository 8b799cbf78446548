// A picture of the waypoints as SVG: one panel per map, seen from above,
// each team's route in a colour of its own, the waypoints that warnings
// name ringed in red. The writer knows nothing of files or of the run: it
// draws what it is given, and the same maps always give the same bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "lint.h"
#include "waypoints.h"

/// One waypoint as the picture shows it.
struct PictureWaypoint {
  std::uint64_t line = 0;   ///< its line, as the messages name it
  std::int32_t team = 0;    ///< as written
  std::int64_t number = 0;  ///< as written
  float x = 0.0f, y = 0.0f, z = 0.0f;
  std::string last;     ///< the last argument, as written
  bool warned = false;  ///< a warning names it
};

/// One map: its name, its waypoints in the order they are written, and
/// the statement lines kept as written, which it holds but cannot draw.
struct PictureMap {
  std::string name;
  std::vector<PictureWaypoint> waypoints;
  std::vector<std::uint64_t> kept;
};

/// The picture of `maps`, one panel below the other: a top view of each
/// map (x to the right, y up, one scale for both, fitted to its waypoints),
/// one circle per waypoint (with data-line, data-team, data-number and a
/// title), one polyline per team through its waypoints in the order of
/// their numbers, the warned waypoints of class "warned" and ringed, a flag
/// on those whose last argument is not 0, a legend and a scale bar. Throws
/// std::bad_alloc.
std::string writesvg(const std::vector<PictureMap>& maps);

/// The map of a snippet's table: the records wp[order[0]], ...,
/// wp[order[numway-1]] as they are written (renumbered in steps of `numinc`
/// when it is not 0), each on the line `found` gives it, warned where a
/// warning stands on that line or where it is a twin or the statement a
/// twin repeats; the lines of the warnings that end "; kept as written"
/// and stand on no record's line are its kept lines. Throws std::bad_alloc.
PictureMap tablemap(std::string name, const WP* wp, const std::uint32_t* order, std::size_t numway, int numinc,
                    const LintFound& found);
