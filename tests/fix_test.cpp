// --fix: each statement written as the careful reading reads it, comments
// kept with their statements, and nothing guessed.
#include <gtest/gtest.h>

#include <string>

#include "block.h"
#include "bytes.h"
#include "inmemory.h"

namespace {

constexpr char kTrailer[] = "\r\n\t\treturn TRUE;\r\n\t}\r\n\r\n";

TidyResult fixed(const std::string& input, const char* increment = "") {
  TidyOptions o;
  o.mode = Mode::fix;
  o.name = "w.qc";
  o.increment = increment;
  return tidy(input, o);
}

// One damaged line after the snippet's first line: what --fix writes of it
// (between the preamble and the trailer) and what it says, on line 2.
struct Row {
  const char* name;
  const char* line;
  const char* written;  // LF line ends
  const char* message;  // the message line, without "w.qc:2: " (or "w.qc" before a ':')
};

const Row kRows[] = {
    // Read as the author meant it: a note.
    {"tabs in the vector", "\t\tSpawnWaypointNum('480\t-64\t24', 1, 1, 0)",
     "\t\tSpawnWaypointNum('480.0 -64.0 24.0', 1, 1, 0);\n",
     "note: fixed: the vector read across its tabs (its fields shifted without --fix); written as "
     "SpawnWaypointNum('480.0 -64.0 24.0', 1, 1, 0);"},
    {"double quotes", "\t\tSpawnWaypointNum(\"32 32 32\", 2, 6, 0);",
     "\t\tSpawnWaypointNum('32.0 32.0 32.0', 2, 6, 0);\n",
     "note: fixed: the vector read in its double quotes (its fields cut otherwise without --fix); written as "
     "SpawnWaypointNum('32.0 32.0 32.0', 2, 6, 0);"},
    {"blank before the comma", "\t\tSpawnWaypointNum('512 -64 24' , 1, 3, 0);",
     "\t\tSpawnWaypointNum('512.0 -64.0 24.0', 1, 3, 0);\n",
     "note: fixed: the fields read past the blank after the vector (shifted without --fix); written as "
     "SpawnWaypointNum('512.0 -64.0 24.0', 1, 3, 0);"},
    {"flags with blanks", "\t\tSpawnWaypointNum('1 2 3', 1, 4, CAMP | DUCK);",
     "\t\tSpawnWaypointNum('1.0 2.0 3.0', 1, 4, CAMP | DUCK);\n",
     "note: fixed: the whole last argument 'CAMP | DUCK' kept (read as 'CAMP' without --fix); written as "
     "SpawnWaypointNum('1.0 2.0 3.0', 1, 4, CAMP | DUCK);"},
    {"flags in parentheses", "\t\tSpawnWaypointNum('1 2 3', 1, 4, (CAMP|DUCK));",
     "\t\tSpawnWaypointNum('1.0 2.0 3.0', 1, 4, (CAMP|DUCK));\n",
     "note: fixed: the whole last argument '(CAMP|DUCK)' kept (read as '(CAMP|DUCK' without --fix); written as "
     "SpawnWaypointNum('1.0 2.0 3.0', 1, 4, (CAMP|DUCK));"},
    {"a string with escaped quotes and a comment opener in it",
     "\t\tSpawnWaypointNum('1 2 3', 2, 2, \"say \\\"/*\\\"\");",
     "\t\tSpawnWaypointNum('1.0 2.0 3.0', 2, 2, \"say \\\"/*\\\"\");\n",
     "note: fixed: the whole last argument '\"say \\\"/*\\\"\"' kept (read as '\"say' without --fix); written as "
     "SpawnWaypointNum('1.0 2.0 3.0', 2, 2, \"say \\\"/*\\\"\");"},
    {"a long statement", "\t\tSpawnWaypointNum('-1024.125 768.125 -88.125', 1, 4, CAMP_AND_DUCK_AND_JUMP_HERE);",
     "\t\tSpawnWaypointNum('-1024.1 768.1 -88.1', 1, 4, CAMP_AND_DUCK_AND_JUMP_HERE);\n",
     "note: fixed: the whole line read (read in pieces of 79 without --fix); written as "
     "SpawnWaypointNum('-1024.1 768.1 -88.1', 1, 4, CAMP_AND_DUCK_AND_JUMP_HERE);"},
    {"a comment after it", "\t\tSpawnWaypointNum('1 2 3', 1, 4, 0); // sniper nest  ",
     "\t\tSpawnWaypointNum('1.0 2.0 3.0', 1, 4, 0); // sniper nest\n",
     "note: fixed: comment after the statement kept; written as SpawnWaypointNum('1.0 2.0 3.0', 1, 4, 0); "
     "// sniper nest"},
    {"a block comment after it", "\tSpawnWaypointNum('1 2 3', 1, 4, 0);/* nest */",
     "\t\tSpawnWaypointNum('1.0 2.0 3.0', 1, 4, 0); /* nest */\n",
     "note: fixed: comment after the statement kept; written as SpawnWaypointNum('1.0 2.0 3.0', 1, 4, 0); "
     "/* nest */"},
    {"two statements", "\tSpawnWaypointNum('5 5 5', 1, 7, 0);\tSpawnWaypointNum('6 6 6', 1, 1, 0);",
     "\t\tSpawnWaypointNum('6.0 6.0 6.0', 1, 1, 0);\n\t\tSpawnWaypointNum('5.0 5.0 5.0', 1, 7, 0);\n",
     "note: fixed: second statement on the line written as a statement of its own; written as "
     "SpawnWaypointNum('5.0 5.0 5.0', 1, 7, 0); and SpawnWaypointNum('6.0 6.0 6.0', 1, 1, 0);"},
    {"two statements and blanks after them",
     "\tSpawnWaypointNum('5 5 5', 1, 7, 0);\tSpawnWaypointNum('6 6 6', 1, 1, 0);  ",
     "\t\tSpawnWaypointNum('6.0 6.0 6.0', 1, 1, 0);\n\t\tSpawnWaypointNum('5.0 5.0 5.0', 1, 7, 0);\n",
     "note: fixed: second statement on the line written as a statement of its own; written as "
     "SpawnWaypointNum('5.0 5.0 5.0', 1, 7, 0); and SpawnWaypointNum('6.0 6.0 6.0', 1, 1, 0);"},
    {"two statements and a block comment left open after them",
     "\tSpawnWaypointNum('5 5 5', 1, 7, 0);\tSpawnWaypointNum('6 6 6', 1, 1, 0); /* more",
     "\t\tSpawnWaypointNum('6.0 6.0 6.0', 1, 1, 0);\n\t\tSpawnWaypointNum('5.0 5.0 5.0', 1, 7, 0);\n",
     "note: fixed: second statement on the line written as a statement of its own; written as "
     "SpawnWaypointNum('5.0 5.0 5.0', 1, 7, 0); and SpawnWaypointNum('6.0 6.0 6.0', 1, 1, 0);\n"
     "w.qc:2: warning: comment opened here is never closed: it and the lines after it are dropped"},
    {"two statements and a comment: the comment with the last",
     "\tSpawnWaypointNum('5 5 5', 1, 1, 0);\tSpawnWaypointNum('6 6 6', 1, 7, 0); // nest",
     "\t\tSpawnWaypointNum('5.0 5.0 5.0', 1, 1, 0);\n\t\tSpawnWaypointNum('6.0 6.0 6.0', 1, 7, 0); // nest\n",
     "note: fixed: second statement on the line written as a statement of its own; written as "
     "SpawnWaypointNum('5.0 5.0 5.0', 1, 1, 0); and SpawnWaypointNum('6.0 6.0 6.0', 1, 7, 0); // nest"},
    // A marker in a string is code, not a statement: the line is dropped,
    // and the statements after it are merged with those before it.
    {"a dprint that names the marker",
     "\t\tSpawnWaypointNum('1 2 3', 1, 2, 0);\n\tdprint(\"SpawnWaypointNum done\\n\");\n"
     "\t\tSpawnWaypointNum('4 5 6', 1, 1, 0);",
     "\t\tSpawnWaypointNum('4.0 5.0 6.0', 1, 1, 0);\n\t\tSpawnWaypointNum('1.0 2.0 3.0', 1, 2, 0);\n",
     ":3: warning: line dropped: dprint(\"SpawnWaypointNum done\\n\");\n"
     "w.qc:4: warning: statement after dropped code: its waypoints are merged with those before it; -i "
     "tidies each function's waypoints where they stand"},
    {"code dropped between statements",
     "\t\tSpawnWaypointNum('1 2 3', 1, 2, 0);\n\tx = 1;\n\tSpawnWaypointNum('4 5 6', 1, 1, 0);",
     "\t\tSpawnWaypointNum('4.0 5.0 6.0', 1, 1, 0);\n\t\tSpawnWaypointNum('1.0 2.0 3.0', 1, 2, 0);\n",
     ":3: warning: line dropped: x = 1;\n"
     "w.qc:4: warning: statement after dropped code: its waypoints are merged with those before it; -i "
     "tidies each function's waypoints where they stand"},
    // Before the first live statement, a comment that names the marker is
    // part of the preamble, and no statement.
    {"a statement in a comment", "//\t\tSpawnWaypointNum('9 9 9', 1, 0, 0);",
     "//\t\tSpawnWaypointNum('9 9 9', 1, 0, 0);\n", ": warning: no SpawnWaypointNum statement"},

    // Not read whole: kept as written, with a warning.
    {"a vector of two", "\t\tSpawnWaypointNum('1 2', 1, 5, 0);", "\t\tSpawnWaypointNum('1 2', 1, 5, 0);\n",
     "warning: vector of 2 numbers, not 3; kept as written"},
    {"a number not read whole", "\t\tSpawnWaypointNum('1 2 3', 1, 7x, 0);",
     "\t\tSpawnWaypointNum('1 2 3', 1, 7x, 0);\n", "warning: number '7x' is not read whole; kept as written"},
    {"a coordinate not read whole", "\t\tSpawnWaypointNum('1O0 2 3', 1, 7, 0);",
     "\t\tSpawnWaypointNum('1O0 2 3', 1, 7, 0);\n", "warning: coordinate '1O0' is not read whole; kept as written"},
    {"a team beyond 32 bits", "SpawnWaypointNum('1 2 3', 99999999999, 7, 0);",
     "SpawnWaypointNum('1 2 3', 99999999999, 7, 0);\n",
     "warning: team 99999999999 is held at 2147483647; kept as written"},
    {"a coordinate beyond single precision", "SpawnWaypointNum('16777217 2 3', 1, 7, 0);",
     "SpawnWaypointNum('16777217 2 3', 1, 7, 0);\n",
     "warning: coordinate 16777217 is written as 16777216.0; kept as written"},
    {"an empty last argument", "\t\tSpawnWaypointNum('1 2 3', 1, 2, );", "\t\tSpawnWaypointNum('1 2 3', 1, 2, );\n",
     "warning: empty last argument; kept as written"},
    {"no closing parenthesis", "\t\tSpawnWaypointNum('1 2 3', 1, 2, 0;", "\t\tSpawnWaypointNum('1 2 3', 1, 2, 0;\n",
     "warning: no closing parenthesis; kept as written"},
    {"code after it", "\t\tSpawnWaypointNum('1 2 3', 1, 2, 0); foo();",
     "\t\tSpawnWaypointNum('1 2 3', 1, 2, 0); foo();\n",
     "warning: text after the statement: 'foo();'; kept as written"},
    {"code before it", "\tif (a) SpawnWaypointNum('1 2 3', 1, 2, 0);", "\tif (a) SpawnWaypointNum('1 2 3', 1, 2, 0);\n",
     "warning: text before the statement; kept as written"},
    // A comment left open would hold the trailer too: it is dropped, and
    // what stands before it is written as it would be without it.
    {"a block comment left open after it", "\t\tSpawnWaypointNum('1 2 3', 1, 2, 0); /* more",
     "\t\tSpawnWaypointNum('1.0 2.0 3.0', 1, 2, 0);\n",
     "warning: comment opened here is never closed: it and the lines after it are dropped"},
    {"a block comment left open after code", "\t\tSpawnWaypointNum('1 2 3', 1, 2, 0);\n\tx = 1; /* more",
     "\t\tSpawnWaypointNum('1.0 2.0 3.0', 1, 2, 0);\n",
     ":3: warning: comment opened here is never closed: it and the lines after it are dropped"},
    {"a comment closed and one left open after it", "\t\tSpawnWaypointNum('1 2 3', 1, 2, 0); /* a */ /* more",
     "\t\tSpawnWaypointNum('1.0 2.0 3.0', 1, 2, 0); /* a */\n",
     "note: fixed: comment after the statement kept; written as SpawnWaypointNum('1.0 2.0 3.0', 1, 2, 0); /* a */\n"
     "w.qc:2: warning: comment opened here is never closed: it and the lines after it are dropped"},
    {"a comment left open with an empty line in it: the warning on its first line",
     "\t\tSpawnWaypointNum('1 2 3', 1, 2, 0);\n/* old\n\nmore", "\t\tSpawnWaypointNum('1.0 2.0 3.0', 1, 2, 0);\n",
     ":3: warning: comment opened here is never closed: it and the lines after it are dropped"},
    {"an empty line inside a comment is the comment's",
     "\t\tSpawnWaypointNum('1 2 3', 1, 2, 0);\n/* a\n\nb */\n\t\tSpawnWaypointNum('4 5 6', 1, 3, 0);",
     "\t\tSpawnWaypointNum('1.0 2.0 3.0', 1, 2, 0);\n/* a\n\nb */\n\t\tSpawnWaypointNum('4.0 5.0 6.0', 1, 3, 0);\n",
     ":3: note: fixed: comment line kept\nw.qc:5: note: fixed: comment line kept"},
    {"a block comment left open after a line not read whole", "\t\tSpawnWaypointNum('1 2', 1, 2, 0); /* more",
     "\t\tSpawnWaypointNum('1 2', 1, 2, 0);\n",
     "warning: vector of 2 numbers, not 3; kept as written\n"
     "w.qc:2: warning: comment opened here is never closed: it and the lines after it are dropped"},
};

TEST(Fix, WritesWhatTheAuthorMeantOrKeepsTheLineAsWritten) {
  for (const Row& row : kRows) {
    SCOPED_TRACE(row.name);
    const TidyResult r = fixed(std::string("{\n") + row.line + "\n");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(escaped(r.output), escaped("{\r\n" + crlf(row.written) + kTrailer));
    EXPECT_EQ(r.warnings, std::string(*row.message == ':' ? "w.qc" : "w.qc:2: ") + row.message + "\n");
  }
}

// A note shows a long last argument cut after 200 bytes, "..." marking
// the cut, whatever stands past it; the statement written keeps it whole.
TEST(Fix, ANoteShowsALongLastArgumentCut) {
  struct Case {
    const char* name;
    std::string last;   // the last argument as written
    std::string shown;  // as the note shows it
  };
  const std::string a199(199, 'A');
  const Case cases[] = {
      {"200 bytes, shown whole", a199 + "B", a199 + "B"},
      {"201 bytes, cut", a199 + "BC", a199 + "B..."},
      {"much longer, cut at the same place", a199 + "B" + std::string(5000, 'C'), a199 + "B..."},
      {"a character across the cut", a199 + "\xc3\xa9", a199 + "\\xc3..."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string statement = "\t\tSpawnWaypointNum('1.0 2.0 3.0', 1, 4, " + c.last + ");";
    const TidyResult r = fixed("{\n" + statement + "\n");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(escaped(r.output), escaped("{\r\n" + statement + "\r\n" + kTrailer));
    EXPECT_EQ(r.warnings,
              "w.qc:2: note: fixed: the whole line read (read in pieces of 79 without --fix); written as "
              "SpawnWaypointNum('1.0 2.0 3.0', 1, 4, " +
                  c.shown + ");\n");
  }
}

// An input without a statement is all preamble: written whole, to its last
// byte, whether or not its last line ends, as the run without --fix writes
// it.
TEST(Fix, AnInputWithoutAStatementKeepsItsLastLine) {
  for (const char* input : {"{\nx = 1;", "{\nx = 1;\n", "x"}) {
    SCOPED_TRACE(escaped(input));
    TidyOptions o;
    o.name = "w.qc";
    const TidyResult without = tidy(input, o);
    const TidyResult with = fixed(input);
    EXPECT_EQ(escaped(with.output), escaped(without.output));
    EXPECT_EQ(escaped(with.output), escaped(crlf(input) + kTrailer));
    EXPECT_EQ(with.warnings, "w.qc: warning: no SpawnWaypointNum statement\n");
  }
}

// Lines that the careful reading and the statement reader read alike come
// out of --fix exactly as out of the run without it, with no message.
TEST(Fix, LeavesTheRegularFormsAsTheRunWithoutIt) {
  const char* const kRegular[] = {
      "\t\tSpawnWaypointNum('100.0 -200.5 24.0', 1, 7, 0);",
      "\t\tSpawnWaypointNum('100  -200.5   24 ', 1,7,  0 );",
      "    SpawnWaypointNum ( '1e2 -2 +3', -1, -7, CAMP|DUCK ) ;",
      "SpawnWaypointNum('0x10 0.15 24.05', 2, 3, JUMP)",
      "\t\tSpawnWaypointNum('-200.25 0 0', 0, 0, LONG_FLAG_NAME_HERE);",
  };
  for (const char* line : kRegular) {
    SCOPED_TRACE(line);
    const std::string input = std::string("{\n") + line + "\n\t\treturn TRUE;\n\t}\n";
    TidyOptions o;
    o.name = "w.qc";
    o.increment = "2";
    const TidyResult without = tidy(input, o);
    EXPECT_EQ(without.warnings, "") << "not a regular form";
    const TidyResult with = fixed(input, "2");
    EXPECT_EQ(escaped(with.output), escaped(without.output));
    EXPECT_EQ(with.warnings, "");
  }
}

std::string datafile(const char* name) { return readfile(std::string(TESTS_DATA_DIR) + "/" + name); }

// A whole snippet with comments, commented-out statements, a block comment
// and two teams, renumbered; and --fix again on its own output.
TEST(Fix, TidiesAWholeSnippetAndChangesNothingOnItsOwnOutput) {
  const std::string input = datafile("fix.qc");
  ASSERT_FALSE(input.empty());
  for (const char* increment : {"", "1"}) {
    SCOPED_TRACE(increment);
    const TidyResult once = fixed(input, increment);
    EXPECT_EQ(once.status, 0);
    if (*increment != '\0') {
      EXPECT_EQ(escaped(once.output), escaped(datafile("fix.expected")));
      EXPECT_EQ(once.warnings, datafile("fix.messages"));
    }
    const TidyResult twice = fixed(once.output, increment);
    EXPECT_EQ(escaped(twice.output), escaped(once.output));
  }
  // Code kept as written on lines that open and close a comment, travelling
  // to the front of the first team: below the empty line, as comment lines.
  const std::string kept = "SpawnWaypointNum('1 2 3', 3, 1, 0);\nx /*\n*/\nSpawnWaypointNum('4 5 6', 1, 2, 0);\n";
  for (const char* increment : {"", "3"}) {
    SCOPED_TRACE(std::string("code kept, increment ") + increment);
    const TidyResult once = fixed(kept, increment);
    EXPECT_EQ(escaped(fixed(once.output, increment).output), escaped(once.output));
  }
}

// A block of a whole script: ordered where it stands, in its own indent and
// line ends, its comment lines kept as bytes with their statement.
TEST(Fix, TidiesABlockInItsIndentAndLineEnds) {
  const std::string block =
      "    SpawnWaypointNum('1 1 1', 2, 5, 0);\r\n"
      "\r\n"
      "    // the ledge\r\n"
      "    SpawnWaypointNum('2\t2\t2', 1, 9, 0); // high\r\n"
      "    SpawnWaypointNum('3 3 3', 1, 4, 0);\r\n";
  Messages messages;
  std::string written;
  {
    DosWriter out(nullptr, &written);
    tidyblock(block, Block{0, block.size(), 10, "    ", "\r\n"}, 1, messages, out);
  }
  EXPECT_EQ(escaped(written), escaped("    SpawnWaypointNum('3.0 3.0 3.0', 1, 0, 0);\r\n"
                                      "    // the ledge\r\n"
                                      "    SpawnWaypointNum('2.0 2.0 2.0', 1, 1, 0); // high\r\n"
                                      "\r\n"
                                      "    SpawnWaypointNum('1.0 1.0 1.0', 2, 0, 0);\r\n"));
  // The statement read otherwise gets a note; the comment line, written as
  // it stands, none.
  ASSERT_EQ(messages.warnings.size(), 1u);
  EXPECT_EQ(messages.warnings[0].line, 13u);
  EXPECT_TRUE(messages.warnings[0].note);
}

// A large block read in parts on threads is read as in one go, wherever a
// part begins: inside a comment, after a line kept as written, amid twins.
TEST(Fix, ABlockReadInPartsIsReadAsInOneGo) {
  std::string block;
  for (int i = 0; i < 400; ++i) {
    const std::string n = std::to_string(i % 150);
    block += "\tSpawnWaypointNum('" + std::to_string(i) + " 2 3', " + std::to_string(i % 3) + ", " + n + ", 0);\n";
    if (i % 7 == 0) block += "\t// a comment\n";
    if (i % 11 == 0) block += "\t/* a comment\n\t   across lines */\n";
    if (i % 13 == 0) block += "\tSpawnWaypointNum('1 2', 1, 2, 0);\n";
    if (i % 17 == 0) block += "\tSpawnWaypointNum('1\t2\t3', 1, " + n + ", 0); // tabs\n";
  }
  block += "\tSpawnWaypointNum('9 9 9', 9, 9, 0);\n";
  const auto messages = [](const Messages& m) {
    std::string s;
    for (const Warning& w : m.warnings)
      s += std::to_string(w.line) + (w.note ? " note: " : " ") + warningtext(w) + "\n";
    return s + std::to_string(m.more) + " more, " + std::to_string(m.morenotes) + " more notes\n";
  };
  for (int numinc : {0, 2}) {
    Messages one;
    const auto tidied = [&](Messages& m, const ReadSplit& split) {
      std::string s;
      DosWriter out(nullptr, &s);
      tidyblock(block, Block{0, block.size(), 7, "\t", "\n"}, numinc, m, out, split);
      return s;
    };
    const std::string whole = tidied(one, ReadSplit{});
    for (std::size_t chunk : {80, 500, 4096}) {
      for (unsigned threads : {1u, 3u}) {
        SCOPED_TRACE(std::to_string(numinc) + ", chunk " + std::to_string(chunk) + ", " + std::to_string(threads));
        Messages shared;
        const std::string parts = tidied(shared, ReadSplit{threads, 0, chunk});
        EXPECT_TRUE(parts == whole) << difference(whole, parts);
        EXPECT_EQ(messages(shared), messages(one));
      }
    }
  }
}

}  // namespace
