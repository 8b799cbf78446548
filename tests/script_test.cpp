/*
 * Checks how runs of SpawnWaypointNum lines are found in a script, which brace pair they stand in,
 * and how tidyscript orders them while the text around them keeps its bytes. Small helpers turn
 * the offsets that findblocks and findshape return into strings of line numbers, so that a table
 * row can hold a script beside the answer expected of it. A generated script is read both whole
 * and in parts and must give the same results, and a tidied script is fed back in to show that it
 * no longer changes.
 */
#include "script.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "bytes.h"
#include "inmemory.h"

namespace {

// The newline is part of the constant, so expected line numbers can be counted along a
// concatenation. Rows that need something else before the line end cut off that one character with
// substr.
const std::string kStmt = "\t\tSpawnWaypointNum('1 2 3', 1, 2, 0);\n";

// The blocks of a script as the lines they span, "first-last", 1-based.
std::vector<std::string> spans(const std::string& script) {
  std::vector<std::string> out;
  for (const Block& b : findblocks(script)) {
    std::uint64_t last = b.firstline;
    // Written as i + 1 < b.end because b.end - 1 would wrap around for an unsigned end of 0.
    for (std::size_t i = b.begin; i + 1 < b.end; ++i) last += script[i] == '\n' ? 1 : 0;
    out.push_back(std::to_string(b.firstline) + "-" + std::to_string(last));
  }
  return out;
}

TEST(FindBlocks, StatementLinesBlankAndCommentLinesBetweenThem) {
  struct Row {
    const char* name;
    std::string script;
    std::vector<std::string> blocks;
  };
  const Row rows[] = {
      {"no statement", "void() a =\n{\n};\n", {}},
      {"one statement", "x\n" + kStmt + "y\n", {"2-2"}},
      {"blank and comment lines inside, not at the ends",
       "x\n\n" + kStmt + "\n// c\n" + kStmt + "\n// after\n" + "y\n",
       {"3-6"}},
      {"code between: two blocks", kStmt + "\tif (a)\n" + kStmt, {"1-1", "3-3"}},
      {"a /* */ comment over lines, a statement in it", kStmt + "/* old:\n" + kStmt + "*/\n" + kStmt, {"1-5"}},
      {"a statement that starts inside a comment is none", "/*\n" + kStmt + "*/\n", {}},
      {"code after a closing */ ends the block", kStmt + "/* a\n*/ x = 1;\n" + kStmt, {"1-1", "4-4"}},
      {"code before the marker: a dprint", kStmt + "\tdprint(\"SpawnWaypointNum\");\n" + kStmt, {"1-1", "3-3"}},
      {"a comment opener inside a string opens nothing", "\tbprint(\"/* say \\\" // \");\n" + kStmt + "x\n", {"2-2"}},
      {"an escaped quote does not end the string", "\tbprint(\"\\\" /*\");\n" + kStmt, {"2-2"}},
      {"a /* after a string is a comment", "\tbprint(\"a\"); /* open\n" + kStmt + "*/\n", {}},
      {"a comment opener inside a vector literal opens nothing", "\tv = '/* 0';\n" + kStmt, {"2-2"}},
      {"a // comment line hides a /*", kStmt + "// /* not open\n" + kStmt, {"1-3"}},
      {"a statement that leaves /* open ends the block before it",
       kStmt + "\t\tSpawnWaypointNum('1 2 3', 1, 2, 0); /* open\n" + kStmt + "*/\n",
       {"1-1"}},
      {"a statement line with a brace after the statement is code",
       kStmt + "\t\tSpawnWaypointNum('1 2 3', 1, 2, 0); }\n" + kStmt,
       {"1-1", "3-3"}},
      {"a brace in the statement's literals or comment is none",
       kStmt + "\t\tSpawnWaypointNum('1 2 3', 1, 2, \"{\"); // }\n" + kStmt,
       {"1-3"}},
      {"a statement line that a backslash joins to the line before is code",
       "#define SPAWNS \\\n" + kStmt + kStmt,
       {"3-3"}},
      // A // comment's backslash goes on to the next line: the blank line
      // between would be dropped, and the statement commented out.
      {"a comment line that ends with a backslash ends the block",
       kStmt + "// note \\\n\n" + kStmt + kStmt,
       {"1-1", "4-5"}},
      {"a statement line that ends with a backslash is code, and so is the line after it",
       kStmt + "\t\tSpawnWaypointNum('1 2 3', 1, 2, 0); \\ \r\n" + kStmt + kStmt,
       {"1-1", "4-4"}},
      // The body of an unbraced if, else or loop is the statement after it:
      // another must not take its place.
      {"the statement after an if without braces is a block of its own", "\tif (a)\n" + kStmt + kStmt, {"2-2", "3-3"}},
      {"so after an else, past a comment line", "\t} else\n// c\n" + kStmt + kStmt, {"3-3", "4-4"}},
      {"and past a preprocessor line", "\tif (a)\n#ifdef X\n" + kStmt + kStmt, {"3-3", "4-4"}},
      {"a body of two statements on its line is code",
       "\tif (a)\n" + kStmt.substr(0, kStmt.size() - 1) + " " + kStmt + kStmt,
       {"3-3"}},
      {"after a finished line of code, one block", "\tx = 1;\n" + kStmt + kStmt, {"2-3"}},
      {"a statement line with code after its statement is a block of its own",
       kStmt + "\t\tSpawnWaypointNum('1 2 3', 1, 2, 0); return;\n" + kStmt,
       {"1-1", "2-2", "3-3"}},
      {"and its code may leave an if unfinished",
       kStmt + "\t\tSpawnWaypointNum('1 2 3', 1, 2, 0); if (a)\n" + kStmt + kStmt,
       {"1-1", "2-2", "3-3", "4-4"}},
      {"a second statement or a comment after the statement is no code",
       kStmt + "\t\tSpawnWaypointNum('1 2 3', 1, 2, 0); SpawnWaypointNum('1 2 3', 1, 2, 0); /* c */ // d\n" + kStmt,
       {"1-3"}},
      {"a longer name is not the marker", "\t\tSpawnWaypointNumber('1 2 3');\n" + kStmt, {"2-2"}},
      {"a line of a Ctrl-Z is code", kStmt + "\x1a\n" + kStmt, {"1-1", "3-3"}},
      {"CR LF lines", "x\r\n" + kStmt.substr(0, kStmt.size() - 1) + "\r\n\r\n" + kStmt, {"2-4"}},
      {"the last line without a line end", "x\n\t\tSpawnWaypointNum('1 2 3', 1, 2, 0);", {"2-2"}},
      {"a statement line far longer than 79 characters",
       "\tSpawnWaypointNum('1 2 3', 1, 2, " + std::string(500, 'A') + ");\n",
       {"1-1"}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(spans(row.script), row.blocks);
  }
}

// The map of each block: the brace pair it stands directly within, by the
// line of its opening brace, or "-" outside every pair.
std::vector<std::string> mapsof(const std::string& script) {
  const ScriptShape shape = findshape(script, ReadSplit{});
  std::vector<std::string> out;
  for (const Block& b : shape.blocks) {
    // Must come before b.pair is used as an index: kNoPair marks a block outside every pair and
    // names no entry of shape.pairs.
    if (b.pair == kNoPair) {
      out.emplace_back("-");
      continue;
    }
    const std::size_t open = shape.pairs[b.pair].open;
    // A pair holds the offset of its opening brace; its line is one more than the newlines before
    // that offset. With the brace on the line after void() a =, one newline precedes it, which
    // gives 2.
    out.push_back(
        std::to_string(1 + std::count(script.begin(), script.begin() + static_cast<std::ptrdiff_t>(open), '\n')));
  }
  return out;
}

TEST(FindShape, EachBlockInTheBracePairItStandsDirectlyWithin) {
  struct Row {
    const char* name;
    std::string script;
    std::vector<std::string> maps;
  };
  const Row rows[] = {
      {"outside every pair", kStmt + "x\n" + kStmt, {"-", "-"}},
      {"two blocks of one function, split by code",
       "void() a =\n{\n" + kStmt + "\tdprint(\"x\");\n" + kStmt + "};\n",
       {"2", "2"}},
      {"braced if and else branches", "{\nif (a)\n{\n" + kStmt + "}\nelse\n{\n" + kStmt + "}\n}\n", {"3", "7"}},
      {"back in the enclosing pair after an inner one",
       "{\n" + kStmt + "if (a) {\n" + kStmt + "}\n" + kStmt + "}\n",
       {"1", "3", "1"}},
      {"braces in strings, vectors and comments count for nothing",
       "{\n\tbprint(\"}\"); v = '}'; // }\n/* } */\n" + kStmt + "}\n" + kStmt,
       {"1", "-"}},
      {"a } that closes nothing", "}\n" + kStmt + "{\n" + kStmt, {"-", "3"}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(mapsof(row.script), row.maps);
  }
}

// The lines of code that hold a statement outside comments and literals,
// each as "LINE in PAIR" (the line of the opening brace it stands within,
// or "-").
std::vector<std::string> codesof(const std::string& script) {
  const ScriptShape shape = findshape(script, ReadSplit{});
  std::vector<std::string> out;
  for (const CodeStatement& c : shape.codes) {
    // The 0 is only a placeholder: without a pair the expression that builds the entry picks the
    // dash and never looks at open.
    const std::size_t open = c.pair == kNoPair ? 0 : shape.pairs[c.pair].open;
    const auto line = [&](std::size_t at) {
      return std::to_string(1 + std::count(script.begin(), script.begin() + static_cast<std::ptrdiff_t>(at), '\n'));
    };
    // Checked for each statement on the way: c.begin lies on the line that c.line names, and
    // c.marker is the offset of the name's 16 characters. These are EXPECT because a fatal ASSERT
    // returns without a value, which a function that returns a vector cannot do.
    EXPECT_EQ(line(c.begin), std::to_string(c.line));
    EXPECT_EQ(script.compare(c.marker, 16, "SpawnWaypointNum"), 0);
    out.push_back(std::to_string(c.line) + " in " + (c.pair == kNoPair ? "-" : line(open)));
  }
  return out;
}

TEST(FindShape, LinesOfCodeThatHoldALiveStatement) {
  struct Row {
    const char* name;
    std::string script;
    std::vector<std::string> codes;
  };
  const Row rows[] = {
      {"after code, after a comment's end, leaving a comment open",
       "{\n\tx = 1; " + kStmt + "/* a\n*/ " + kStmt + "\tSpawnWaypointNum('1 2 3', 1, 2, 0); /* b\n*/\n}\n",
       {"2 in 1", "4 in 1", "5 in 1"}},
      // The `*/` that ends the first comment is not the start of a second.
      {"after two comments that meet", "{\n/* a *//* b */ " + kStmt + "}\n", {"2 in 1"}},
      {"a statement line with a brace after the statement",
       "{\n" + kStmt + "\tSpawnWaypointNum('1 2 3', 1, 2, 0); }\n",
       {"3 in 1"}},
      {"each statement of a line in the pair it stands in",
       "{\n\tSpawnWaypointNum('1 2 3', 1, 2, 0); } SpawnWaypointNum('1 2 3', 1, 2, 0); { SpawnWaypointNum(2);\n}\n",
       {"2 in 1", "2 in -", "2 in 2"}},
      {"in a brace pair of its own line, and after one",
       "{\nif (a) { " + kStmt + "x = 1; }\n} " + kStmt,
       {"2 in 2", "4 in -"}},
      {"no statement: in strings, comments, inside a name, a statement line",
       "\tdprint(\"SpawnWaypointNum\"); // SpawnWaypointNum\n\tx = 'SpawnWaypointNum';\n"
       "\tmySpawnWaypointNum(1); SpawnWaypointNumber(2);\n/* SpawnWaypointNum\n SpawnWaypointNum */ x;\n" +
           kStmt,
       {}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(codesof(row.script), row.codes);
  }
}

TEST(FindBlocks, IndentAndLineEndOfTheFirstStatementLine) {
  // The two statement lines differ in indent and in line end, so the values checked can only be
  // those of the first. Its line starts at offset 2, after x and a newline; begin points there, at
  // the indent and not at the name, and end lies just past the last newline.
  const std::string script = "x\n  \t SpawnWaypointNum('1 2 3', 1, 2, 0);\r\n" + kStmt;
  const std::vector<Block> blocks = findblocks(script);
  ASSERT_EQ(blocks.size(), 1u);
  EXPECT_EQ(blocks[0].indent, "  \t ");
  EXPECT_EQ(blocks[0].eol, "\r\n");
  EXPECT_EQ(blocks[0].firstline, 2u);
  EXPECT_EQ(blocks[0].begin, 2u);
  EXPECT_EQ(blocks[0].end, script.size());
}

// A script of many blocks: statements, blank, comment and code lines,
// /* comments over several lines (one holding a statement), openers in
// literals, CR LF lines and twins, in an order that a fixed seed makes.
std::string manyblocks(std::size_t lines) {
  // The first three entries have to stay plain statement lines: the draw that favours statements
  // picks among indexes 0 to 2.
  const std::string kinds[] = {
      kStmt,
      "\tSpawnWaypointNum('4 5 6', 2, 1, 0);\r\n",
      "  SpawnWaypointNum(\"7 8 9\", 1, 2, 0); // a twin\n",
      "\n",
      "// a comment\n",
      "\tif (mapname == \"e1m1\")\n",
      "/* open\n",
      "\t\tSpawnWaypointNum('1 1 1', 3, 3, 0);\n",
      "*/\n",
      "\tbprint(\"/* not a comment \\\" //\");\n",
      "{\n",
      "\tbprint(\"{ in a string\"); // { in a comment\n",
      "}\n",
      "\tSpawnWaypointNum('1 2 3', 1, 9, 0); /* open after a statement\n",
      "\tx = 1; SpawnWaypointNum('1 2 3', 1, 0, 0);\n",
      "#define SPAWN \\\n",
      "\tSpawnWaypointNum('1 2 3', 1, 4, 0); return;\n",
  };
  std::string script;
  std::uint32_t seed = 12345;
  for (std::size_t i = 0; i < lines; ++i) {
    // Unsigned 32-bit arithmetic wraps by definition, so the same script comes out on every
    // platform and a failure can be repeated. The draws shift the lowest bits away, as those of
    // such a sequence repeat after a few steps.
    seed = seed * 1103515245u + 12345u;
    // A pick from the whole list, kept for about one line in four. Lines are drawn without regard
    // to each other, so a comment or brace may stay open, and a closer may close nothing.
    std::size_t k = (seed >> 16) % std::size(kinds);
    // Mostly statements, as in a script of waypoints.
    if ((seed >> 8) % 4 != 0) k = (seed >> 4) % 3;
    script += kinds[k];
  }
  return script;
}

TEST(FindBlocks, ALargeScriptScannedInPartsOnThreadsAsInOneGo) {
  // The 40 lines make fewer than 4096 characters, less than the largest part size; the 3000 lines
  // make many times that.
  for (const std::size_t lines : {std::size_t{40}, std::size_t{3000}}) {
    const std::string script = manyblocks(lines);
    const std::vector<Block> one = findblocks(script);
    Messages once;
    const std::string tidied = tidyscript(script, 0, once, ReadSplit{});
    for (const unsigned threads : {1u, 3u}) {
      for (const std::size_t chunk : {std::size_t{1}, std::size_t{100}, std::size_t{4096}}) {
        SCOPED_TRACE(std::to_string(lines) + " lines, " + std::to_string(threads) + " threads, parts of " +
                     std::to_string(chunk));
        const ReadSplit split{threads, 0, chunk};
        const std::vector<Block> parts = findblocks(script, split);
        ASSERT_EQ(parts.size(), one.size());
        for (std::size_t b = 0; b < one.size(); ++b) {
          EXPECT_EQ(parts[b].begin, one[b].begin);
          EXPECT_EQ(parts[b].end, one[b].end);
          EXPECT_EQ(parts[b].firstline, one[b].firstline);
          EXPECT_EQ(parts[b].indent, one[b].indent);
          EXPECT_EQ(parts[b].eol, one[b].eol);
          // A block names its pair by index, so equal numbers mean the same brace only if both
          // readings number the pairs alike. The comparison of the two pair lists below settles
          // that.
          EXPECT_EQ(parts[b].pair, one[b].pair);
        }
        const ScriptShape whole = findshape(script, ReadSplit{});
        const ScriptShape inparts = findshape(script, split);
        ASSERT_EQ(inparts.pairs.size(), whole.pairs.size());
        for (std::size_t p = 0; p < whole.pairs.size(); ++p) {
          EXPECT_EQ(inparts.pairs[p].open, whole.pairs[p].open);
          EXPECT_EQ(inparts.pairs[p].close, whole.pairs[p].close);
          EXPECT_EQ(inparts.pairs[p].parent, whole.pairs[p].parent);
        }
        ASSERT_EQ(inparts.codes.size(), whole.codes.size());
        for (std::size_t c = 0; c < whole.codes.size(); ++c) {
          EXPECT_EQ(inparts.codes[c].begin, whole.codes[c].begin);
          EXPECT_EQ(inparts.codes[c].marker, whole.codes[c].marker);
          EXPECT_EQ(inparts.codes[c].line, whole.codes[c].line);
          EXPECT_EQ(inparts.codes[c].startedin, whole.codes[c].startedin);
          EXPECT_EQ(inparts.codes[c].pair, whole.codes[c].pair);
        }
        Messages shared;
        // Equal offsets are not enough: the text written and the warnings, in their order, with
        // line and wording, must also be those of the reading without a split.
        EXPECT_EQ(tidyscript(script, 0, shared, split), tidied);
        ASSERT_EQ(shared.warnings.size(), once.warnings.size());
        for (std::size_t w = 0; w < once.warnings.size(); ++w) {
          EXPECT_EQ(shared.warnings[w].line, once.warnings[w].line);
          EXPECT_EQ(warningtext(shared.warnings[w]), warningtext(once.warnings[w]));
        }
        EXPECT_EQ(shared.more, once.more);
      }
    }
    // Keeps the comparisons above from passing on empty lists. The integer division asks for more
    // than 0 blocks in the 40 lines and more than 30 in the 3000, and the next check for at least
    // 15 code statements in the longer script. A change to the kinds or the seed has to keep this
    // true.
    EXPECT_GT(one.size(), lines / 100);
    EXPECT_GE(findshape(script, ReadSplit{}).codes.size(), lines / 200);
  }
}

TEST(TidyScript, BlocksTidiedAndEveryOtherByteKept) {
  struct Row {
    const char* name;
    std::string script;
    int numinc;
    std::string tidy;
  };
  // Both constants are in the canonical form, with one decimal to each coordinate, and have no
  // line end, so that rows can join them with either kind. Team 1 comes before team 2: a goes
  // ahead of b wherever the two may be reordered.
  const std::string a = "\t\tSpawnWaypointNum('1.0 2.0 3.0', 1, 2, 0);";
  const std::string b = "\t\tSpawnWaypointNum('4.0 5.0 6.0', 2, 0, 0);";
  // Belongs to no block, yet holds what a rewrite could easily alter: a CR LF, a lone carriage
  // return, a Ctrl-Z and a statement in a comment. Rows put it around a block and expect it back
  // byte for byte.
  const std::string outside = "void() x =\r\n{\r \x1a\t// SpawnWaypointNum('9 9 9', 9, 9, 0);\n";
  // With numinc 0 the numbers stay; with 1 they are given anew. In the renumbered row a is the
  // first of its team, so its number 2 becomes 0, which the expected text makes by replacing the
  // last six characters; b has 0 already. In the ordered row a.substr(2) drops the two tabs so
  // that the four spaces of the block's first line take their place, and the empty line between
  // the statements goes.
  const Row rows[] = {
      {"no block: the bytes as they are", outside, 0, outside},
      {"ordered, in the first line's indent and line end",
       outside + "    SpawnWaypointNum('4 5 6', 2, 0, 0);\r\n\n\tSpawnWaypointNum('1 2 3', 1, 2, 0);\n" + outside, 0,
       outside + "    " + a.substr(2) + "\r\n    " + b.substr(2) + "\r\n" + outside},
      {"renumbered: an empty line between teams, none before the first", "{\n" + b + "\n" + a + "\n}\n", 1,
       "{\n" + a.substr(0, a.size() - 6) + "0, 0);\n\n" + b + "\n}\n"},
      {"a last line without a line end stays without one", "{\n" + b + "\n" + a, 0, "{\n" + a + "\n" + b},
      {"so in a CR LF block", "{\r\n" + b + "\r\n" + a, 0, "{\r\n" + a + "\r\n" + b},
      {"a carriage return that ends it stays", "{\r\n" + b + "\r\n" + a + " // c\r", 0,
       "{\r\n" + a + " // c\r\n" + b + "\r"},
      {"two blocks, each on its own", b + "\nif (x)\n" + a + "\n" + b + "\n", 0,
       b + "\nif (x)\n" + a + "\n" + b + "\n"},
      {"a comment line travels with the statement after it", b + "\n// for a\n" + a + "\n", 0,
       "// for a\n" + a + "\n" + b + "\n"},
      // The body of an if without braces stays its body; code after a
      // statement stays after it.
      {"the statement after an if without braces stays first", "\tif (a)\n" + b + "\n" + a + "\n", 0,
       "\tif (a)\n" + b + "\n" + a + "\n"},
      {"a statement line with code after its statement stays where it is",
       b + "\n\tSpawnWaypointNum('4 4 4', 2, 5, 0); return;\n" + a + "\n", 0,
       b + "\n\tSpawnWaypointNum('4 4 4', 2, 5, 0); return;\n" + a + "\n"},
      // A macro's lines: moving a statement in or out would change it.
      {"a statement line a backslash joins to the line before stays where it is",
       "#define SPAWNS \\\n" + b + "\n" + a + "\n", 0, "#define SPAWNS \\\n" + b + "\n" + a + "\n"},
      // Its brace would travel with it, and take statements out of the
      // branch or into it.
      {"a statement line with a brace after the statement stays where it is",
       "if (x) {\n" + b + "\n\tSpawnWaypointNum('4 4 4', 2, 5, 0); }\n" + a + "\n", 0,
       "if (x) {\n" + b + "\n\tSpawnWaypointNum('4 4 4', 2, 5, 0); }\n" + a + "\n"},
      // A line kept as written travels with the statement after it, to the
      // front of the block: the block keeps the indent and line end of the
      // first line written in the canonical form.
      {"a kept line first: the indent of the first canonical line",
       "{\n" + b + "\n SpawnWaypointNum('1 2', 1, 1, 0);\n" + a + "\n}\n", 0,
       "{\n SpawnWaypointNum('1 2', 1, 1, 0);\n" + a + "\n" + b + "\n}\n"},
      {"a kept line first: the line end of the first canonical line",
       "{\n" + b + "\r\n\t\tSpawnWaypointNum('1 2', 1, 1, 0);\n" + a + "\n}\n", 0,
       "{\n\t\tSpawnWaypointNum('1 2', 1, 1, 0);\n" + a + "\r\n" + b + "\r\n}\n"},
      // No statement comes after the block's last line to take it along.
      {"a kept line last stays last", "{\n" + b + "\n" + a + "\n\tSpawnWaypointNum('1 2', 1, 1, 0);\n}\n", 0,
       "{\n" + a + "\n" + b + "\n\tSpawnWaypointNum('1 2', 1, 1, 0);\n}\n"},
      {"a kept line last without a line end", "{\n" + b + "\n" + a + "\n\tSpawnWaypointNum('1 2', 1, 1, 0);", 0,
       "{\n" + a + "\n" + b + "\n\tSpawnWaypointNum('1 2', 1, 1, 0);"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Messages messages;
    EXPECT_EQ(tidyscript(row.script, row.numinc, messages), row.tidy);
    // Tidy already: a fixed point.
    EXPECT_EQ(tidyscript(row.tidy, row.numinc, messages), row.tidy);
  }
}

TEST(TidyScript, ABlockWhoseFirstLineIsKeptIsReadInTheLayoutOfItsFirstCanonicalLine) {
  // A statement with a comment after it, written as it stands in the
  // block's layout: no note. The block's layout is that of its first line
  // written in the canonical form, not of the kept line before it, also
  // past comment lines that hold statements and when the block is read in
  // parts.
  const std::string kept = " SpawnWaypointNum('1 2', 1, 1, 0);";
  const std::string a = "\t\tSpawnWaypointNum('1.0 2.0 3.0', 1, 2, 0); // a";
  const std::string b = "\t\tSpawnWaypointNum('4.0 5.0 6.0', 2, 0, 0);";
  struct Row {
    const char* name;
    std::string script;
    std::string tidy;
    std::vector<std::uint64_t> warned;  // the lines warned of, no note among them
  };
  const std::string inside = "/*\n" + kept + "\n*/\n";
  const Row rows[] = {
      {"a kept line first",
       "{\n" + kept + "\n" + b + "\n" + a + "\n}\n",
       "{\n" + a + "\n" + kept + "\n" + b + "\n}\n",
       {2}},
      {"a kept line and a comment with statements first",
       "{\n" + kept + "\n" + inside + b + "\n" + a + "\n}\n",
       "{\n" + a + "\n" + kept + "\n" + inside + b + "\n}\n",
       {2}},
      {"kept lines in CR LF first",
       "{\n" + kept + "\r\n" + kept + "\r\n" + b + "\n" + a + "\n}\n",
       "{\n" + a + "\n" + kept + "\r\n" + kept + "\r\n" + b + "\n}\n",
       {2, 3, 3}},  // the second kept line is the first one's twin as well
  };
  for (const Row& row : rows) {
    for (const ReadSplit split : {ReadSplit{}, ReadSplit{1, 0, 1}, ReadSplit{3, 0, 16}}) {
      SCOPED_TRACE(std::string(row.name) + ", parts of " + std::to_string(split.chunk));
      Messages messages;
      EXPECT_EQ(tidyscript(row.script, 0, messages, split), row.tidy);
      std::vector<std::uint64_t> warned;
      for (const Warning& w : messages.warnings) {
        EXPECT_FALSE(w.note) << w.line << ": " << warningtext(w);
        warned.push_back(w.line);
      }
      EXPECT_EQ(warned, row.warned);
    }
  }
}

std::string readdata(const std::string& name) { return readfile(std::string(TESTS_DATA_DIR) + "/" + name); }

TEST(TidyInMemory, AWholeScript) {
  // The page's run of -i: the tidy script, also when nothing changes.
  TidyOptions options;
  options.mode = Mode::script;
  options.name = "maps.qc";
  // Given as text, where tidyscript takes a number. The expected file maps-2.expected goes with
  // this value, so the two must change together.
  options.increment = "2";
  TidyResult r = tidy(readdata("maps.qc"), options);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.report, "");
  EXPECT_EQ(r.output, readdata("maps-2.expected"));
  // Copied before r is overwritten, since the second run takes the first one's output as its
  // input.
  const std::string tidied = r.output;
  r = tidy(tidied, options);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.output, tidied);
}

}  // namespace
