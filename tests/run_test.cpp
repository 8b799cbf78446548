// End-to-end tests: the built tool on real files in a temporary folder,
// comparing console output, exit status and output bytes.
#include <gtest/gtest.h>

#include <algorithm>
#include <regex>
#include <string>
#include <vector>

#include "tool.h"

namespace {

// Runs the built tool on small files in temporary folders and compares what it prints, its exit
// status and the files it leaves with expected text built here. The snippet and its expected
// output are shared by most tests, with the increment, or 0 for none, choosing the expected form.
// Table-driven tests hand their cases to a loop that sets up the folder, runs the tool and checks
// the result. Cases about file contents compare console and output bytes, while cases about
// options also compare standard error and the full folder listing.
const std::string kRefused = "Renumbering increment must be 1 to 9.  Not renumbering.\n";

// Gives the message for an accepted increment. Zero stands for no renumbering and yields an empty
// string, so callers can add the result without a test.
std::string renumbering(int numinc) {
  return numinc == 0 ? "" : "\nWaypoints will be renumbered in increments of " + std::to_string(numinc) + ".\n";
}

// Builds a statement as the tool writes it. The arguments go in verbatim, so the caller supplies
// the quotes, the commas and the one-decimal coordinates.
std::string stmt(const std::string& args) { return "\t\tSpawnWaypointNum(" + args + ");\n"; }

// A small snippet: a preamble, three statements of two teams out of order,
// a comment between them and the end of the script function.
const std::string kPreamble = "void() SpawnTestWaypoints =\n{\n\tif (mapname == \"test\")\n\t{\n";
const std::string kSnippet = kPreamble +
                             "\t\tSpawnWaypointNum('1 2 3', 2, 5, 0);\n"
                             "\t\t// team one\n"
                             "\t\tSpawnWaypointNum('4 5 6', 1, 9, 0);\n"
                             "\t\tSpawnWaypointNum('7 8 9', 1, 4, 0);\n"
                             "\t\treturn TRUE;\n"
                             "\t}\n"
                             "};\n";

// The output expected for the snippet, with CR LF line ends. The statements come sorted by team,
// then by number, and the comment between them is gone.
std::string snippetout(int numinc) {
  // Without an increment the original numbers stay and no blank line separates the teams.
  if (numinc == 0) {
    return crlf(kPreamble + stmt("'7.0 8.0 9.0', 1, 4, 0") + stmt("'4.0 5.0 6.0', 1, 9, 0") +
                stmt("'1.0 2.0 3.0', 2, 5, 0") + kTrailer);
  }
  // With an increment a blank line precedes each team and numbering restarts at 0 in each. For 3,
  // team 1 gets 0 and 3 in place of 4 and 9, and team 2 gets 0 in place of 5.
  return crlf(kPreamble + "\n" + stmt("'7.0 8.0 9.0', 1, 0, 0") +
              stmt("'4.0 5.0 6.0', 1, " + std::to_string(numinc) + ", 0") + "\n" + stmt("'1.0 2.0 3.0', 2, 0, 0") +
              kTrailer);
}

TEST(Run, NoArgumentShowsUsage) {
  TempDir dir;
  Outcome o = runtool(dir.path, {});
  EXPECT_EQ(o.status, 1);
  EXPECT_EQ(o.console, head({}) + kUsage) << "standard error: " << o.errors;
  EXPECT_TRUE(listing(dir.path).empty());
}

TEST(Run, AnIncrementOfOneToNineRenumbersAndAnyOtherIsRefused) {
  struct Case {
    const char* name;
    std::vector<std::string> extra;  // arguments after the input name
    std::string messages;            // between the echo and the count line
    // Zero both when no increment is given and when it is refused, because a refused one still
    // leaves a sorted file and exit status 0.
    int numinc;                      // used for the output
  };
  // 65537 is 65536 + 1, so storing it in 16 bits before the range check would turn it into a valid
  // 1. The last two rows show that a further argument turns the increment off altogether: 2 does
  // not renumber and 12 is not even refused.
  const Case cases[] = {
      {"none", {}, "", 0},
      {"0", {"0"}, "", 0},
      {"1", {"1"}, renumbering(1), 1},
      {"9", {"9"}, renumbering(9), 9},
      {"12 is refused", {"12"}, kRefused, 0},
      {"-1 is refused", {"-1"}, kRefused, 0},
      {"65537 is refused, not wrapped to 1", {"65537"}, kRefused, 0},
      {"a word reads as 0", {"word"}, "", 0},
      {"3x reads as 3", {"3x"}, renumbering(3), 3},
      {"three arguments: ignored", {"2", "extra"}, "", 0},
      {"three arguments: no refusal either", {"12", "extra"}, "", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    writefile(dir / "ways.txt", kSnippet);
    std::vector<std::string> args = {"ways.txt"};
    args.insert(args.end(), c.extra.begin(), c.extra.end());
    Outcome o = runtool(dir.path, args);
    EXPECT_EQ(o.status, 0);
    // Standard error is only shown when the comparison fails, not compared. The option cases
    // further down check it.
    EXPECT_EQ(o.console, head(args) + c.messages + counts(3, "ways.out")) << "standard error: " << o.errors;
    EXPECT_EQ(readfile(dir / "ways.out"), snippetout(c.numinc));
  }
}

TEST(Run, TheOutputNameReplacesTheFirstDotOfTheFileName) {
  struct Case {
    const char* in;
    const char* out;
  };
  // Only dots after the last slash count: maps.d/ways has none in its file name and gets .out
  // appended, while ./ways.txt is cut at the dot before txt. A leading dot counts too, so .ways
  // becomes .out.
  const Case cases[] = {
      {"WAYS", "WAYS.out"},         {"ways.txt", "ways.out"},           {"my.ways.txt", "my.out"},
      {"./ways.txt", "./ways.out"}, {"maps.d/ways", "maps.d/ways.out"}, {"maps.d/.ways", "maps.d/.out"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.in);
    TempDir dir;
    // Made for every row, since the rows with a path need the folder before their input can be
    // written.
    fs::create_directory(dir / "maps.d");
    writefile(dir / c.in, kSnippet);
    Outcome o = runtool(dir.path, {c.in});
    EXPECT_EQ(o.status, 0);
    EXPECT_EQ(o.console, head({c.in}) + counts(3, c.out)) << "standard error: " << o.errors;
    EXPECT_EQ(readfile(dir / c.out), snippetout(0));
    // The input must come through the run unchanged.
    EXPECT_EQ(readfile(dir / c.in), kSnippet);
  }
}

TEST(Run, ALongNameIsNeitherCutNorOverrun) {
  TempDir dir;
  // The names are 204 characters long, far beyond a short fixed buffer but within the 255 that
  // common file systems allow.
  std::string name = std::string(200, 'w') + ".txt";
  std::string outname = std::string(200, 'w') + ".out";
  writefile(dir / name, kSnippet);
  Outcome o = runtool(dir.path, {name, "1"});
  EXPECT_EQ(o.status, 0);
  EXPECT_EQ(o.console, head({name, "1"}) + renumbering(1) + counts(3, outname)) << "standard error: " << o.errors;
  EXPECT_EQ(readfile(dir / outname), snippetout(1));
}

// Inputs and the output they give, each run without an increment.
struct FileCase {
  const char* name;
  std::string input;
  // The number of statements the report must count, including markers that carry no usable
  // arguments.
  std::size_t statements;
  // The exact bytes expected, so line ends must already be CR LF here.
  std::string output;
};

// Runs each case in a folder of its own, so no output of an earlier case can satisfy a later one.
// The input is compared again afterwards to show that it was left alone.
void runfilecases(const std::vector<FileCase>& cases) {
  for (const FileCase& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    writefile(dir / "in.qc", c.input);
    Outcome o = runtool(dir.path, {"in.qc"});
    EXPECT_EQ(o.status, 0);
    EXPECT_EQ(o.console, head({"in.qc"}) + counts(c.statements, "in.out")) << "standard error: " << o.errors;
    EXPECT_EQ(readfile(dir / "in.out"), c.output);
    EXPECT_EQ(readfile(dir / "in.qc"), c.input);
  }
}

TEST(Run, PreambleAndWhatIsDropped) {
  // The input form of a statement, paired with the form written for it in w1: the coordinates gain
  // a decimal, the rest stays.
  const std::string s1 = "\t\tSpawnWaypointNum('1 2 3', 1, 2, 0);\n";
  const std::string w1 = stmt("'1.0 2.0 3.0', 1, 2, 0");
  // 209 characters with its line end, so it spans three pieces of up to 79 that must join again
  // without a break.
  const std::string longline = "// " + std::string(200, '=') + " long\n";
  const std::string pad(90, ' ');
  // Lines are handled in pieces of at most 79 characters, and a marker counts only when it lies
  // whole within one. After 63 dashes its 16 characters end exactly at 79 and it is found. After
  // 71 characters only its first 8 fit, so neither piece holds it and the line is copied as
  // preamble. After 92 characters the first piece, two slashes and 77 blanks, is preamble without
  // a line end, and the statement follows directly. A marker without arguments gives zeros and an
  // empty last argument. The explicit length 7 keeps the NUL from ending the string early.
  runfilecases({
      {"empty input: the trailer alone", "", 0, crlf(kTrailer)},
      {"no statement: copied whole", "line one\n\nline three\n", 0, crlf("line one\n\nline three\n" + kTrailer)},
      {"no line end at the end", "only line", 0, crlf("only line" + kTrailer)},
      {"lines between and after statements are dropped", "pre\n" + s1 + "// between\n\n" + s1 + "after\n}\n", 2,
       crlf("pre\n" + w1 + w1 + kTrailer)},
      {"a long preamble line comes out whole", longline + s1, 1, crlf(longline + w1 + kTrailer)},
      {"a marker in a comment is a statement", "pre\n// SpawnWaypointNum is below\n" + s1, 2,
       crlf("pre\n" + stmt("'0.0 0.0 0.0', 0, 0, ") + w1 + kTrailer)},
      {"a marker beyond column 79: its first piece is preamble", "//" + pad + "SpawnWaypointNum\n" + s1, 2,
       crlf("//" + pad.substr(0, 77) + stmt("'0.0 0.0 0.0', 0, 0, ") + w1 + kTrailer)},
      {"a marker that ends the input", "pre\nSpawnWaypointNum", 1,
       crlf("pre\n" + stmt("'0.0 0.0 0.0', 0, 0, ") + kTrailer)},
      {"a marker that ends a piece of 79 characters", "pre\n" + std::string(63, '-') + "SpawnWaypointNum\n" + s1, 2,
       crlf("pre\n" + stmt("'0.0 0.0 0.0', 0, 0, ") + w1 + kTrailer)},
      {"a marker split between two pieces is found in neither", "//" + std::string(69, '-') + "SpawnWaypointNum\n", 0,
       crlf("//" + std::string(69, '-') + "SpawnWaypointNum\n" + kTrailer)},
      {"bytes above 127 and NUL are copied", std::string("caf\xe9\0\xff\n", 7) + s1, 1,
       crlf(std::string("caf\xe9\0\xff\n", 7) + w1 + kTrailer)},
  });
}

TEST(Run, LineEndsCarriageReturnsAndCtrlZAsDosTextReadsThem) {
  const std::string lf = "pre\n\t\tSpawnWaypointNum('1 2 3', 1, 2, 0);\n";
  const std::string out = crlf("pre\n" + stmt("'1.0 2.0 3.0', 1, 2, 0") + kTrailer);
  // Carriage returns vanish wherever they stand, and the character 0x1a ends the input even in
  // mid-line, so "mo" is followed directly by the trailer. Text such as -into only resembles
  // infinity and reads as a plain 0.0. A last argument without a closing parenthesis runs on
  // through its line end, which then appears in the output before the tool's own ending.
  runfilecases({
      {"LF input", lf, 1, out},
      {"CR LF input", crlf(lf), 1, out},
      {"stray CRs are dropped", "p\rre\r\r\n\t\tSpawnWaypointNum('1 2 3',\r 1, 2, 0);\r\n", 1, out},
      {"Ctrl-Z ends the input", lf + "\x1a\t\tSpawnWaypointNum('4 5 6', 1, 1, 0);\n", 1, out},
      {"Ctrl-Z inside the preamble", "pre\nmo\x1are\n", 0, crlf("pre\nmo" + kTrailer)},
      {"no number reads as 0, NaN and infinity keep their sign",
       "\t\tSpawnWaypointNum('-into -nan -inf', 1, 2, 0);\n\t\tSpawnWaypointNum('- nan(12) infinity', 1, 3, 0);\n", 2,
       crlf(stmt("'0.0 -nan -inf', 1, 2, 0") + stmt("'0.0 nan inf', 1, 3, 0") + kTrailer)},
      {"a last argument that keeps its line end", "\t\tSpawnWaypointNum('1 2 3', 1, 2, 0;\r\n", 1,
       crlf(stmt("'1.0 2.0 3.0', 1, 2, 0;\n") + kTrailer)},
  });
}

TEST(Run, MoreThan256Statements) {
  TempDir dir;
  std::string in = "pre\n";
  // Numbers run downwards and teams rotate, so the input is in reverse order and the teams are
  // fully interleaved.
  for (int i = 2999; i >= 0; --i) {
    in += "\t\tSpawnWaypointNum('1 2 3', " + std::to_string(i % 3) + ", " + std::to_string(i) + ", 0);\n";
  }
  std::string want = "pre\n";
  for (int team = 0; team < 3; ++team) {
    want += "\n";
    // The loop steps through one team's original numbers in rising order, 1000 for each team. Only
    // the position k reaches the output, so the new numbers run from 0 to 999 * 7 = 6993.
    for (int i = team, k = 0; i < 3000; i += 3, ++k) {
      want += stmt("'1.0 2.0 3.0', " + std::to_string(team) + ", " + std::to_string(k * 7) + ", 0");
    }
  }
  writefile(dir / "big.qc", in);
  Outcome o = runtool(dir.path, {"big.qc", "7"});
  EXPECT_EQ(o.status, 0);
  EXPECT_EQ(o.console, head({"big.qc", "7"}) + renumbering(7) + counts(3000, "big.out"))
      << "standard error: " << o.errors;
  EXPECT_EQ(readfile(dir / "big.out"), crlf(want + kTrailer));
}

TEST(Run, AnExistingOutputIsReplaced) {
  TempDir dir;
  writefile(dir / "ways.txt", kSnippet);
  // Much longer than the new output, so a file that was overwritten without being truncated would
  // show leftover bytes at its end.
  writefile(dir / "ways.out", std::string(100000, 'o'));
  Outcome o = runtool(dir.path, {"ways.txt"});
  EXPECT_EQ(o.status, 0);
  EXPECT_EQ(readfile(dir / "ways.out"), snippetout(0));
}

TEST(Run, TheBundledExample) {
  TempDir dir;
  // Works on a copy because the output is written beside the input, which would otherwise be the
  // examples folder.
  fs::copy_file(fs::path(EXAMPLES_DIR) / "e1m3.qc", dir / "e1m3.qc");
  Outcome o = runtool(dir.path, {"e1m3.qc", "1"});
  EXPECT_EQ(o.status, 0);
  EXPECT_EQ(o.console, head({"e1m3.qc", "1"}) + renumbering(1) + counts(8, "e1m3.out"))
      << "standard error: " << o.errors;
  EXPECT_EQ(readfile(dir / "e1m3.out"), readfile(fs::path(EXAMPLES_DIR) / "e1m3.expected"));
}

TEST(Run, HelpAndVersion) {
  TempDir dir;
  // The last row names a file that does not exist here: help must win over the remaining arguments
  // and still exit with 0.
  for (std::vector<std::string> args : {std::vector<std::string>{"--help"}, {"-h"}, {"-h", "ways.txt", "1"}}) {
    SCOPED_TRACE(args[0] + " with " + std::to_string(args.size() - 1) + " more");
    Outcome o = runtool(dir.path, args);
    EXPECT_EQ(o.status, 0);
    // Only the start is compared, as the option list follows the usage. A mismatch ends the test
    // at once, since the checks below read that same text.
    ASSERT_EQ(o.console.compare(0, head(args).size() + kUsage.size(), head(args) + kUsage), 0) << o.console;
    // Every option has a line of its own: the option, then its description
    // after two blanks or more. Each line fits 79 characters.
    for (const char* option : {"-o NAME", "-q, --quiet", "--check", "-h, --help", "--version", "--", "increment"}) {
      // (No option holds a character that a regular expression reads otherwise.)
      EXPECT_TRUE(std::regex_search(o.console, std::regex("\n  " + std::string(option) + "  +[^ \n]"))) << option;
    }
    std::string::size_type start = 0;
    // Measures each line without its line end; the search stops after the last line feed.
    for (std::string::size_type end; (end = o.console.find('\n', start)) != std::string::npos; start = end + 1) {
      EXPECT_LE(end - start, 79u) << o.console.substr(start, end - start);
    }
    EXPECT_EQ(o.errors, "");
  }
  // Neither the missing file nor the unknown option after --version may cause an error, and the
  // command line is not echoed as it is for help.
  for (std::vector<std::string> args : {std::vector<std::string>{"--version"}, {"--version", "ways.txt", "-x"}}) {
    SCOPED_TRACE(args.size() == 1 ? "--version alone" : "--version with more");
    Outcome o = runtool(dir.path, args);
    EXPECT_EQ(o.status, 0);
    EXPECT_EQ(o.console, "TRAKSORT 1.0.0\nCopyright (c) 2026 The TRAKSORT Authors.  MIT License.\n")
        << "standard error: " << o.errors;
  }
  EXPECT_TRUE(listing(dir.path).empty());

  // A file of such a name can still be given with a path.
  writefile(dir / "--help", kSnippet);
  // The argument no longer begins with a dash, so it is taken as a file name. That name holds no
  // dot, so .out is appended to it.
  Outcome o = runtool(dir.path, {"./--help"});
  EXPECT_EQ(o.status, 0);
  EXPECT_EQ(readfile(dir / "./--help.out"), snippetout(0));
}

// The snippet's comment between statements is dropped.
std::string dropped(const std::string& name) { return name + ":6: warning: line dropped: // team one\n"; }

const std::string kUnknown = "traksort: unknown option '-x'\nTry 'traksort --help'.\n";

// A run of the snippet with options, and what it must give.
struct OptionCase {
  const char* name;
  std::vector<std::string> args;
  const char* stdinfile;  // a file of the folder on standard input
  std::string console;    // standard output; "" for none
  std::string errors;     // standard error
  int status;
  // Names and bytes of the files that must exist after the run. An empty list means that the tool
  // may create none.
  std::vector<std::pair<std::string, std::string>> files;  // besides ways.txt
};

// Runs each case on a fresh copy of the snippet and checks both streams, the status and the exact
// set of files, so an unexpected extra file fails the case as well.
void runoptioncases(const std::vector<OptionCase>& cases) {
  for (const OptionCase& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    writefile(dir / "ways.txt", kSnippet);
    for (const auto& [name, bytes] : c.files) {
      // This name is an input of its case and must exist before the run. The other listed files
      // are for the tool to create, so writing them here would hide a missing output.
      if (name == "-w.txt") writefile(dir / name, bytes);
    }
    RunSetup setup;
    setup.stdinfile = c.stdinfile;
    // A search backwards from position 0 can only match at the very start, which makes this a test
    // for a prefix.
    setup.outputonstdout = c.console.rfind(crlf(kPreamble), 0) == 0;  // the tidy snippet, not a report
    Outcome o = runtool(dir.path, c.args, setup);
    EXPECT_EQ(o.console, c.console) << "standard error: " << o.errors;
    EXPECT_EQ(o.errors, anyreason(c.errors));
    EXPECT_EQ(o.status, c.status);
    std::vector<std::string> names = {"ways.txt"};
    for (const auto& [name, bytes] : c.files) {
      names.push_back(name);
      EXPECT_EQ(readfile(dir / name), bytes) << name;
    }
    // The listing is compared in order, and names such as -w.out sort before ways.txt, which was
    // added first.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(listing(dir.path), names);
    // Matters most where the output is aimed at the input itself: the refusal must come before
    // anything is written to it.
    EXPECT_EQ(readfile(dir / "ways.txt"), kSnippet);
  }
}

TEST(Run, StandardInputOutputAndDashOChooseWhereTheOutputGoes) {
  // When the tidy text goes to standard output, the echo and the count are left out so that only
  // the script is there; with -o NAME they come back. The last case shows that the input file is
  // recognised even when it arrives as standard input and its name is not on the command line.
  const std::vector<OptionCase> cases = {
      {"standard input to standard output", {"-"}, "ways.txt", snippetout(0), dropped("-"), 0, {}},
      {"standard input with an increment", {"-", "2"}, "ways.txt", snippetout(2), dropped("-"), 0, {}},
      {"-o NAME",
       {"-o", "tidy.qc", "ways.txt"},
       nullptr,
       head({"-o", "tidy.qc", "ways.txt"}) + counts(3, "tidy.qc"),
       dropped("ways.txt"),
       0,
       {{"tidy.qc", snippetout(0)}}},
      {"-o - writes standard output", {"-o", "-", "ways.txt", "1"}, nullptr, snippetout(1), dropped("ways.txt"), 0, {}},
      {"-o NAME with standard input: the report as usual",
       {"-o", "tidy.qc", "-"},
       "ways.txt",
       head({"-o", "tidy.qc", "-"}) + counts(3, "tidy.qc"),
       dropped("-"),
       0,
       {{"tidy.qc", snippetout(0)}}},
      {"-- before a name that begins with -",
       {"--", "-w.txt"},
       nullptr,
       head({"--", "-w.txt"}) + counts(3, "-w.out"),
       dropped("-w.txt"),
       0,
       {{"-w.txt", kSnippet}, {"-w.out", snippetout(0)}}},
      {"-o onto the input",
       {"-o", "ways.txt", "ways.txt"},
       nullptr,
       head({"-o", "ways.txt", "ways.txt"}) + "Unable to open output file ways.txt: it is the input file.\n\n",
       "",
       1,
       {}},
      {"-o onto standard input's file",
       {"-o", "ways.txt", "-"},
       "ways.txt",
       head({"-o", "ways.txt", "-"}) + "Unable to open output file ways.txt: it is the input file.\n\n",
       "",
       1,
       {}},
  };
  runoptioncases(cases);
}

TEST(Run, QuietAndCheckLeaveTheConsoleEmpty) {
  const std::string quietfail =
      "Unable to open input file missing.txt.\n\ntraksort: missing.txt: No such file or directory\n";
  // Messages that would stand on the console move to standard error, the refusal ahead of the
  // warning. With --check the dropped line alone makes the status 1, and no ways.out may appear.
  const std::vector<OptionCase> cases = {
      {"-q: no report", {"-q", "ways.txt", "3"}, nullptr, "", dropped("ways.txt"), 0, {{"ways.out", snippetout(3)}}},
      {"--quiet and a refused increment",
       {"--quiet", "ways.txt", "12"},
       nullptr,
       "",
       kRefused + dropped("ways.txt"),
       0,
       {{"ways.out", snippetout(0)}}},
      {"-q with an error: the message on standard error", {"-q", "missing.txt"}, nullptr, "", quietfail, 1, {}},
      {"--check: no file", {"--check", "ways.txt"}, nullptr, "", dropped("ways.txt"), 1, {}},
  };
  runoptioncases(cases);
}

TEST(Run, ACommandLineInErrorGetsTheUsage) {
  // A plain run echoes the command line with the usage on the console and exits with 1. With
  // --check or --diff the console stays empty and the status is 2, because 1 already means that a
  // check found something to warn about.
  const std::vector<OptionCase> cases = {
      {"an unknown option", {"-x", "ways.txt"}, nullptr, head({"-x", "ways.txt"}) + kUsage, kUnknown, 1, {}},
      {"-o without a name", {"-o"}, nullptr, head({"-o"}) + kUsage, "traksort: option '-o' needs a file name\n", 1, {}},
      // A check whose command line is in error tells that from warnings.
      // The runs over many files get their own usage lines, which end by
      // pointing to --help.
      {"--check with an unknown option",
       {"--check", "-x", "ways.txt"},
       nullptr,
       "",
       "traksort: unknown option '-x'\n" + kScriptUsage,
       2,
       {}},
      {"--diff with an unknown option",
       {"--diff", "-x", "ways.txt"},
       nullptr,
       "",
       "traksort: unknown option '-x'\n" + kScriptUsage,
       2,
       {}},
  };
  runoptioncases(cases);
}

}  // namespace
