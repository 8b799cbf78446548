// End-to-end tests of --svg: the picture the built tool writes, read as
// XML, against the waypoints of its input; the run beside it unchanged.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "tool.h"
// The README shows the example's picture: it is the one the tool draws.
TEST(Picture, TheExamplesPictureIsWhatTheToolDraws) {
  TempDir dir;
  writefile(dir / "e1m3.qc", readfile(fs::path(EXAMPLES_DIR) / "e1m3.qc"));
  EXPECT_EQ(runtool(dir.path, {"--check", "--svg", "e1m3.svg", "e1m3.qc"}).status, 1);
  EXPECT_TRUE(samebytes(readfile(fs::path(EXAMPLES_DIR) / "e1m3.svg"), readfile(dir / "e1m3.svg")))
      << "draw it again: cd examples && traksort --check --svg e1m3.svg e1m3.qc";
}

#if defined(TRAKSORT_TEST_EXPAT)
#include "svgxml.h"
#endif

namespace {

std::string line(const std::string& vec, const std::string& rest) {
  return "\t\tSpawnWaypointNum('" + vec + "', " + rest + ");\n";
}

// A picture that cannot be, or would take another file's place: said on
// standard error; the output, when it is written, stays whole.
TEST(Picture, RefusedOrFailedSaysSo) {
  struct Case {
    const char* name;
    std::vector<std::string> args;
    int status;
    std::string errors;
    std::vector<std::string> files;  // in the folder afterwards
  };
  const Case cases[] = {
      {"the input itself", {"--svg", "a.qc", "a.qc"}, 1, "traksort: --svg a.qc names the input file\n", {"a.qc"}},
      {"the output itself", {"--svg", "a.out", "a.qc"}, 1, "traksort: --svg a.out names the output file\n", {"a.qc"}},
      {"standard output", {"--svg", "-", "a.qc"}, 1, "traksort: option '--svg' needs a file name, not -\n", {"a.qc"}},
      {"no name", {"--svg"}, 1, "traksort: option '--svg' needs a file name\n", {"a.qc"}},
      {"two inputs",
       {"--check", "--svg", "p.svg", "a.qc", "b.qc"},
       2,
       "traksort: option '--svg' goes with one input\n" + kScriptUsage,
       {"a.qc", "b.qc"}},
      {"a folder that is not there",
       {"--svg", "no/p.svg", "a.qc"},
       1,
       "traksort: unable to open the picture no/p.svg\ntraksort: no/p.svg: No such file or directory\n",
       {"a.out", "a.qc"}},
      {"the same with --check",
       {"--check", "--svg", "no/p.svg", "a.qc"},
       2,
       "traksort: unable to open the picture no/p.svg\ntraksort: no/p.svg: No such file or directory\n",
       {"a.qc"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    writefile(dir / "a.qc", line("1 2 3", "1, 0, 0"));
    if (c.files.size() > 1 && c.files[1] == "b.qc") writefile(dir / "b.qc", line("1 2 3", "1, 0, 0"));
    const Outcome o = runtool(dir.path, c.args);
    EXPECT_EQ(o.status, c.status);
    EXPECT_EQ(anyreason(o.errors), anyreason(c.errors));
    EXPECT_EQ(listing(dir.path), c.files);
  }
  // A folder that holds several scripts is several inputs as well.
  {
    TempDir dir;
    fs::create_directory(dir / "maps");
    writefile(dir / "maps" / "a.qc", line("1 2 3", "1, 0, 0"));
    writefile(dir / "maps" / "b.qc", line("1 2 3", "1, 0, 0"));
    const Outcome o = runtool(dir.path, {"--check", "--svg", "p.svg", "maps"});
    EXPECT_EQ(o.status, 2);
    EXPECT_EQ(o.errors, "traksort: option '--svg' goes with one input\n" + kScriptUsage);
    EXPECT_EQ(listing(dir.path), std::vector<std::string>{"maps"});
  }
  // The output written before the picture failed is whole.
  TempDir dir;
  writefile(dir / "a.qc", line("1 2 3", "1, 0, 0"));
  runtool(dir.path, {"--svg", "no/p.svg", "a.qc"});
  EXPECT_TRUE(samebytes(crlf(line("1.0 2.0 3.0", "1, 0, 0") + kTrailer), readfile(dir / "a.out")));
}

// A picture that cannot be written whole says why: the reason of the write
// that failed, not of an earlier step.
TEST(Picture, AWriteThatFailsSaysWhy) {
  if (!nativerun() || !fs::exists("/dev/full")) GTEST_SKIP() << "needs /dev/full and a native run";
  TempDir dir;
  writefile(dir / "a.qc", line("1 2 3", "1, 0, 0"));
  const Outcome o = runtool(dir.path, {"--check", "--svg", "/dev/full", "a.qc"});
  EXPECT_EQ(o.status, 2);
  EXPECT_EQ(o.errors,
            "traksort: unable to write the picture /dev/full\ntraksort: /dev/full: No space left on device\n");
}

#if defined(TRAKSORT_TEST_EXPAT)

// A waypoint as the picture draws it.
struct Circle {
  int map = 0;
  std::string key;  // "LINE:TEAM:NUMBER", and "w" when it is warned
  std::string team;
  long long number = 0;
  double cx = 0, cy = 0;  // on the page
  double x = 0, y = 0;    // in the map, from its title
};

struct Route {
  int map = 0;
  std::string team;
  std::vector<std::pair<double, double>> points;
};

struct Picture {
  std::string error;
  std::vector<std::string> maps;           // their names
  std::vector<std::vector<double>> plots;  // per map: x, y, width, height
  std::vector<Circle> circles;
  std::vector<Route> routes;
  std::string text;  // all the text of the picture
};

// The map an element is drawn in: its nearest ancestor of class "map".
int mapof(const XmlDocument& doc, int at, const std::vector<int>& mapindex) {
  for (int p = at; p >= 0; p = doc.elements[static_cast<std::size_t>(p)].parent) {
    if (mapindex[static_cast<std::size_t>(p)] >= 0) return mapindex[static_cast<std::size_t>(p)];
  }
  return -1;
}

Picture readpicture(const std::string& svg) {
  Picture pic;
  const XmlDocument doc = parsexml(svg);
  if (!doc.error.empty()) {
    pic.error = doc.error;
    return pic;
  }
  std::vector<int> mapindex(doc.elements.size(), -1);
  for (std::size_t i = 0; i < doc.elements.size(); ++i) {
    const XmlElement& e = doc.elements[i];
    pic.text += e.text + "\n";
    if (e.name == "g" && e.hasclass("map")) {
      mapindex[i] = static_cast<int>(pic.maps.size());
      pic.maps.push_back(e.attr("data-map"));
      pic.plots.emplace_back();
    }
    const int map = mapof(doc, static_cast<int>(i), mapindex);
    if (e.name == "rect" && e.hasclass("plot") && map >= 0) {
      pic.plots[static_cast<std::size_t>(map)] = {std::atof(e.attr("x").c_str()), std::atof(e.attr("y").c_str()),
                                                  std::atof(e.attr("width").c_str()),
                                                  std::atof(e.attr("height").c_str())};
    }
    if (e.name == "circle" && e.has("data-line")) {
      Circle c;
      c.map = map;
      c.team = e.attr("data-team");
      c.number = std::atoll(e.attr("data-number").c_str());
      c.key = e.attr("data-line") + ":" + c.team + ":" + e.attr("data-number") + (e.hasclass("warned") ? "w" : "");
      c.cx = std::atof(e.attr("cx").c_str());
      c.cy = std::atof(e.attr("cy").c_str());
      pic.circles.push_back(c);
    }
    if (e.name == "title" && e.parent >= 0 && doc.elements[static_cast<std::size_t>(e.parent)].name == "circle" &&
        !pic.circles.empty()) {
      // "..., at X Y Z"
      const std::string::size_type at = e.text.rfind(", at ");
      if (at != std::string::npos) {
        char* end = nullptr;
        pic.circles.back().x = std::strtod(e.text.c_str() + at + 5, &end);
        pic.circles.back().y = std::strtod(end, nullptr);
      }
    }
    if (e.name == "polyline" && e.hasclass("route")) {
      Route r;
      r.map = map;
      r.team = e.attr("data-team");
      const std::string points = e.attr("points");
      const char* p = points.c_str();
      while (*p != '\0') {
        char* end = nullptr;
        const double x = std::strtod(p, &end);
        if (end == p || *end != ',') break;
        const double y = std::strtod(end + 1, &end);
        r.points.emplace_back(x, y);
        p = end;
        while (*p == ' ') ++p;
      }
      pic.routes.push_back(r);
    }
  }
  return pic;
}

// The circles' keys, map after map, as "KEY KEY | KEY".
std::string keys(const Picture& pic) {
  std::string s;
  int map = 0;
  for (const Circle& c : pic.circles) {
    for (; map < c.map; ++map) s += " |";
    if (!s.empty()) s += ' ';
    s += c.key;
  }
  for (; map + 1 < static_cast<int>(pic.maps.size()); ++map) s += " |";
  return s;
}

// The lines that the warnings on standard error name: where they stand,
// and the earlier line of a twin or of a position given twice.
std::set<std::string> warnedlines(const std::string& errors, const std::string& name) {
  std::set<std::string> lines;
  const std::string head = name + ":";
  std::string::size_type at = 0;
  while (at < errors.size()) {
    std::string::size_type end = errors.find('\n', at);
    if (end == std::string::npos) end = errors.size();
    const std::string line = errors.substr(at, end - at);
    at = end + 1;
    const std::string::size_type colon = line.find(": warning: ", head.size());
    if (line.compare(0, head.size(), head) != 0 || colon == std::string::npos) continue;
    lines.insert(line.substr(head.size(), colon - head.size()));
    for (const char* also : {"also at line ", "same position as line "}) {
      const std::string::size_type k = line.find(also);
      if (k != std::string::npos) lines.insert(std::to_string(std::atoll(line.c_str() + k + std::strlen(also))));
    }
  }
  return lines;
}

// The top view: one scale for both axes (y up), every waypoint in the
// plot, and the waypoints fitted to it.
void checkview(const Picture& pic) {
  for (std::size_t m = 0; m < pic.maps.size(); ++m) {
    SCOPED_TRACE("map " + pic.maps[m]);
    const bool drawn = std::any_of(pic.circles.begin(), pic.circles.end(),
                                   [&](const Circle& c) { return c.map == static_cast<int>(m); });
    if (!drawn) {
      EXPECT_TRUE(pic.plots[m].empty()) << "a plot without waypoints";
      continue;
    }
    ASSERT_EQ(pic.plots[m].size(), 4u);
    const double px = pic.plots[m][0], py = pic.plots[m][1], pw = pic.plots[m][2], ph = pic.plots[m][3];
    std::vector<const Circle*> inx, iny;  // the waypoints with a finite x, and a finite y
    for (const Circle& c : pic.circles) {
      if (c.map != static_cast<int>(m)) continue;
      EXPECT_TRUE(c.cx > px && c.cx < px + pw && c.cy > py && c.cy < py + ph) << c.key << " outside the plot";
      if (std::isfinite(c.x)) inx.push_back(&c);
      if (std::isfinite(c.y)) iny.push_back(&c);
    }
    if (inx.empty() || iny.empty()) continue;
    const auto byx = std::minmax_element(inx.begin(), inx.end(), [](auto a, auto b) { return a->x < b->x; });
    const auto byy = std::minmax_element(iny.begin(), iny.end(), [](auto a, auto b) { return a->y < b->y; });
    const Circle &x0 = **byx.first, &x1 = **byx.second, &y0 = **byy.first, &y1 = **byy.second;
    const double spanx = x1.x - x0.x, spany = y1.y - y0.y;
    double scale = 0;
    if (spanx > 0) scale = (x1.cx - x0.cx) / spanx;
    if (spany > 0) {
      const double sy = (y0.cy - y1.cy) / spany;  // y up: a larger y is higher on the page
      if (spanx > 0) {
        EXPECT_NEAR(sy / scale, 1.0, 1e-3) << "one scale for both axes";
      }
      if (spanx <= 0 || spany * sy > spanx * scale) scale = sy;
    }
    if (scale == 0) {
      // One place: in the middle of the plot.
      for (const Circle* c : inx) EXPECT_NEAR(c->cx, px + pw / 2, 0.06);
      for (const Circle* c : iny) EXPECT_NEAR(c->cy, py + ph / 2, 0.06);
      continue;
    }
    EXPECT_GT(scale, 0);
    // Fitted: the longer extent fills most of the plot's side.
    EXPECT_GT(std::max(spanx * scale / pw, spany * scale / ph), 0.85);
    for (const Circle* c : inx) EXPECT_NEAR(c->cx, x0.cx + (c->x - x0.x) * scale, 0.11) << c->key;
    for (const Circle* c : iny) EXPECT_NEAR(c->cy, y0.cy - (c->y - y0.y) * scale, 0.11) << c->key;
  }
}

// Each team of each map: one route through all its waypoints, in the
// order of their numbers.
void checkroutes(const Picture& pic) {
  std::map<std::pair<int, std::string>, std::vector<const Circle*>> teams;
  for (const Circle& c : pic.circles) teams[{c.map, c.team}].push_back(&c);
  std::size_t routes = 0;
  for (const Route& r : pic.routes) {
    SCOPED_TRACE("map " + std::to_string(r.map) + " team " + r.team);
    auto it = teams.find({r.map, r.team});
    ASSERT_NE(it, teams.end()) << "a route without waypoints";
    std::vector<const Circle*> left = it->second;
    ASSERT_EQ(r.points.size(), left.size());
    long long last = 0;
    for (std::size_t k = 0; k < r.points.size(); ++k) {
      // The waypoint drawn there with the lowest number not yet passed.
      auto best = left.end();
      for (auto c = left.begin(); c != left.end(); ++c) {
        if (std::fabs((*c)->cx - r.points[k].first) < 0.01 && std::fabs((*c)->cy - r.points[k].second) < 0.01 &&
            (best == left.end() || (*c)->number < (*best)->number)) {
          best = c;
        }
      }
      ASSERT_NE(best, left.end()) << "point " << k << " is no waypoint of the team";
      if (k > 0) {
        EXPECT_GE((*best)->number, last) << "point " << k << " out of number order";
      }
      last = (*best)->number;
      left.erase(best);
    }
    ++routes;
  }
  EXPECT_EQ(routes, teams.size()) << "one route per team";
}

const std::string kExample = readfile(fs::path(EXAMPLES_DIR) / "e1m3.qc");
const std::string kMaps = readfile(fs::path(TESTS_DATA_DIR) / "maps.qc");

TEST(Picture, DrawsEveryWaypointOnOneScaleAndEachRouteInNumberOrder) {
  struct Case {
    const char* name;
    std::string file;
    std::string input;
    std::vector<std::string> args;  // before --svg and the file
    std::string circles;            // "LINE:TEAM:NUMBER[w]" team by team, in the order written
    std::string text;               // a text the picture holds
  };
  const Case cases[] = {
      {"the example", "e1m3.qc", kExample, {}, "15:1:0 13:1:3w 12:1:3w 17:1:7 11:1:12 9:2:2 8:2:4 16:2:9", "e1m3.qc"},
      {"the example renumbered",
       "e1m3.qc",
       kExample,
       {},
       "15:1:0 13:1:2w 12:1:2w 17:1:4 11:1:6 9:2:0 8:2:2 16:2:4",
       "numbers 0 to 6"},
      {"the example with --fix", "e1m3.qc", kExample, {"--fix"}, "", "last argument not 0: 2"},
      {"twins, in --check",
       "t.qc",
       line("0 0 0", "1, 1, 0") + line("10 0 0", "1, 2, 0") + line("5 5 0", "1, 1, 0"),
       {"--check"},
       "1:1:1w 3:1:1w 2:1:2",
       "warned: 2 waypoints"},
      {"a line kept as written",
       "k.qc",
       "{\n" + line("1 2", "1, 4, 0") + line("1 2 3", "1, 2, 0") + line("4 5 6", "2, 0, 0"),
       {"--fix"},
       "3:1:2 4:2:0",
       "kept as written, line 2"},
      {"the same line cut", "k.qc", "{\n" + line("1 2", "1, 4, 0") + line("1 2 3", "1, 2, 0"), {}, "2:0:0w 3:1:2", ""},
      {"one waypoint", "one.qc", line("100 -200 30", "0, 0, JUMP"), {}, "1:0:0", "1 waypoint, 1 team"},
      {"all on one line across",
       "h.qc",
       line("0 5 0", "1, 0, 0") + line("300 5 0", "1, 1, 0") + line("-40 5 0", "1, 2, 0"),
       {},
       "1:1:0 2:1:1 3:1:2",
       ""},
      {"all on one line up",
       "v.qc",
       line("7 0 0", "2, 2, 0") + line("7 1e5 0", "2, 0, 0") + line("7 -3 9", "2, 1, 0"),
       {},
       "2:2:0 3:2:1 1:2:2",
       ""},
      {"huge coordinates",
       "huge.qc",
       line("3e38 -3e38 0", "1, 0, 0") + line("-3e38 3e38 1", "1, 1, 0") + line("1e30 1 0", "1, 2, 0"),
       {},
       "1:1:0w 2:1:1w 3:1:2w",
       ""},
      {"one waypoint far out", "far.qc", line("1e30 -2e30 5", "1, 0, 0"), {}, "1:1:0w", ""},
      {"an infinite coordinate",
       "inf.qc",
       line("1e39 0 0", "1, 0, 0") + line("1 2 0", "1, 1, 0") + line("5 9 0", "1, 2, 0"),
       {},
       "1:1:0w 2:1:1 3:1:2",
       "infinite or undefined"},
      {"text XML does not take", "a&b's.qc", line("1 2 3", "1, 0, <\"&\x01\xff>"), {}, "1:1:0w", "a&b's.qc"},
      {"a position given twice",
       "p.qc",
       line("1 2 3", "1, 0, 0") + line("5 5 5", "1, 1, 0") + line("1 2 3", "1, 2, 0"),
       {},
       "",
       ""},
      {"a script of three maps, -i",
       "maps.qc",
       kMaps,
       {"-i"},
       "10:1:0 11:1:1 15:2:1 16:2:3 | 26:1:2 27:1:3 28:1:5 | 31:2:3 32:2:7 | 47:1:3 48:2:2 49:2:4 50:3:3",
       "SpawnMapWaypoints_e1m2"},
      {"a script of three maps, --diff",
       "maps.qc",
       kMaps,
       {"--diff"},
       "13:1:0 10:1:1 17:2:1 9:2:3 | 28:1:2 29:1:3 27:1:5 | 34:2:3 32:2:7 | 51:1:3 49:2:2 48:2:4 52:3:3",
       "SpawnMapWaypoints_e1m2"},
      {"a script of three maps, --check -i", "maps.qc", kMaps, {"--check", "-i"}, "", "SpawnMapWaypoints_e1m2"},
      {"a script's twins and kept line, map by map",
       "two.qc",
       "void() a =\n{\n" + line("1 2 3", "1, 0, 0") + line("4 5 6", "1, 0, 0") + "};\nvoid() b =\n{\n" +
           line("1 2", "1, 4, 0") + line("7 8 9", "1, 0, 0") + "};\n",
       {"--check", "-i"},
       "3:1:0w 4:1:0w | 9:1:0",
       "kept as written, line 8"},
      // The twin's second statement stands on a line of code after the
      // inner map: its earlier statement is warned in its own map.
      {"a twin on a line of code past an inner map",
       "c.qc",
       "void() f =\n{\n" + line("1 1 1", "1, 0, 0") + "\tif (b) {\n" + line("3 3 3", "1, 7, 0") +
           "\t}\n\tx = 1; SpawnWaypointNum('2 2 2', 1, 0, 0);\n};\n",
       {"--check", "-i"},
       "3:1:0w | 5:1:7",
       "warned: 1 waypoint"},
      // The warning names the inner map's line of code, and the line of
      // the enclosing map only as the map it is apart from.
      {"a map apart on a line of code, renumbered",
       "c.qc",
       "void() f =\n{\n" + line("1 1 1", "1, 5, 0") + "\tif (a) { SpawnWaypointNum('2 2 2', 1, 0, 0); }\n};\n",
       {"--check", "-i"},
       "3:1:0",
       ""},
      {"no statement", "e.qc", "x\n", {}, "", "no waypoints"},
      {"a script without statements", "e.qc", "x\n", {"--check", "-i"}, "", "No waypoints"},
      {"every statement kept as written",
       "k.qc",
       "{\n" + line("1 2", "1, 4, 0"),
       {"--fix"},
       "",
       "no waypoints; kept as written: line 2"},
      {"teams of their own colour and many of them",
       "teams.qc",
       line("1 1 0", "-1, 0, 0") + line("2 1 0", "9, 0, 0") + line("3 1 0", "2147483647, 5, 0"),
       {},
       "1:-1:0 2:9:0 3:2147483647:5",
       "team 2147483647: 1 waypoint"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> plain = c.args;
    plain.push_back(c.file);
    if (std::string(c.name).find("renumbered") != std::string::npos) plain.push_back("2");
    std::vector<std::string> drawn = {"--svg", "pic.svg"};
    drawn.insert(drawn.end(), plain.begin(), plain.end());
    // Each run on the input as given, in a folder of its own: the files
    // it leaves there.
    const auto run = [&](const std::vector<std::string>& args, std::map<std::string, std::string>& files) {
      TempDir dir;
      writefile(dir / c.file, c.input);
      const Outcome o = runtool(dir.path, args);
      for (const std::string& n : listing(dir.path)) files[n] = readfile(dir / n);
      return o;
    };

    // Without the picture, then with it twice: the run is the same, the
    // picture the same bytes.
    std::map<std::string, std::string> plainfiles, drawnfiles, againfiles;
    const Outcome without = run(plain, plainfiles);
    const Outcome with = run(drawn, drawnfiles);
    const std::string svg = drawnfiles["pic.svg"];
    drawnfiles.erase("pic.svg");
    std::string console = with.console;
    const std::string echo = "traksort --svg pic.svg ";
    if (console.find(echo) != std::string::npos) console.replace(console.find(echo), echo.size(), "traksort ");
    EXPECT_EQ(with.status, without.status);
    EXPECT_EQ(console, without.console);
    EXPECT_EQ(with.errors, without.errors);
    EXPECT_EQ(drawnfiles, plainfiles);
    EXPECT_EQ(run(drawn, againfiles).status, without.status);
    EXPECT_TRUE(samebytes(svg, againfiles["pic.svg"]));

    const Picture pic = readpicture(svg);
    ASSERT_EQ(pic.error, "");
    if (!c.circles.empty()) {
      EXPECT_EQ(keys(pic), c.circles);
    }
    EXPECT_NE(pic.text.find(c.text), std::string::npos) << c.text;
    checkview(pic);
    checkroutes(pic);
    // Warned: the waypoints on the lines the warnings name.
    const std::set<std::string> named = warnedlines(with.errors, c.file);
    for (const Circle& w : pic.circles) {
      const std::string at = w.key.substr(0, w.key.find(':'));
      EXPECT_EQ(w.key.back() == 'w', named.count(at) != 0) << w.key;
    }
  }
}

#else

TEST(Picture, DrawsEveryWaypointOnOneScaleAndEachRouteInNumberOrder) {
  GTEST_SKIP() << "expat (libexpat1-dev) was not found: the pictures cannot be read as XML here";
}

#endif

}  // namespace
