// Maps: the unit a bot's route is kept in. In a whole script every block of
// statements that stands directly within one brace pair is one map (a
// function's waypoints, or a braced branch of an if), and the blocks outside
// every brace pair are one more; a snippet's statements are one map. A map
// is renumbered whole and checked for twins whole.
//
// For a picture of the waypoints, MapView gives each map as the run leaves
// it: its name, its statements with the line the run's messages name for
// each, and the lines its warnings name. tidyscript fills them for a whole
// script (ScriptRun::maps), snippetmap for a snippet.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "lint.h"
#include "waypoints.h"

/// One statement of a map as the run leaves it.
struct MapPoint {
  std::uint64_t line = 0;   ///< its line, as the run's messages name it
  std::int32_t team = 0;    ///< as written
  std::int64_t number = 0;  ///< as written (renumbered, where the run renumbers)
  std::string last;         ///< the last argument, as written
  float x = 0.0f;           ///< the three coordinates (the output writes each with one decimal)
  float y = 0.0f;
  float z = 0.0f;
};

/// One map as the run leaves it.
struct MapView {
  /// The name of the function whose braces hold it (for a branch inside
  /// one: that name, a comma and the line of its first statement); the
  /// file's name for a snippet and for the statements outside every brace
  /// pair.
  std::string name;
  /// Its statements, in the order the output holds them.
  std::vector<MapPoint> points;
  /// The lines of its statements that a warning names (on the line itself,
  /// or as the earlier line of a twin or of a position given twice),
  /// ascending, each once.
  std::vector<std::uint64_t> warned;
};

/// The one map of a snippet run, named `name`: the records wp[order[0]],
/// wp[order[1]], ... as the output holds them, renumbered by `numinc` as the
/// output is, with the lines that `found` (the careful reading's, after
/// lintordered) gives the records and names in its warnings. Throws
/// std::bad_alloc.
MapView snippetmap(const std::string& name, const WP* wp, const std::uint32_t* order, std::size_t numway, int numinc,
                   const LintFound& found);
