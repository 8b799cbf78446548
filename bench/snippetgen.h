// Generated waypoint snippets for the benchmarks, of three kinds:
// random:  random coordinates, 8 teams, numbers up to 100,000;
// twokeys: one team, numbers 0 and 1 only (two huge groups of ties);
// sqrt:    sqrt(count) groups of sqrt(count) equal keys, their members
//          interleaved with records of lower keys.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <random>
#include <string>

inline std::string makesnippet(long count, const std::string& kind, unsigned long long seed = 1) {
  std::mt19937_64 rng(seed);
  const long root = std::max(1L, static_cast<long>(std::sqrt(static_cast<double>(count))));
  std::string s = "void() SpawnBenchWaypoints =\n{\n\tif (mapname == \"bench\")\n\t{\n";
  char line[160];
  for (long i = 0; i < count; ++i) {
    long team = 0;
    long number = 0;
    if (kind == "random") {
      team = static_cast<long>(rng() % 8);
      number = static_cast<long>(rng() % 100000);
    } else if (kind == "twokeys") {
      number = static_cast<long>(rng() % 2);
    } else {
      // Odd places: members of the groups (1, 0 .. root-1); even places:
      // lower records of team 0 between them.
      team = i % 2;
      number = team == 1 ? (i / 2) % root : static_cast<long>(rng() % 1000);
    }
    double x = static_cast<double>(static_cast<long>(rng() % 819200) - 409600) / 100.0;
    long y = static_cast<long>(rng() % 8192) - 4096;
    double z = static_cast<double>(static_cast<long>(rng() % 10240) - 5120) / 10.0;
    std::snprintf(line, sizeof line, "\t\tSpawnWaypointNum('%.2f %ld %.1f', %ld, %ld, 0);\n", x, y, z, team, number);
    s += line;
  }
  return s + "\t\treturn TRUE;\n\t}\n};\n";
}
