// The run in memory gives what the command line gives for the same bytes:
// the output, the console report, the messages and the status, whole.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "bytes.h"
#include "inmemory.h"
#include "snippet.h"

namespace {

std::string examplefile(const char* name) { return readfile(std::string(EXAMPLES_DIR) + "/" + name); }

// The example's one dropped line, as the command line warns of it.
const std::string kDropped =
    "e1m3.qc:10: warning: line dropped: // the bridge over the slime\n"
    "e1m3.qc:13: warning: team 1 number 3 also at line 12\n"
    "e1m3.qc:13: warning: same position as line 12\n";

// The example tidied without renumbering: the statements in order, as
// they stand.
const std::string kInOrder = crlf(
    "// Waypoints for the map e1m3, team bases first. Paste the output into\n"
    "// KORVEN.QC over the old block; the function's closing }; stays yours.\n"
    "\n"
    "float() SpawnMapWaypoints_e1m3 =\n"
    "{\n"
    "\tif (mapname == \"e1m3\")\n"
    "\t{\n"
    "\t\tSpawnWaypointNum('0.2 24.0 -0.0', 1, 0, JUMP);\n"
    "\t\tSpawnWaypointNum('-1024.0 768.0 -88.0', 1, 3, 0);\n"
    "\t\tSpawnWaypointNum('-1024.0 768.0 -88.0', 1, 3, 0);\n"
    "\t\tSpawnWaypointNum('-1280.0 896.0 -24.0', 1, 7, 0);\n"
    "\t\tSpawnWaypointNum('-1120.2 640.0 -88.5', 1, 12, CAMP);\n"
    "\t\tSpawnWaypointNum('1792.0 -512.0 40.0', 2, 2, 0);\n"
    "\t\tSpawnWaypointNum('1792.0 -384.0 40.0', 2, 4, 0);\n"
    "\t\tSpawnWaypointNum('1536.0 -256.0 40.0', 2, 9, 0);\n"
    "\n"
    "\t\treturn TRUE;\n"
    "\t}\n"
    "\n");

struct Row {
  const char* name;
  std::string input;
  TidyOptions options;
  TidyResult want;
};

TEST(Tidy, GivesTheCommandLinesOutputReportAndMessages) {
  const std::string e1m3 = examplefile("e1m3.qc");
  ASSERT_FALSE(e1m3.empty());
  const std::string written =
      "\n8 waypoints read.  Sorting...\n\n8 sorted/renumbered waypoints written to e1m3.out\n\n";
  const std::vector<Row> rows = {
      {"the example, not renumbered",
       e1m3,
       {"", Mode::snippet, "e1m3.qc"},
       {kInOrder, kBanner + "traksort e1m3.qc \n\n" + written, kDropped, 0}},
      {"the example renumbered in steps of 1",
       e1m3,
       {"1", Mode::snippet, "e1m3.qc"},
       {examplefile("e1m3.expected"),
        kBanner + "traksort e1m3.qc 1 \n\n\nWaypoints will be renumbered in increments of 1.\n" + written, kDropped,
        0}},
      // The picture is the one the command line draws; the output is
      // the same as without it.
      {"the example with its picture",
       e1m3,
       {"", Mode::snippet, "e1m3.qc", true},
       {kInOrder, kBanner + "traksort --svg e1m3.qc.svg e1m3.qc \n\n" + written, kDropped, 0, examplefile("e1m3.svg")}},
      {"an increment that is no number",
       e1m3,
       {"x", Mode::snippet, "e1m3.qc"},
       {kInOrder, kBanner + "traksort e1m3.qc x \n\n" + written,
        "traksort: warning: increment 'x' is not a number; not renumbering\n" + kDropped, 0}},
      {"an increment out of range",
       e1m3,
       {"12", Mode::snippet, "e1m3.qc"},
       {kInOrder,
        kBanner + "traksort e1m3.qc 12 \n\nRenumbering increment must be 1 to 9.  Not renumbering.\n" + written,
        kDropped, 0}},
      {"an input with no statement, under another name",
       "x\r\n\x1a"
       "y\n",
       {"", Mode::snippet, "a.b.qc"},
       {crlf("x\n" + std::string(kTrailer)),
        kBanner +
            "traksort a.b.qc \n\n\n0 waypoints read.  Sorting...\n\n0 sorted/renumbered waypoints written to a.out\n\n",
        "a.b.qc:2: warning: input ends at a Ctrl-Z (end-of-file mark); 2 bytes after it are not read\n"
        "a.b.qc: warning: no SpawnWaypointNum statement\n",
        0}},
      {"a name whose output is itself",
       e1m3,
       {"", Mode::snippet, "e1m3.out"},
       {"", kBanner + "traksort e1m3.out \n\nUnable to open output file e1m3.out: it is the input file.\n\n", "", 1}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const TidyResult got = tidy(row.input, row.options);
    EXPECT_EQ(difference(row.want.output, got.output), "");
    EXPECT_EQ(got.report, row.want.report);
    EXPECT_EQ(got.warnings, row.want.warnings);
    EXPECT_EQ(got.status, row.want.status);
    EXPECT_EQ(difference(row.want.svg, got.svg), "");
  }
}

// The name is the bytes' own: never standard input, whatever the mode,
// and a name that reads like an option is a name.
TEST(Tidy, TheNameIsTheNameOfTheBytesGiven) {
  const std::string script = "\tSpawnWaypointNum('1 2 3', 1, 2, 0);\n\tSpawnWaypointNum('4 5 6', 1, 1, 0);\n";
  for (const Mode mode : {Mode::snippet, Mode::fix, Mode::script}) {
    SCOPED_TRACE(static_cast<int>(mode));
    const TidyResult got = tidy(script, {"", mode, "-"});
    EXPECT_EQ(got.status, 1);
    EXPECT_EQ(got.output, "");
    EXPECT_EQ(got.report, "");
    EXPECT_EQ(got.warnings,
              "traksort: the name '-' stands for standard input; give the bytes the name of their file\n");
  }
  const TidyResult script1 = tidy(script, {"", Mode::script, "--help"});
  EXPECT_EQ(script1.status, 0);
  EXPECT_EQ(script1.output,
            "\tSpawnWaypointNum('4.0 5.0 6.0', 1, 1, 0);\n\tSpawnWaypointNum('1.0 2.0 3.0', 1, 2, 0);\n");
  EXPECT_EQ(script1.warnings, "");
  const TidyResult snippet = tidy(script, {"", Mode::snippet, "-q.qc"});
  EXPECT_EQ(snippet.status, 0);
  EXPECT_EQ(snippet.report.substr(kBanner.size(), 21), "traksort -- -q.qc \n\n\n");
  EXPECT_NE(snippet.report.find("2 sorted/renumbered waypoints written to -q.out"), std::string::npos)
      << snippet.report;
}

// A large input read in memory gives every statement: the reader on
// memory must not stop after the first part.
TEST(Tidy, ReadsALargeInputWhole) {
  std::string input = "pre\n";
  for (int i = 0; i < 40000; ++i) {
    input += "\t\tSpawnWaypointNum('" + std::to_string(i) + " 2 3', 1, " + std::to_string(i) + ", 0);\n";
  }
  const TidyResult got = tidy(input, TidyOptions{});
  EXPECT_EQ(got.status, 0);
  EXPECT_NE(got.report.find("\n40000 waypoints read."), std::string::npos) << got.report;
  EXPECT_EQ(got.warnings, "");
}

}  // namespace
