/*
 * Checks that waypoint statements are read into records and written back as text, byte for byte.
 * Reading is held against fixed cases and against a slow reference built on strtok and strtof, fed
 * with random statements from a seeded generator. Writing is checked twice for most tables, once
 * straight from the table and once gathered through an order, and the two results must agree.
 * Further tests vary threads and block sizes, count thread starts for small tables, and check that
 * records keep their last argument through copy, move and swap. The helpers at the top and between
 * the tests build records and expected text, and the tests share no state.
 */
#include "waypoints.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "textfile.h"

// The threads this program has started so far (tests/threadcount.cpp); -1
// where they are not counted.
long threadsstarted();

namespace {

using namespace std::string_literals;

// The last argument is taken with its size rather than as a C string, so NUL bytes and any length
// reach the record unchanged.
WP record(float x, float y, float z, std::int32_t team, std::int32_t number, const std::string& last) {
  WP p;
  p.x = x;
  p.y = y;
  p.z = z;
  p.team = team;
  p.number = number;
  p.unknown.assign(last.data(), last.size());
  return p;
}

WP parsed(const std::string& line) {
  WP p = record(9, 9, 9, 9, 9, "stale");  // every field must be overwritten
  parsewayline(line.data(), line.size(), p);
  return p;
}

// Built from pointer and size, so a NUL inside the stored text would show in a comparison instead
// of cutting it short.
std::string lastarg(const WP& p) { return std::string(p.unknown.data(), p.unknown.size()); }

// One statement with the fields it must give. The name goes into the failure message through
// SCOPED_TRACE, since all cases run in one test.
struct ReadCase {
  const char* name;
  std::string line;
  float x, y, z;
  std::int32_t team, number;
  std::string last;
};

// The bounds at which team and number are held: 99999999999 must read as kMax and -99999999999 as
// kMin, and the reference parser clamps to the same pair.
constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();

TEST(ParseWayLine, ReadsTheSevenCuts) {
  // The odd results follow from cutting at one delimiter set after another. In "a tab is no
  // separator" the blank cut takes "100\t-200.5" whole, so x is 100 and y comes from "24',". The
  // cut at the quote then finds none left and takes "1, 7, 0);" for z, which reads as 1, and
  // nothing remains for team, number and last argument. In "leading quotes are skipped" the text
  // thrown away before the first quote is "1 2 3", so x reads the lone comma as 0 and y is 4.
  const ReadCase cases[] = {
      // The statement as it is meant to be written.
      {"worked example", "\t\tSpawnWaypointNum('100 -200.5 24', 1, 7, 0);\n", 100, -200.5f, 24, 1, 7, "0"},
      {"two blanks between numbers", "\t\tSpawnWaypointNum('100  -200.5  24', 1, 7, 0);\n", 100, -200.5f, 24, 1, 7,
       "0"},
      {"signs and fractions", "SpawnWaypointNum('-1.5 +2.25 -0.75', -3, -4, x);\n", -1.5f, 2.25f, -0.75f, -3, -4, "x"},
      {"blanks before the closing quote", "SpawnWaypointNum('1 2 3  ', 1, 2, 0);\n", 1, 2, 3, 1, 2, "0"},
      {"blanks around team and number", "SpawnWaypointNum('1 2 3',   5  ,  6 , 0);\n", 1, 2, 3, 5, 6, "0"},
      {"no blanks after the commas", "SpawnWaypointNum('1 2 3',5,6,0);\n", 1, 2, 3, 5, 6, "0"},
      {"vertical tab and form feed before team and number", "SpawnWaypointNum('1 2 3',\v5,\f6, 0);\n", 1, 2, 3, 5, 6,
       "0"},
      // The last argument.
      {"parenthesis right after", "SpawnWaypointNum('1 2 3', 1, 2, 0);", 1, 2, 3, 1, 2, "0"},
      {"blanks then parenthesis", "SpawnWaypointNum('1 2 3', 1, 2, 0   );\n", 1, 2, 3, 1, 2, "0"},
      {"a name, case kept", "SpawnWaypointNum('1 2 3', 1, 2, CampSpot);\n", 1, 2, 3, 1, 2, "CampSpot"},
      {"nine letters", "SpawnWaypointNum('1 2 3', 1, 2, ABCDEFGHI);\n", 1, 2, 3, 1, 2, "ABCDEFGHI"},
      {"eleven bytes", "SpawnWaypointNum('1 2 3', 1, 2, CAMP|DUCK|X);\n", 1, 2, 3, 1, 2, "CAMP|DUCK|X"},
      {"twelve bytes", "SpawnWaypointNum('1 2 3', 1, 2, CAMP|DUCK|XY);\n", 1, 2, 3, 1, 2, "CAMP|DUCK|XY"},
      {"longer than nine, kept whole", "SpawnWaypointNum('1 2 3', 1, 2, ABCDEFGHIJKLMNOPQR);\n", 1, 2, 3, 1, 2,
       "ABCDEFGHIJKLMNOPQR"},
      {"no blank or parenthesis keeps the line end", "SpawnWaypointNum('1 2 3', 1, 2, 0;\n", 1, 2, 3, 1, 2, "0;\n"},
      {"last piece without line end", "SpawnWaypointNum('1 2 3', 1, 2, 0", 1, 2, 3, 1, 2, "0"},
      {"empty last argument takes what follows", "SpawnWaypointNum('1 2 3', 1, 2, );\n", 1, 2, 3, 1, 2, ";\n"},
      // The cuts follow strtok, not the meaning of the text.
      {"a tab is no separator", "SpawnWaypointNum('100\t-200.5 24', 1, 7, 0);\n", 100, 24, 1, 0, 0, ""},
      {"leading quotes are skipped", "'1 2 3', 4, 5, 6);\n", 0, 4, 5, 0, 0, ""},
      {"marker in a comment", "// SpawnWaypointNum is called below\n", 0, 0, 0, 0, 0, ""},
      {"marker in a quoted comment", "// SpawnWaypointNum('s vector is 'x y z', team, num, flag\n", 0, 0, 0, 0, 0,
       "num,"},
      // Missing parts read as zero and the last argument as empty.
      {"nothing after the marker", "SpawnWaypointNum", 0, 0, 0, 0, 0, ""},
      {"one number", "SpawnWaypointNum('100", 100, 0, 0, 0, 0, ""},
      {"two numbers", "SpawnWaypointNum('100 200", 100, 200, 0, 0, 0, ""},
      {"no team", "SpawnWaypointNum('1 2 3'", 1, 2, 3, 0, 0, ""},
      {"no number", "SpawnWaypointNum('1 2 3', 4", 1, 2, 3, 4, 0, ""},
      {"no last argument", "SpawnWaypointNum('1 2 3', 4, 5,", 1, 2, 3, 4, 5, ""},
      {"tokens without numbers", "SpawnWaypointNum('a b c', d, e, f);\n", 0, 0, 0, 0, 0, "f"},
      {"numeric prefix only", "SpawnWaypointNum('1.5x 2y 3z', 4q, 5r, 0);\n", 1.5f, 2, 3, 4, 5, "0"},
      // Integers beyond 16 and 32 bits.
      {"beyond 16 bits", "SpawnWaypointNum('1 2 3', 70000, -40000, 0);\n", 1, 2, 3, 70000, -40000, "0"},
      {"beyond 32 bits", "SpawnWaypointNum('1 2 3', 99999999999, -99999999999, 0);\n", 1, 2, 3, kMax, kMin, "0"},
      {"NUL ends the text", "SpawnWaypointNum('1 2 3', 4, 5\0, 6);\n"s, 1, 2, 3, 4, 5, ""},
  };
  for (const ReadCase& c : cases) {
    SCOPED_TRACE(c.name);
    WP p = parsed(c.line);
    EXPECT_EQ(p.x, c.x);
    EXPECT_EQ(p.y, c.y);
    EXPECT_EQ(p.z, c.z);
    EXPECT_EQ(p.team, c.team);
    EXPECT_EQ(p.number, c.number);
    EXPECT_EQ(lastarg(p), c.last);
  }
}

// The statement reader as the C library would be used for it: strtok with
// each cut's delimiters on a terminated copy, strtof for the coordinates and
// strtoll held at the 32-bit bounds for team and number.
WP referenceparse(std::string line) {
  // Each early return below leaves the remaining fields as a new WP has them. The comparison with
  // the real reader therefore rests on a new WP holding zeros and an empty last argument.
  WP p;
  line.resize(std::strlen(line.c_str()));  // a NUL ends the text
  // strtok overwrites the delimiters it finds, so it needs a writable buffer. The added terminator
  // also gives an empty line a valid string to cut.
  std::vector<char> text(line.begin(), line.end());
  text.push_back('\0');
  // A token without a leading number gives +0, which matters because the random test compares the
  // bits of the floats. Trailing text is ignored: "1.5x" is 1.5.
  auto number = [](const char* tok) {
    char* end = nullptr;
    float v = std::strtof(tok, &end);
    return end == tok ? 0.0f : v;
  };
  // Walks over white space and one sign only to see whether a digit follows; without one the
  // result is 0. The conversion then starts again from the token's beginning, so that the sign
  // counts.
  auto integer = [](const char* tok) {
    const char* q = tok;
    while (*q == ' ' || (*q >= '\t' && *q <= '\r')) ++q;
    if (*q == '+' || *q == '-') ++q;
    if (*q < '0' || *q > '9') return std::int32_t{0};
    long long v = std::strtoll(tok, nullptr, 10);
    // strtoll stops at the bounds of long long, so even a longer row of digits arrives here with
    // the right sign and is clamped to the right end of the 32-bit range.
    return static_cast<std::int32_t>(std::max<long long>(kMin, std::min<long long>(kMax, v)));
  };
  // strtok remembers its place between calls, so the cuts must stay in this order, each with its
  // own delimiters. This first one only throws away what stands before the quote.
  if (std::strtok(text.data(), "'") == nullptr) return p;
  // strtok skips delimiters at the start of a token, so doubled blanks never give an empty
  // coordinate.
  const char* tok = std::strtok(nullptr, " ");
  if (tok == nullptr) return p;
  p.x = number(tok);
  if ((tok = std::strtok(nullptr, " ")) == nullptr) return p;
  p.y = number(tok);
  // The third coordinate ends at the quote, not at a blank. Blanks before the quote stay in the
  // token, and strtof stops at them: "3  " reads as 3.
  if ((tok = std::strtok(nullptr, "'")) == nullptr) return p;
  p.z = number(tok);
  // What is left begins with the comma after the closing quote. It is skipped as a leading
  // delimiter, so the token is the team, such as " 1".
  if ((tok = std::strtok(nullptr, ",")) == nullptr) return p;
  p.team = integer(tok);
  if ((tok = std::strtok(nullptr, ",")) == nullptr) return p;
  p.number = integer(tok);
  // A blank or a parenthesis ends the last argument and is also skipped before it. From " 0);"
  // this takes "0"; from " );" it passes over both and takes ";" with whatever follows.
  if ((tok = std::strtok(nullptr, " )")) == nullptr) return p;
  p.unknown.assign(tok, std::strlen(tok));
  return p;
}

TEST(ParseWayLine, ReadsAsStrtokAndStrtofDo) {
  // Statements put together from pieces that each cut and each number
  // reader treat in their own way: signs, points, exponents, hex, too many
  // digits, white space and delimiters doubled or missing, NUL bytes.
  const std::vector<std::string> numbers = {
      "1", "-200.5", "+3.25", "0.05", "16777216", "16777217", "1e5",           "2.5e-", "0x1p3",  ".5", "5.",
      "-", "inf",    "-nan",  "1O0",  "",         "\t7",      "1.00000000001", "-0",    "3.4e39", "7x"};
  // The s suffix keeps the NUL as a byte of the string. Without it the literal would be taken as a
  // C string and become empty.
  const std::vector<std::string> gaps = {" ", "  ", "", "'", " '", "\t", ",", "\0"s};
  const std::vector<std::string> ints = {"1",           " 7", "-2", "2147483648", "-2147483649",
                                         "99999999999", "x",  "",   " +3 ",       "7x"};
  const std::vector<std::string> lasts = {"0",    "CAMP|DUCK", "0)",  "",     "1 2", "abcdefghijklmnopq",
                                          "0;\n", "0\0"s,      "\0"s, "\0)"s, " 0"};
  const std::vector<std::string> ends = {");\n", ")", ")\0;\n"s, "", "\n"};
  // The fixed seed lets a failing round be repeated with the same build.
  std::mt19937 rng(99);
  auto pick = [&rng](const std::vector<std::string>& v) { return v[rng() % v.size()]; };
  for (int round = 0; round < 20000; ++round) {
    // In about one round of four an extra gap comes before the closing quote. A gap may itself
    // hold a quote, a comma or a NUL, which shifts all later cuts or ends the text early.
    std::string line = std::string(rng() % 3 == 0 ? "  " : "\t\t") + "SpawnWaypointNum('" + pick(numbers) + pick(gaps) +
                       pick(numbers) + pick(gaps) + pick(numbers) + (rng() % 4 == 0 ? pick(gaps) : "") + "'," +
                       pick(ints) + "," + pick(ints) + ", " + pick(lasts) + pick(ends);
    SCOPED_TRACE(escaped(line));
    const WP want = referenceparse(line);
    const WP got = parsed(line);
    // Compares bits, because == would call -0 and 0 equal and would fail on two NaNs that are the
    // same.
    EXPECT_EQ(std::memcmp(&got.x, &want.x, sizeof want.x), 0) << got.x << " " << want.x;
    EXPECT_EQ(std::memcmp(&got.y, &want.y, sizeof want.y), 0) << got.y << " " << want.y;
    EXPECT_EQ(std::memcmp(&got.z, &want.z, sizeof want.z), 0) << got.z << " " << want.z;
    EXPECT_EQ(got.team, want.team);
    EXPECT_EQ(got.number, want.number);
    EXPECT_EQ(lastarg(got), lastarg(want));
    // Stops at the first statement that differs, so that one fault does not print thousands of
    // failures.
    if (HasFailure()) break;
  }
}

TEST(ParseWayLine, StoresSinglePrecision) {
  // None of these numbers is exact in binary, so a value kept in double would differ from the
  // float literals below.
  WP p = parsed("SpawnWaypointNum('0.15 24.05 0.1', 1, 2, 0);\n");
  EXPECT_EQ(p.x, 0.15f);
  EXPECT_EQ(p.y, 24.05f);
  EXPECT_EQ(p.z, 0.1f);
}

// What writepoints writes. The same records gathered through an order, from
// a table kept backwards, must give the same bytes.
std::string writtenbytes(const std::vector<WP>& table, int numinc) {
  MemoryWriter w;
  writepoints(*w.out, table.data(), table.size(), numinc);
  const std::vector<WP> backwards(table.rbegin(), table.rend());
  std::vector<std::uint32_t> order;
  // Row i of the table stands at size - 1 - i in the backward copy, so three rows need the order
  // 2, 1, 0. Testing before the decrement ends the loop at zero without wrapping the unsigned
  // index, and an empty table gives an empty order.
  for (std::size_t i = table.size(); i-- > 0;) order.push_back(static_cast<std::uint32_t>(i));
  MemoryWriter g;
  writepoints(*g.out, backwards.data(), order.data(), order.size(), numinc);
  EXPECT_EQ(w.bytes(), g.bytes()) << "gathered through an order: " << difference(w.bytes(), g.bytes());
  return w.bytes();
}

// What writepoints writes, with CR LF turned back into LF for reading.
std::string written(const std::vector<WP>& table, int numinc) { return lfonly(writtenbytes(table, numinc)); }

// Ends in a bare LF, so expected text is compared either with written(), which turns CR LF into
// LF, or after crlf() has been applied to it.
std::string stmt(const std::string& args) { return "\t\tSpawnWaypointNum(" + args + ");\n"; }

TEST(WritePoints, CanonicalFormWithCrLf) {
  MemoryWriter w;
  WP p = record(100, -200.5f, 24, 1, 7, "0");
  writepoints(*w.out, &p, 1, 0);
  EXPECT_EQ(w.bytes(), "\t\tSpawnWaypointNum('100.0 -200.5 24.0', 1, 7, 0);\r\n");
}

TEST(WritePoints, CoordinatesRoundFromSinglePrecision) {
  // Rounding starts from the stored float, not from the decimal in the source. 0.15f lies just
  // above 0.15 and gives 0.2, while 24.05f lies just below 24.05 and gives 24.0. 2.25 is an exact
  // tie and goes to the even digit, 2.2. A small negative keeps its sign as -0.0, and huge values
  // are written with all their digits.
  const std::vector<WP> table = {
      record(0.15f, 24.05f, -0.04f, 1, 1, "0"),
      record(1e30f, -3.4028235e38f, 0.05f, 1, 2, "0"),
      record(std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity(), 2.25f, 1, 3, "0"),
  };
  EXPECT_EQ(written(table, 0),
            stmt("'0.2 24.0 -0.0', 1, 1, 0") +
                stmt("'1000000015047466219876688855040.0 -340282346638528859811704183484516925440.0 0.1', 1, 2, 0") +
                stmt("'inf -inf 2.2', 1, 3, 0"));
}

TEST(WritePoints, LastArgumentAsStored) {
  // Up to 64 bytes without a line end go straight into the buffer, others
  // through the line-end conversion.
  const std::string at64(64, 'a'), past64(65, 'b'), longest = std::string(63, 'c') + "\n";
  const std::vector<WP> table = {record(1, 2, 3, 1, 2, "0;\n"), record(1, 2, 3, 1, 3, "LongerThanNine"),
                                 record(1, 2, 3, 1, 4, at64), record(1, 2, 3, 1, 5, past64),
                                 record(1, 2, 3, 1, 6, longest)};
  // Compares the raw bytes, since a line end inside an argument must come out as CR LF too, and
  // written() would hide the difference.
  EXPECT_EQ(writtenbytes(table, 0),
            crlf(stmt("'1.0 2.0 3.0', 1, 2, 0;\n") + stmt("'1.0 2.0 3.0', 1, 3, LongerThanNine") +
                 stmt("'1.0 2.0 3.0', 1, 4, " + at64) + stmt("'1.0 2.0 3.0', 1, 5, " + past64) +
                 stmt("'1.0 2.0 3.0', 1, 6, " + longest)));
}

// Varies only team and number; the coordinates and last argument match the constants that lines()
// puts into its expected text.
std::vector<WP> keyed(const std::vector<std::pair<std::int32_t, std::int32_t>>& keys) {
  std::vector<WP> table;
  for (auto [team, number] : keys) table.push_back(record(0, 0, 0, team, number, "0"));
  return table;
}

std::string lines(const std::vector<std::pair<std::int32_t, std::int64_t>>& keys, bool gaps) {
  std::string s;
  std::int32_t team = 0;
  for (std::size_t i = 0; i < keys.size(); ++i) {
    // With gaps, an empty line comes before the first statement and before each change of team:
    // teams 1, 1, 2 get one before the first and one before the third. The test for i == 0 is
    // needed because the first team may itself be 0.
    if (gaps && (i == 0 || keys[i].first != team)) s += "\n";
    team = keys[i].first;
    s += stmt("'0.0 0.0 0.0', " + std::to_string(keys[i].first) + ", " + std::to_string(keys[i].second) + ", 0");
  }
  return s;
}

TEST(WritePoints, Renumbering) {
  struct Case {
    const char* name;
    std::vector<std::pair<std::int32_t, std::int32_t>> in;
    int numinc;
    std::vector<std::pair<std::int32_t, std::int64_t>> out;
  };
  // Within a run of one team, records with equal old numbers share a new one, and each change adds
  // the increment. With increment 1, team 1's 3, 3, 7, 10 become 0, 0, 1, 2, and team 2 starts
  // again at 0. Runs are taken as they stand, so a team that comes back later also starts at 0.
  const Case cases[] = {
      {"no renumbering, no empty lines", {{1, 3}, {1, 9}, {2, 4}}, 0, {{1, 3}, {1, 9}, {2, 4}}},
      {"increment 1, shared numbers share",
       {{1, 3}, {1, 3}, {1, 7}, {1, 10}, {2, 0}, {2, 5}},
       1,
       {{1, 0}, {1, 0}, {1, 1}, {1, 2}, {2, 0}, {2, 1}}},
      {"increment 5", {{4, 10}, {4, 20}, {4, 30}}, 5, {{4, 0}, {4, 5}, {4, 10}}},
      {"a first number of -1 still becomes 0",
       {{1, -1}, {1, -1}, {1, 0}, {2, -1}},
       3,
       {{1, 0}, {1, 0}, {1, 3}, {2, 0}}},
      {"negative teams and numbers", {{-2, -5}, {-2, 8}, {0, 0}}, 9, {{-2, 0}, {-2, 9}, {0, 0}}},
      {"a team in separate runs starts again", {{1, 4}, {2, 4}, {1, 6}}, 1, {{1, 0}, {2, 0}, {1, 0}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Any increment other than 0 also brings the empty lines between teams; with 0 the numbers
    // stay and no empty line is added.
    EXPECT_EQ(written(keyed(c.in), c.numinc), lines(c.out, c.numinc != 0));
  }
}

TEST(WritePoints, TheSameBytesOnAnyNumberOfThreads) {
  // Blocks of every size against runs of teams and of numbers of every
  // length, so that runs begin, go on and end at block boundaries.
  std::mt19937 rng(5);
  std::vector<WP> table;
  for (std::int32_t team = -1; team < 6; ++team) {
    std::size_t numbers = 1 + rng() % 9;
    for (std::size_t k = 0; k < numbers; ++k) {
      // Team 2 may repeat a number up to 40 times, so that one run of equal numbers can stretch
      // over several small blocks.
      std::size_t copies = 1 + rng() % (team == 2 ? 40 : 4);
      for (std::size_t c = 0; c < copies; ++c) {
        // The first coordinate and the last argument come from the record's position, so a record
        // lost, doubled or misplaced changes the bytes.
        table.push_back(record(static_cast<float>(table.size()) / 4, -1.5f, 2, team, static_cast<std::int32_t>(k * 3),
                               std::to_string(table.size())));
      }
    }
  }
  // Gathered from a shuffled copy of the table.
  std::vector<std::uint32_t> place(table.size());
  for (std::size_t i = 0; i < place.size(); ++i) place[i] = static_cast<std::uint32_t>(i);
  std::shuffle(place.begin(), place.end(), rng);
  std::vector<WP> shuffled(table.size());
  // Row i goes to slot place[i], so place read as an order gives back the original table.
  for (std::size_t i = 0; i < table.size(); ++i) shuffled[place[i]] = table[i];
  for (int numinc : {0, 1, 3}) {
    const std::string want = writtenbytes(table, numinc);
    for (unsigned threads : {1u, 2u, 3u, 5u}) {
      // Blocks of 1 put a boundary between every two records, while 100000 is more than this table
      // can hold, so everything falls into one block.
      for (std::size_t block :
           {std::size_t{1}, std::size_t{2}, std::size_t{3}, std::size_t{7}, std::size_t{64}, std::size_t{100000}}) {
        SCOPED_TRACE("increment " + std::to_string(numinc) + ", " + std::to_string(threads) + " threads, blocks of " +
                     std::to_string(block));
        MemoryWriter w;
        writepoints(*w.out, shuffled.data(), place.data(), place.size(), numinc, WriteSplit{threads, block});
        const std::string got = w.bytes();
        ASSERT_EQ(got, want) << difference(want, got);
      }
    }
  }
}

TEST(WritePoints, OneThreadForASmallTable) {
  // A table of the size of a snippet is ordered and written on this thread
  // alone: no thread is started, whose cost would be most of such a run.
  if (threadsstarted() < 0) GTEST_SKIP() << "thread starts are counted on Linux only";
  const long before = threadsstarted();
  // Starts one thread on purpose to prove that the counter moves. With a counter that stood still,
  // the equality checks below would pass without showing anything.
  std::thread([] {}).join();
  ASSERT_EQ(threadsstarted(), before + 1) << "the count of thread starts does not work here";
  std::mt19937 rng(5);
  for (std::size_t n : {std::size_t{0}, std::size_t{1}, std::size_t{2}, MAXPOINTS, std::size_t{1000}}) {
    SCOPED_TRACE(std::to_string(n) + " records");
    std::vector<WP> table;
    for (std::size_t i = 0; i < n; ++i) {
      // Records with the same team and number are identical here, so their order among themselves
      // cannot show in the bytes.
      table.push_back(
          record(1, 2, 3, static_cast<std::int32_t>(rng() % 4), static_cast<std::int32_t>(rng() % 500), "0"));
    }
    MemoryWriter w;
    // Taken after the table is built, so the count covers only ordering and writing with their
    // default settings.
    const long start = threadsstarted();
    const std::vector<std::uint32_t> order = orderpoints(table.data(), n);
    writepoints(*w.out, table.data(), order.data(), n, 1);
    EXPECT_EQ(threadsstarted(), start);
    // And the bytes are those of the one-thread ordering and writing.
    MemoryWriter one;
    const std::vector<std::uint32_t> oneorder = orderpoints(table.data(), n, 1);
    writepoints(*one.out, table.data(), oneorder.data(), n, 1, WriteSplit{1, 4096});
    EXPECT_EQ(w.bytes(), one.bytes());
  }
}

TEST(WritePoints, NothingForAnEmptyTable) {
  EXPECT_EQ(written({}, 0), "");
  // An increment calls for an empty line before the first team, but without a record there is no
  // team and nothing may be written.
  EXPECT_EQ(written({}, 4), "");
}

TEST(WritePoints, RenumberingDoesNotWrap) {
  std::vector<WP> table(70000, record(0, 0, 0, 1, 0, "0"));
  // Every number differs, so the last record becomes 69999 * 9 = 629991, well past what 16 bits
  // can hold.
  for (std::size_t i = 0; i < table.size(); ++i) table[i].number = static_cast<std::int32_t>(i);
  std::string text = written(table, 9);
  EXPECT_NE(text.find(stmt("'0.0 0.0 0.0', 1, 629991, 0")), std::string::npos);
}

TEST(Record, KeepsALastArgumentOfAnyLength) {
  // Short texts are held in the record, longer ones apart: each length is
  // kept through a copy, a move and an assignment over the other kind.
  for (std::size_t len : {0, 1, 11, 12, 13, 255, 256, 70000}) {
    SCOPED_TRACE(std::to_string(len) + " bytes");
    std::string text(len, 'a');
    // Repeating a to z makes a shifted or partly copied text differ from the original, which a
    // single repeated letter might not show.
    for (std::size_t i = 0; i < len; ++i) text[i] = static_cast<char>('a' + i % 26);
    const WP p = record(1, 2, 3, 4, 5, text);
    EXPECT_EQ(lastarg(p), text);
    WP copy = p;
    EXPECT_EQ(lastarg(copy), text);
    EXPECT_TRUE(copy == p);
    WP moved = std::move(copy);
    EXPECT_EQ(lastarg(moved), text);
    EXPECT_EQ(lastarg(copy), "");  // NOLINT(bugprone-use-after-move): a moved record is empty
    // Starts with the other kind of text, so the assignment has to change how it is held: up to 11
    // bytes replace a long text, longer ones replace "0".
    WP over = record(0, 0, 0, 0, 0, len > 11 ? "0" : "a text held apart");
    over = moved;
    EXPECT_EQ(lastarg(over), text);
    // Set up afresh, because the copy assignment has already changed the kind. The move comes
    // last, as it empties the source that the copy still needed.
    over = record(0, 0, 0, 0, 0, len > 11 ? "0" : "a text held apart");
    over = std::move(moved);
    EXPECT_EQ(lastarg(over), text);
    // One byte more in the last argument must make two records unequal, so comparison may not stop
    // at the numbers or at a common beginning.
    EXPECT_FALSE(over == record(1, 2, 3, 4, 5, text + "b"));
  }
}

TEST(SwapPoints, ExchangesEveryField) {
  // One text is short and the other longer than 12 bytes, so the swap has to exchange both kinds
  // of storage.
  WP a = record(1, 2, 3, 4, 5, "six");
  WP b = record(7, 8, 9, 10, 11, "a much longer text");
  const WP a0 = a;
  const WP b0 = b;
  swappoints(a, b);
  EXPECT_EQ(a, b0);
  EXPECT_EQ(b, a0);
}

}  // namespace
