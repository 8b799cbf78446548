// Maps as a picture of the waypoints takes them.
#include "maps.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "script.h"
#include "snippet.h"
#include "svg.h"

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

namespace {

// The maps of a whole script, as -i leaves it: named by their functions (a
// branch by its function and its first line), the statements with the
// lines of the script as written, the lines warnings name.
TEST(ScriptMaps, EachMapAsTheRunLeavesIt) {
  const std::string script =
      "SpawnWaypointNum('9 9 9', 1, 1, 0);\n"
      "// dm6\n"
      "void() SpawnMapWaypoints_dm6 =\n{\n"
      "\tSpawnWaypointNum('1 1 1', 2, 7, 0);\n"
      "\tSpawnWaypointNum('2 2 2', 2, 3, CAMP | DUCK);\n"
      "\tdprint(\"SpawnWaypointNum { half\\n\"); /* } */\n"
      "\tSpawnWaypointNum('3 3 3', 2, 7, 0);\n"
      "\tif (x)\n\t{\n"
      "\t\tSpawnWaypointNum('4 4 4', 1, 5, 0);\n"
      "\t}\n"
      "};\n"
      "void spawn_dm7(void)\n{\n"
      "\tSpawnWaypointNum('5 5 5', 1, 9, 0);\n"
      "}\n";
  std::vector<MapView> maps;
  ScriptRun run;
  run.numinc = 1;
  run.outputlines = true;
  run.filename = "all.qc";
  run.maps = &maps;
  Messages messages;
  std::string out;
  DosWriter writer(nullptr, &out);
  tidyscript(script, run, messages, ReadSplit{}, writer);
  ASSERT_EQ(maps.size(), 4u);
  EXPECT_EQ(maps[0].name, "all.qc");
  EXPECT_EQ(points(maps[0]), (std::vector<std::string>{"1 1 0 0 9 9 9"}));
  EXPECT_EQ(maps[1].name, "SpawnMapWaypoints_dm6");
  // The two blocks renumbered as one: 3 -> 0, 7 -> 1 (twice).
  EXPECT_EQ(points(maps[1]), (std::vector<std::string>{"5 2 0 CAMP | DUCK 2 2 2", "6 2 1 0 1 1 1", "8 2 1 0 3 3 3"}));
  EXPECT_EQ(maps[1].warned, (std::vector<std::uint64_t>{6, 8}));
  EXPECT_EQ(maps[2].name, "SpawnMapWaypoints_dm6, line 11");
  EXPECT_EQ(points(maps[2]), (std::vector<std::string>{"11 1 0 0 4 4 4"}));
  EXPECT_EQ(maps[3].name, "spawn_dm7");
  EXPECT_EQ(points(maps[3]), (std::vector<std::string>{"16 1 0 0 5 5 5"}));
}

// A map apart names the first line of the enclosing map, here a line kept
// as written: that line is the enclosing map's, and the inner map's picture
// does not list it among its own lines kept as written.
TEST(ScriptMaps, AMapApartTakesNoLineOfTheEnclosingMap) {
  const std::string script =
      "void() f =\n{\n\tSpawnWaypointNum('1 1', 1, 0, 0);\n\tif (a) {\n\t\tSpawnWaypointNum('2 2 2', 1, 9, "
      "0);\n\t}\n};\n";
  std::vector<MapView> maps;
  ScriptRun run;
  run.numinc = 1;
  run.outputlines = true;
  run.filename = "k.qc";
  run.maps = &maps;
  Messages messages;
  std::string out;
  DosWriter writer(nullptr, &out);
  tidyscript(script, run, messages, ReadSplit{}, writer);
  ASSERT_EQ(maps.size(), 2u);
  EXPECT_EQ(maps[1].name, "f, line 5");
  EXPECT_EQ(maps[1].warned, (std::vector<std::uint64_t>{5}));
  EXPECT_EQ(picturemap(maps[0], messages).kept, (std::vector<std::uint64_t>{3}));
  EXPECT_EQ(picturemap(maps[1], messages).kept, (std::vector<std::uint64_t>{}));
}

}  // namespace
