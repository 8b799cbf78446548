// Writes a waypoint snippet of a given size and kind to standard output, for
// the benchmarks:
//   gensnippet COUNT random|twokeys|sqrt [SEED]
// random:  random coordinates, 8 teams, numbers up to 100,000;
// twokeys: one team, numbers 0 and 1 only (two huge groups of ties);
// sqrt:    sqrt(COUNT) groups of sqrt(COUNT) equal keys, their members
//          interleaved with records of lower keys.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: gensnippet COUNT random|twokeys|sqrt [SEED]\n");
    return 2;
  }
  const long count = std::atol(argv[1]);
  const std::string kind = argv[2];
  std::mt19937_64 rng(argc > 3 ? std::strtoull(argv[3], nullptr, 10) : 1);
  const long root = std::max(1L, static_cast<long>(std::sqrt(static_cast<double>(count))));

  std::printf("void() SpawnBenchWaypoints =\n{\n\tif (mapname == \"bench\")\n\t{\n");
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
    std::printf("\t\tSpawnWaypointNum('%.2f %ld %.1f', %ld, %ld, 0);\n", x, y, z, team, number);
  }
  std::printf("\t\treturn TRUE;\n\t}\n};\n");
  return 0;
}
