// The picture's writer on maps no script would hold: any bytes in the
// names and last arguments, coordinates at the ends of a float, numbers at
// the ends of their range. What it writes is XML, whole, every time.
#include "svg.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <vector>
#if defined(TRAKSORT_TEST_EXPAT)
#include "svgxml.h"
#endif

namespace {

#if defined(TRAKSORT_TEST_EXPAT)

// Draws 300 random sets of maps, has writesvg turn each into a picture and reads that back with
// parsexml. Each picture must parse without error, hold one circle with data-line per waypoint,
// whatever its coordinates, and come out the same when written again.
TEST(SvgWriter, AnyMapsGiveXml) {
  // The fixed seed gives the same rounds on every run, so a failure can be repeated from the round
  // number in its trace.
  std::mt19937_64 random(7);
  const auto pick = [&](std::uint64_t n) { return random() % n; };
  const float odd[] = {0.0f,
                       -0.0f,
                       std::numeric_limits<float>::max(),
                       -std::numeric_limits<float>::max(),
                       std::numeric_limits<float>::denorm_min(),
                       std::numeric_limits<float>::infinity(),
                       -std::numeric_limits<float>::infinity(),
                       std::numeric_limits<float>::quiet_NaN(),
                       1e-30f,
                       123456.7f};
  const auto bytes = [&](std::size_t most) {
    // pick(n) stops at n - 1, hence the + 1: bytes(40) gives 0 to 40 bytes, the empty string
    // included.
    std::string s(pick(most + 1), '\0');
    for (char& c : s) c = static_cast<char>(pick(256));
    return s;
  };
  for (int round = 0; round < 300; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    std::vector<PictureMap> maps(pick(4));
    std::size_t circles = 0;
    for (PictureMap& m : maps) {
      m.name = bytes(40);
      m.waypoints.resize(pick(round % 10 == 0 ? 400 : 12));
      circles += m.waypoints.size();
      for (PictureWaypoint& p : m.waypoints) {
        p.line = pick(1000);
        // The cast keeps the low 32 bits, so about half of these wide values are negative; the
        // others are 0 to 3.
        p.team = pick(3) == 0 ? static_cast<std::int32_t>(random()) : static_cast<std::int32_t>(pick(4));
        p.number = pick(3) == 0 ? static_cast<std::int64_t>(random()) : static_cast<std::int64_t>(pick(50));
        for (float* v : {&p.x, &p.y, &p.z}) {
          *v = pick(4) == 0 ? odd[pick(sizeof odd / sizeof odd[0])] : static_cast<float>(pick(4000)) - 2000.0f;
        }
        p.last = pick(2) == 0 ? "0" : bytes(20);
        p.warned = pick(5) == 0;
      }
      // Drawn independently of the waypoints' lines, so an entry may match none of them.
      for (std::size_t k = pick(3); k > 0; --k) m.kept.push_back(pick(1000));
    }
    const std::string svg = writesvg(maps);
    const XmlDocument doc = parsexml(svg);
    // Stops here on a parse error, since the element list would then be incomplete.
    ASSERT_EQ(doc.error, "");
    std::size_t drawn = 0;
    for (const XmlElement& e : doc.elements) {
      if (e.name == "circle" && e.has("data-line")) ++drawn;
      for (const auto& a : e.attributes) {
        // Every length on the page is a number.
        if (a.first == "cx" || a.first == "cy" || a.first == "r" || a.first == "x" || a.first == "y") {
          EXPECT_TRUE(std::isfinite(std::strtod(a.second.c_str(), nullptr))) << a.first << "=" << a.second;
          // strtod ignores what follows a number and gives 0 for plain text, so "12abc" passes the
          // check above; this one refuses it, and exponents such as "1e-30" too.
          EXPECT_EQ(a.second.find_first_not_of("-.0123456789%"), std::string::npos) << a.first << "=" << a.second;
        }
      }
    }
    EXPECT_EQ(drawn, circles);
    EXPECT_EQ(writesvg(maps), svg);
  }
}

#else

TEST(SvgWriter, AnyMapsGiveXml) {
  GTEST_SKIP() << "expat (libexpat1-dev) was not found: the pictures cannot be read as XML here";
}

#endif

}  // namespace
