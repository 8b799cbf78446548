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
#include "maps.h"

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

/// The picture's map of a map as the run leaves it: its waypoints warned
/// where `map` says a warning names their line, and the lines of its
/// statements that `found` says are kept as written and that no waypoint
/// stands on as its kept lines. Throws std::bad_alloc.
PictureMap picturemap(const MapView& map, const LintFound& found);
