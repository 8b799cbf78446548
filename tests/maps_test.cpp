// Maps as a picture of the waypoints takes them.
#include "maps.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "snippet.h"

namespace {

// A map's statements as "line team number last x y z", in output order.
std::vector<std::string> points(const MapView& map) {
  std::vector<std::string> out;
  for (const MapPoint& p : map.points) {
    out.push_back(std::to_string(p.line) + " " + std::to_string(p.team) + " " + std::to_string(p.number) + " " +
                  p.last + " " + std::to_string(static_cast<int>(p.x)) + " " + std::to_string(static_cast<int>(p.y)) +
                  " " + std::to_string(static_cast<int>(p.z)));
  }
  return out;
}

MapView snippet(const std::string& input, int numinc) {
  DosReader in(input.data(), input.size());
  std::vector<WP> wp;
  Lint lint;
  readsnippet(in, nullptr, wp, &lint);
  const std::vector<std::uint32_t> order = orderpoints(wp.data(), wp.size());
  lintordered(lint, wp.data(), order.data(), order.size(), numinc);
  return snippetmap("dm6.qc", wp.data(), order.data(), order.size(), numinc, lint.found);
}

TEST(SnippetMap, TheStatementsAsTheOutputHoldsThem) {
  const std::string input =
      "// dm6\n"
      "SpawnWaypointNum('1 2 3', 2, 7, 0);\n"
      "SpawnWaypointNum('4 5 6', 1, 9, CAMP|DUCK);\n"
      "SpawnWaypointNum('7 8 9', 2, 3, 0);\n"
      "SpawnWaypointNum('1 1 1', 2, 7, 0);\n";
  const MapView plain = snippet(input, 0);
  EXPECT_EQ(plain.name, "dm6.qc");
  EXPECT_EQ(points(plain),
            (std::vector<std::string>{"3 1 9 CAMP|DUCK 4 5 6", "4 2 3 0 7 8 9", "2 2 7 0 1 2 3", "5 2 7 0 1 1 1"}));
  // The twin on line 5 names line 2 as well.
  EXPECT_EQ(plain.warned, (std::vector<std::uint64_t>{2, 5}));
  const MapView renumbered = snippet(input, 5);
  EXPECT_EQ(points(renumbered),
            (std::vector<std::string>{"3 1 0 CAMP|DUCK 4 5 6", "4 2 0 0 7 8 9", "2 2 5 0 1 2 3", "5 2 5 0 1 1 1"}));
}

}  // namespace
