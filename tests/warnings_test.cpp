// End-to-end tests of the warnings on standard error: each line the output
// does not carry as written gets one, in the form NAME:LINE: warning: TEXT,
// and regular lines get none. The console, the status and the output bytes
// of a run stay as they are without warnings.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tool.h"

namespace {

std::string warning(int line, const std::string& text) {
  return "in.qc:" + std::to_string(line) + ": warning: " + text + "\n";
}

// The warnings of `--check` on `input`, checking its status and that it
// creates no file.
std::string checkwarnings(const std::string& input, const std::vector<std::string>& extra = {}) {
  TempDir dir;
  writefile(dir / "in.qc", input);
  std::vector<std::string> args = {"--check", "in.qc"};
  args.insert(args.end(), extra.begin(), extra.end());
  Outcome o = runtool(dir.path, args);
  EXPECT_EQ(o.console, "");
  EXPECT_EQ(o.status, o.errors.empty() ? 0 : 1);
  EXPECT_EQ(listing(dir.path), std::vector<std::string>{"in.qc"});
  return o.errors;
}

TEST(Warnings, EachIrregularStatementGetsOneThatSaysHowItIsWritten) {
  struct Case {
    const char* line;  // the second line of the input, after "pre"
    std::string text;  // its warning
  };
  const Case cases[] = {
      // Fields shifted, missing or extra.
      {"\tSpawnWaypointNum( '512 -64 24' , 1 , 3 , 0 ) ;",
       "blank between the vector and its comma shifts the fields; "
       "written as SpawnWaypointNum('512.0 -64.0 24.0', 0, 1, 3);"},
      {"\t\tSpawnWaypointNum('480\t-64\t24', 1, 1, 0)",
       "tab inside the vector; written as SpawnWaypointNum('480.0 1.0 1.0', 0, 0, );"},
      {"\tSpawnWaypointNum('100 200', 2);",
       "2 arguments, not 4; written as SpawnWaypointNum('100.0 200.0 2.0', 0, 0, );"},
      {"\tSpawnWaypointNum();", "no arguments; written as SpawnWaypointNum('0.0 0.0 0.0', 0, 0, );"},
      {"\tSpawnWaypointNum('0x1p200 0 0', 1, 2, 0);",
       "coordinate 0x1p200 is written as inf; written as SpawnWaypointNum('inf 0.0 0.0', 1, 2, 0);"},
      {"\tSpawnWaypointNum('1 2 3', 1, 2, 0, 5);",
       "5 arguments, not 4; written as SpawnWaypointNum('1.0 2.0 3.0', 1, 2, 0,);"},
      {"\tSpawnWaypointNum('1 2', 1, 2, 0);",
       "vector of 2 numbers, not 3; written as SpawnWaypointNum('1.0 2.0 1.0', 0, 0, );"},
      {"\tSpawnWaypointNum('1 2 3 4', 1, 2, 0);",
       "vector of 4 numbers, not 3; written as SpawnWaypointNum('1.0 2.0 3.0', 1, 2, 0);"},
      {"\tSpawnWaypointNum(\"32 32 32\", 2, 6, 0);",
       "double quotes around the vector; written as SpawnWaypointNum('0.0 0.0 0.0', 0, 0, );"},
      {"\tSpawnWaypointNum(1 2 3, 1, 2, 0);", "no quoted vector; written as SpawnWaypointNum('0.0 0.0 0.0', 0, 0, );"},
      {"\tSpawnWaypointNum '1 2 3', 1, 2, 0;",
       "no opening parenthesis; written as SpawnWaypointNum('1.0 2.0 3.0', 1, 2, 0;\\n);"},
      {"\tSpawnWaypointNum('10 20 30', 1, 4, 0",
       "no closing parenthesis; written as SpawnWaypointNum('10.0 20.0 30.0', 1, 4, 0\\n);"},
      {"\tSpawnWaypointNum('1 2 3', 1, 2, CAMP | DUCK);",
       "last argument 'CAMP | DUCK' is read as 'CAMP'; written as SpawnWaypointNum('1.0 2.0 3.0', 1, 2, CAMP);"},

      {"\tSpawnWaypointNum('1 2 3', 1, 2, );",
       "empty last argument; written as SpawnWaypointNum('1.0 2.0 3.0', 1, 2, ;\\n);"},
      // Numbers not read whole, held at a bound, or changed by single precision.
      {"\tSpawnWaypointNum('1O0 2 3', 1, 2, 0);",
       "coordinate '1O0' is not read whole; written as SpawnWaypointNum('1.0 2.0 3.0', 1, 2, 0);"},
      {"\tSpawnWaypointNum('1 2 3', 7x, 2, 0);",
       "team '7x' is not read whole; written as SpawnWaypointNum('1.0 2.0 3.0', 7, 2, 0);"},
      {"\tSpawnWaypointNum('1 2 3', 1, 99999999999, 0);",
       "number 99999999999 is held at 2147483647; written as SpawnWaypointNum('1.0 2.0 3.0', 1, 2147483647, 0);"},
      {"\tSpawnWaypointNum('16777217 2 3', 1, 2, 0);",
       "coordinate 16777217 is written as 16777216.0; written as SpawnWaypointNum('16777216.0 2.0 3.0', 1, 2, 0);"},
      {"\tSpawnWaypointNum('1e39 2 3', 1, 2, 0);",
       "coordinate 1e39 is written as inf; written as SpawnWaypointNum('inf 2.0 3.0', 1, 2, 0);"},
      {"\tSpawnWaypointNum('0.26 2 3', 1, 2, 0);", ""},  // rounding to one decimal is no change
      // A line longer than a piece.
      {"\t\tSpawnWaypointNum('1000.25 2000.5 3000.75', 1, 4, CAMP_AND_DUCK_FLAG_LONG_TEXT_MORE);",
       "line longer than 79 characters; it is read in pieces of 79; "
       "written as SpawnWaypointNum('1000.2 2000.5 3000.8', 1, 4, CAMP_AND_DUCK_FLAG_LONG_TEXT);"},
      // Comments, and text around the statement.
      {"//SpawnWaypointNum('0 0 0', 9, 9, 0);  disabled",
       "statement in a comment is written as a live statement; written as SpawnWaypointNum('0.0 0.0 0.0', 9, 9, 0);"},
      {"\t/* SpawnWaypointNum('1 2 3', 1, 2, 0); */",
       "statement in a comment is written as a live statement; written as SpawnWaypointNum('1.0 2.0 3.0', 1, 2, 0);"},
      // An escaped quote does not end a string: what it holds is no comment.
      {"\tSpawnWaypointNum('1 2 3', 1, 2, \"a \\\" /*\");",
       "last argument '\"a \\\" /*\"' is read as '\"a'; written as SpawnWaypointNum('1.0 2.0 3.0', 1, 2, \"a);"},
      {"\tSpawnWaypointNum('1 2 3', 1, 2, a/*b*/);",
       "comment inside the statement; written as SpawnWaypointNum('1.0 2.0 3.0', 1, 2, a/*b*/);"},
      {"\tSpawnWaypointNum('1 2 3', 1, 2, 0); SpawnWaypointNum('4 5 6', 1, 3, 0);",
       "second statement on the line is dropped: 'SpawnWaypointNum('4 5 6', 1, 3, 0);'; "
       "written as SpawnWaypointNum('1.0 2.0 3.0', 1, 2, 0);"},
      {"\tSpawnWaypointNum('1 2 3', 1, 2, 0); // was SpawnWaypointNum('1 2 3', 1, 9, 0);",
       "text after the statement is dropped: '// was SpawnWaypointNum('1 2 3', 1, 9, 0);'; "
       "written as SpawnWaypointNum('1.0 2.0 3.0', 1, 2, 0);"},
      {"\tSpawnWaypointNum('1 2 3', 1, 2, 0); // the ledge",
       "text after the statement is dropped: '// the ledge'; written as SpawnWaypointNum('1.0 2.0 3.0', 1, 2, 0);"},
      {"\tif (x) SpawnWaypointNum('1 2 3', 1, 2, 0);",
       "text before the statement is dropped: 'if (x)'; written as SpawnWaypointNum('1.0 2.0 3.0', 1, 2, 0);"},
      {"\xef\xbb\xbf\tSpawnWaypointNum('1 2 3', 1, 2, 0);",
       "text before the statement is dropped: '\\xef\\xbb\\xbf'; written as SpawnWaypointNum('1.0 2.0 3.0', 1, 2, 0);"},
      // An unusual byte that splits a vector or a number is named.
      {"\tSpawnWaypointNum('32\xc2\xa0"
       "32 32', 1, 2, 0);",
       "vector of 2 numbers, not 3; it holds a non-breaking space (\\xc2\\xa0); "
       "written as SpawnWaypointNum('32.0 32.0 1.0', 0, 0, );"},
      {"\tSpawnWaypointNum('1 2 3', 1\xc2\xa0"
       "5, 2, 0);",
       "team '1\\xc2\\xa05' is not read whole; it holds a non-breaking space (\\xc2\\xa0); "
       "written as SpawnWaypointNum('1.0 2.0 3.0', 1, 2, 0);"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    std::string input = std::string("pre\n") + c.line + "\n";
    EXPECT_EQ(checkwarnings(input), c.text.empty() ? "" : warning(2, c.text));
  }
}

TEST(Warnings, RegularStatementsGetNone) {
  const char* const lines[] = {
      "\t\tSpawnWaypointNum('100.0 -200.5 24.0', 1, 7, 0);",       // the form the tool writes
      "\t\tSpawnWaypointNum('100  -200.5   24 ', 1,  7,   0  );",  // runs of blanks where they are skipped
      "\t\tSpawnWaypointNum (  '100 -200.5 24', 1, 7, 0) ;",
      "\t\tSpawnWaypointNum('100 -200.5 24',1,7,0);",                   // no blanks at all
      "    SpawnWaypointNum('100 -200.5 24', 1, 7, 0);",                // spaces as indent
      "\t\tSpawnWaypointNum('100 -200.5 24', 1, 7, 0)",                 // no semicolon
      "\t\tSpawnWaypointNum('1e2 +2.5E1 -.5', -1, +7, 0);",             // exponent and signed coordinates
      "\t\tSpawnWaypointNum('-1120.25 640 -88.5', 1, 12, CAMP|DUCK);",  // a tie, a flag expression
      "\t\tSpawnWaypointNum('0.15 24.05 -0.04', 1, 0, JUMP);",
      "\t\tSpawnWaypointNum('1 2 3', 1, 2, 0);   ",            // trailing blanks
      "\t\tSpawnWaypointNum('0x10 -0x1.1p-4 inf', 1, 2, 0);",  // other spellings the C library reads whole
      "\t\tSpawnWaypointNum('1 2 3', 1, 2,\t0);",              // white space around the last argument
      "\t\tSpawnWaypointNum('1 2 3', 1, 2, 0\t);",
  };
  for (const char* line : lines) {
    SCOPED_TRACE(line);
    EXPECT_EQ(checkwarnings(std::string("pre\n") + line + "\n"), "");
  }
}

TEST(Warnings, DroppedLines) {
  const std::string s = "\t\tSpawnWaypointNum('1 2 3', 1, 2, 0);\n";
  // Lines before the first statement are copied; blank lines and the
  // closing lines the trailer stands for are no loss.
  EXPECT_EQ(checkwarnings("// heading\n/* open\nstill open */\n" + s + "\n  \t\n\t\treturn TRUE;\n\t}\n};\n"), "");
  EXPECT_EQ(checkwarnings(s + "\t\t// the ledge\n" + s + "\tif (mapname == \"e1m4\")\n\t{\n"),
            warning(2, "line dropped: // the ledge") + warning(3, "team 1 number 2 also at line 1") +
                warning(3, "same position as line 1") + warning(4, "line dropped: if (mapname == \"e1m4\")") +
                warning(5, "line dropped: {"));
  // A block comment is followed across lines: the statement inside it is
  // a live statement in the output.
  EXPECT_EQ(checkwarnings(s + "/*\n" + s + "*/\n"),
            warning(2, "line dropped: /*") +
                warning(3,
                        "statement in a comment is written as a live statement; written as "
                        "SpawnWaypointNum('1.0 2.0 3.0', 1, 2, 0);") +
                warning(3, "team 1 number 2 also at line 1") + warning(3, "same position as line 1") +
                warning(4, "line dropped: */"));
  // A statement that a piece boundary splits is no statement.
  EXPECT_EQ(checkwarnings(s + "//" + std::string(69, '-') + "SpawnWaypointNum('1 2 3', 1, 2, 0);\n"),
            warning(2, "statement split at column 79 is dropped"));
  // Control characters are written escaped; lines end at LF, CRs do not count.
  EXPECT_EQ(checkwarnings(s + "\r\n\x01odd\r\n"), warning(3, "line dropped: \\x01odd"));
}

TEST(Warnings, TheBundledExampleHasADroppedLineAndACopiedStatement) {
  TempDir dir;
  fs::copy_file(fs::path(EXAMPLES_DIR) / "e1m3.qc", dir / "e1m3.qc");
  Outcome o = runtool(dir.path, {"e1m3.qc", "1"});
  EXPECT_EQ(o.status, 0);
  EXPECT_EQ(o.errors,
            "e1m3.qc:10: warning: line dropped: // the bridge over the slime\n"
            "e1m3.qc:13: warning: team 1 number 3 also at line 12\n"
            "e1m3.qc:13: warning: same position as line 12\n");
  // The tool's own output, read again, gets none but the twin's, which it
  // still holds, renumbered, at the same position.
  o = runtool(dir.path, {"--check", "e1m3.out"});
  EXPECT_EQ(o.errors,
            "e1m3.out:11: warning: team 1 number 1 also at line 10\n"
            "e1m3.out:11: warning: same position as line 10\n");
  EXPECT_EQ(o.status, 1);
}

TEST(Warnings, AWordThatIsNoIncrementOrWordsAfterItAreWarnedOf) {
  // The words after the input name of a snippet run. (--check takes every
  // such word for an input but a last number: see the runs of several
  // inputs.)
  const std::string s = "\t\tSpawnWaypointNum('1 2 3', 1, 2, 0);\n";
  struct Case {
    std::vector<std::string> extra;
    std::string errors;
  };
  const Case cases[] = {
      {{"word"}, "traksort: warning: increment 'word' is not a number; not renumbering\n"},
      {{"2", "extra"}, "traksort: warning: arguments after the increment are ignored, and so is the increment\n"},
      {{"3x"}, ""},
      {{"0"}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.extra[0]);
    TempDir dir;
    writefile(dir / "in.qc", s);
    std::vector<std::string> args = {"-q", "in.qc"};
    args.insert(args.end(), c.extra.begin(), c.extra.end());
    Outcome o = runtool(dir.path, args);
    EXPECT_EQ(o.console, "");
    EXPECT_EQ(o.errors, c.errors);
    EXPECT_EQ(o.status, 0);
  }
}

// What a run could lose without a word on any one line: the end of the
// input, every statement, the waypoints of another map, or any statement.
TEST(Warnings, WhatNoLineShows) {
  const std::string s = "\t\tSpawnWaypointNum('1 2 3', 1, 2, 0);\n";
  const std::string s2 = "\t\tSpawnWaypointNum('4 5 6', 1, 3, 0);\n";
  const std::string s3 = "\t\tSpawnWaypointNum('7 8 9', 1, 4, 0);\n";
  const std::string open =
      "comment opened here is still open at the first statement: every statement is written inside it";
  struct Case {
    const char* name;
    std::string input;
    std::string errors;
  };
  const Case cases[] = {
      {"a Ctrl-Z in the middle", s + "\x1a" + "more text\n",
       warning(2, "input ends at a Ctrl-Z (end-of-file mark); 10 bytes after it are not read")},
      {"a Ctrl-Z within a line", s + "ab\x1a" + "c",
       warning(2, "line dropped: ab") +
           warning(2, "input ends at a Ctrl-Z (end-of-file mark); 1 byte after it is not read")},
      {"Ctrl-Z padding and white space after the end mark", s + "\x1a\x1a\x1a\r\n \t", ""},
      // The reader looks past the end mark no further than its buffer: the
      // rest of the file counts too.
      {"a Ctrl-Z, then more blanks than the reader's buffer holds, then text",
       s + "\x1a" + std::string(199990, ' ') + "more text\n",
       warning(2, "input ends at a Ctrl-Z (end-of-file mark); 200000 bytes after it are not read")},
      {"a comment of the preamble still open", "/* old:\n" + s + "*/\n" + s2,
       warning(1, open) + warning(3, "line dropped: */")},
      // A first statement line read in pieces: the pieces before the
      // statement are copied with the preamble, and what follows them on
      // that line is in a comment they open.
      {"a comment opened in the pieces copied before the first statement",
       "\t/* the form, one a waypoint, as the editor writes them:" + std::string(23, ' ') + " */ " + s.substr(2) + s2,
       warning(1, open) + warning(1,
                                  "line longer than 79 characters; it is read in pieces of 79; written as "
                                  "SpawnWaypointNum('1.0 2.0 3.0', 1, 2, 0);")},
      {"a line comment in the pieces copied before the first statement",
       "\t// the form, one a waypoint, as the editor writes them:" + std::string(24, ' ') + s.substr(2) + s2,
       warning(1,
               "comment before the statement is copied with the preamble: the first statement written is "
               "inside it") +
           warning(1,
                   "statement in a comment is written as a live statement; written as "
                   "SpawnWaypointNum('1.0 2.0 3.0', 1, 2, 0);")},
      {"a statement before the first whose marker crosses column 79",
       std::string(71, '.') + "SpawnWaypointNum('1 2 3', 3, 1, 0);\n" + s,
       warning(1, "statement split at column 79 is copied with the preamble: it is not ordered or renumbered")},
      {"a string with an escaped quote opens no comment", "bprint(\"say \\\"/*\\\"\\n\");\n" + s + s2, ""},
      {"a comment after a string is one", "bprint(\"\\\"\"); /* old waypoints:\n" + s + "*/\n",
       warning(1, open) + warning(3, "line dropped: */")},
      {"statements after dropped code", s + "}\nvoid() other =\n{\n" + s2 + s3,
       warning(3, "line dropped: void() other =") + warning(4, "line dropped: {") +
           warning(5,
                   "statement after dropped code: its waypoints are merged with those before it; "
                   "-i tidies each function's waypoints where they stand")},
      {"closing lines written otherwise", s + "\t\treturn (TRUE);\n\treturn TRUE ;\n\t} ;\n} ;\n", ""},
      {"closing lines without blanks", s + "\t\treturn(TRUE);\n\t};\n", ""},
      {"no statement", "x\n//" + std::string(69, '-') + "SpawnWaypointNum\n",
       "in.qc: warning: no SpawnWaypointNum statement\n"},
      {"an empty file", "", "in.qc: warning: no SpawnWaypointNum statement\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(checkwarnings(c.input), c.errors);
  }
}

// The careful reading at its edges: quotes and comments that meet, the
// quoting limit, long runs of blanks, a statement of exactly a piece.
TEST(Warnings, AtTheEdgesOfTheCarefulReading) {
  const std::string s = "\t\tSpawnWaypointNum('1 2 3', 1, 2, 0);\n";
  const std::string written = "; written as SpawnWaypointNum('1.0 2.0 3.0', 1, 2, 0);";
  const std::string blanks(70000, ' ');
  const std::string s2 = "\t\tSpawnWaypointNum('4 5 6', 1, 3, 0);\n";
  // 79 characters: the statement fills the first piece exactly.
  const std::string full = "\t\tSpawnWaypointNum('1 2 3', 1, 2, CAMP_AND_DUCK_AND_JUMP_AND_MORE_TEXT_HERE_X);";
  struct Case {
    const char* name;
    std::string input;
    std::string errors;
  };
  const Case cases[] = {
      {"a comment opener in quotes opens no comment", "x = '/*';\n" + s + s2, ""},
      {"a block comment closed and opened again", s2 + "/* a *//* b\n" + s + "*/\n",
       warning(2, "line dropped: /* a *//* b") +
           warning(3, "statement in a comment is written as a live statement" + written) +
           warning(4, "line dropped: */")},
      {"a dropped line of exactly the quoting limit", s + std::string(60, 'q') + "\n",
       warning(2, "line dropped: " + std::string(60, 'q'))},
      {"a dropped line just past it", s + std::string(61, 'q') + "\n",
       warning(2, "line dropped: " + std::string(60, 'q') + "...")},
      {"DEL",
       s + "a\x7f"
           "b\n",
       warning(2, "line dropped: a\\x7fb")},
      {"one argument", "\t\tSpawnWaypointNum('1 2 3');\n",
       warning(1, "1 argument, not 4; written as SpawnWaypointNum('1.0 2.0 3.0', 0, 0, );")},
      {"text past 64 KiB of blanks on a dropped line", s + blanks + "x\n", warning(2, "line dropped: x")},
      {"text past 64 KiB of blanks after a statement", "\t\tSpawnWaypointNum('1 2 3', 1, 2, 0);" + blanks + "y\n",
       warning(1, "text after the statement is dropped: 'y'" + written)},
      // Each piece a whole statement: both are written, nothing is lost.
      {"a statement padded to column 79, then a second one",
       "\t\tSpawnWaypointNum('1 2 3', 1, 2, 0);" + std::string(42, ' ') + "SpawnWaypointNum('4 5 6', 1, 3, 0);\n", ""},
      {"the second one cut at the end of its piece",
       "\t\tSpawnWaypointNum('1 2 3', 1, 2, 0);" + std::string(42, ' ') + "SpawnWaypointNum('4 5 6', 1, 3, " +
           std::string(50, 'x') + ");\n",
       warning(1, "line longer than 79 characters; it is read in pieces of 79" + written)},
      {"a statement of exactly 79 characters and a comment", full + " // note\n",
       warning(1,
               "text after the statement is dropped: '// note'; written as "
               "SpawnWaypointNum('1.0 2.0 3.0', 1, 2, CAMP_AND_DUCK_AND_JUMP_AND_MORE_TEXT_HERE_X);")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(checkwarnings(c.input), c.errors);
  }
}

// Twins, which renumbering gives one number, and statements shown as the
// output holds them.
TEST(Warnings, TwinsAndTheNumbersWritten) {
  const std::string input =
      "\t\tSpawnWaypointNum('1 2 3', 1, 5, 0);\n"
      "\t\tSpawnWaypointNum('4 5 6', 1, 9, 0);\n"
      "\t\tSpawnWaypointNum('7\t8\t9', 1, 7, 0);\n"
      "\t\tSpawnWaypointNum('9 9 9', 1, 5, 0);\n"
      "\t\tSpawnWaypointNum('8 8 8', 1, 5, 0);\n";
  const std::string twins = warning(4, "team 1 number 5 also at line 1") + warning(5, "team 1 number 5 also at line 1");
  EXPECT_EQ(checkwarnings(input),
            warning(3, "tab inside the vector; written as SpawnWaypointNum('7.0 1.0 7.0', 0, 0, );") + twins);
  // Numbers far apart: still the first copy named, on every later one.
  const std::string far =
      "\t\tSpawnWaypointNum('1 2 3', 1, 1000000000, 0);\n"
      "\t\tSpawnWaypointNum('2 2 3', 1, 5, 0);\n"
      "\t\tSpawnWaypointNum('3 2 3', 1, 1000000000, 0);\n"
      "\t\tSpawnWaypointNum('4 2 3', 1, -1000000000, 0);\n"
      "\t\tSpawnWaypointNum('5 2 3', 1, 1000000000, 0);\n";
  EXPECT_EQ(checkwarnings(far), warning(3, "team 1 number 1000000000 also at line 1") +
                                    warning(5, "team 1 number 1000000000 also at line 1"));
  // Renumbered, the statement is shown with the number it is written with.
  EXPECT_EQ(checkwarnings("\t\tSpawnWaypointNum('1 2 3', 1, 5, 0);\n\t\tSpawnWaypointNum('4 5 6', 1, 7,\t0 ;\n", {"2"}),
            warning(2, "no closing parenthesis; written as SpawnWaypointNum('4.0 5.0 6.0', 1, 2, \\t0);"));
}

// A warning or note that shows a statement after a twin's warning shows it
// with the number it is written with, and the twin names its earlier copy
// where it stands: as written for -i, as read for --check.
TEST(Warnings, AStatementShownPastATwinHasTheNumberWritten) {
  EXPECT_EQ(checkwarnings("\t\tSpawnWaypointNum('1 2 3', 1, 5, 0);\n"
                          "\t\tSpawnWaypointNum('4 5 6', 1, 5, 0);\n"
                          "\t\tSpawnWaypointNum('7 8 9', 1, 9,\t0 ;\n",
                          {"2"}),
            warning(2, "team 1 number 5 also at line 1") +
                warning(3, "no closing parenthesis; written as SpawnWaypointNum('7.0 8.0 9.0', 1, 2, \\t0);"));
  const std::string script =
      "void() m =\n{\n"
      "\tSpawnWaypointNum('1 1 1', 1, 9, 0);\n"
      "\tSpawnWaypointNum('2 2 2', 1, 5, 0);\n"
      "\tSpawnWaypointNum('3 3 3', 1, 5, 0);\n"
      "\tSpawnWaypointNum('4 4 4', 1, 7, 0); // c\n"
      "};\n";
  TempDir dir;
  writefile(dir / "in.qc", script);
  Outcome o = runtool(dir.path, {"--check", "-i", "in.qc", "3"});
  EXPECT_EQ(o.status, 1);
  EXPECT_EQ(o.errors, warning(5, "team 1 number 5 also at line 4"));
  o = runtool(dir.path, {"-i", "in.qc", "3"});
  EXPECT_EQ(o.status, 0);
  EXPECT_EQ(o.errors, warning(4, "team 1 number 5 also at line 3") +
                          "in.qc:5: note: fixed: comment after the statement kept; written as "
                          "SpawnWaypointNum('4.0 4.0 4.0', 1, 3, 0); // c\n");
  EXPECT_EQ(readfile(dir / "in.qc"),
            "void() m =\n{\n"
            "\tSpawnWaypointNum('2.0 2.0 2.0', 1, 0, 0);\n"
            "\tSpawnWaypointNum('3.0 3.0 3.0', 1, 0, 0);\n"
            "\tSpawnWaypointNum('4.0 4.0 4.0', 1, 3, 0); // c\n"
            "\tSpawnWaypointNum('1.0 1.0 1.0', 1, 6, 0);\n"
            "};\n");
  // Each statement a note shows on a line of two has its own number.
  writefile(dir / "two.qc",
            "void() m =\n{\n\tSpawnWaypointNum('1 1 1', 1, 5, 0); SpawnWaypointNum('2 2 2', 1, 6, 0);\n"
            "\tSpawnWaypointNum('3 3 3', 1, 4, 0);\n};\n");
  o = runtool(dir.path, {"-i", "two.qc", "2"});
  EXPECT_EQ(o.status, 0);
  EXPECT_EQ(o.errors,
            "two.qc:4: note: fixed: second statement on the line written as a statement of its own; written as "
            "SpawnWaypointNum('1.0 1.0 1.0', 1, 2, 0); and SpawnWaypointNum('2.0 2.0 2.0', 1, 4, 0);\n");
}

// A later statement of a team at the position an earlier one of that team
// has, as the output writes it: most often a line copied and given a new
// number but not the coordinates it was meant to have.
TEST(Warnings, SamePositionAsAnEarlierStatementOfItsTeam) {
  const auto at = [](const char* vector, int team, int number) {
    return "\t\tSpawnWaypointNum('" + std::string(vector) + "', " + std::to_string(team) + ", " +
           std::to_string(number) + ", 0);\n";
  };
  struct Case {
    const char* name;
    std::string input;
    std::string errors;
  };
  const Case cases[] = {
      {"one team, written alike", at("1 2 3", 1, 1) + at("4 5 6", 1, 2) + at("1.0 2 3.00", 1, 3),
       warning(3, "same position as line 1")},
      {"every later copy names the first", at("1 2 3", 1, 1) + at("1 2 3", 1, 2) + at("1 2 3", 1, 3),
       warning(2, "same position as line 1") + warning(3, "same position as line 1")},
      {"two teams at one place: none", at("1 2 3", 1, 1) + at("1 2 3", 2, 1), ""},
      {"written alike once rounded to one decimal", at("1.04 2 3", 1, 1) + at("1 2 3", 1, 2),
       warning(2, "same position as line 1")},
      {"a tie rounds to even as the writer does", at("0.25 2 3", 1, 1) + at("0.2 2 3", 1, 2),
       warning(2, "same position as line 1")},
      {"0.1 apart: none", at("1.1 2 3", 1, 1) + at("1 2 3", 1, 2), ""},
      {"-0.0 is written otherwise than 0.0: none", at("-0.04 2 3", 1, 1) + at("0 2 3", 1, 2), ""},
      {"a twin at the same place: both", at("1 2 3", 1, 1) + at("1 2 3", 1, 1),
       warning(2, "team 1 number 1 also at line 1") + warning(2, "same position as line 1")},
  };
  // In every mode: the snippet run, --fix, and a whole script, whose
  // statements here are one map.
  const std::vector<std::vector<std::string>> modes = {{"--check"}, {"--check", "--fix"}, {"--check", "-i"}};
  const auto check = [](const std::vector<std::string>& mode, const std::string& input) {
    TempDir dir;
    writefile(dir / "in.qc", input);
    std::vector<std::string> args = mode;
    args.emplace_back("in.qc");
    const Outcome o = runtool(dir.path, args);
    EXPECT_EQ(o.status, o.errors.empty() ? 0 : 1);
    return o.errors;
  };
  for (const std::vector<std::string>& mode : modes) {
    for (const Case& c : cases) {
      SCOPED_TRACE(mode.back() + ": " + c.name);
      EXPECT_EQ(check(mode, c.input), c.errors);
    }
  }
  // Two maps of a script may share a place; two blocks of one may not.
  const std::string a = at("1 2 3", 1, 1);
  const std::string b = at("1 2 3", 1, 2);
  EXPECT_EQ(check({"--check", "-i"}, "void() m1 =\n{\n" + a + "};\nvoid() m2 =\n{\n" + b + "};\n"), "");
  EXPECT_EQ(check({"--check", "-i"}, "void() m1 =\n{\n" + a + "\tdprint(\"x\");\n" + b + "};\n"),
            warning(5, "same position as line 3"));
}

TEST(Warnings, AfterAHundredOneLineTellsHowManyMore) {
  for (auto [dropped, more] : {std::pair{1000, "900 more warnings"}, std::pair{101, "1 more warning"}}) {
    SCOPED_TRACE(more);
    std::string input = "\t\tSpawnWaypointNum('1 2 3', 1, 2, 0);\n";
    for (int i = 0; i < dropped; ++i) input += "dropped\n";
    std::string want;
    for (int line = 2; line < 102; ++line) want += warning(line, "line dropped: dropped");
    want += std::string("in.qc: warning: ") + more + " not shown\n";
    EXPECT_EQ(checkwarnings(input), want);
  }
}

TEST(Warnings, LeaveTheRunAsItWas) {
  // The console, status and output of a run with warnings are those of a
  // run without them; the warnings go to standard error alone.
  TempDir dir;
  const std::string input = "pre\n\tSpawnWaypointNum('480\t-64\t24', 1, 1, 0)\n// gone\n";
  writefile(dir / "in.qc", input);
  Outcome o = runtool(dir.path, {"in.qc"});
  EXPECT_EQ(o.status, 0);
  EXPECT_EQ(o.console, head({"in.qc"}) + counts(1, "in.out"));
  EXPECT_EQ(readfile(dir / "in.out"), crlf("pre\n\t\tSpawnWaypointNum('480.0 1.0 1.0', 0, 0, );\n" + kTrailer));
  EXPECT_EQ(o.errors, warning(2, "tab inside the vector; written as SpawnWaypointNum('480.0 1.0 1.0', 0, 0, );") +
                          warning(3, "line dropped: // gone"));
}

}  // namespace
