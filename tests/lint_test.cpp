// The careful reading's one-pass check of the common statement form against
// its full diagnosis: every line the one-pass check accepts must be one the
// full diagnosis finds nothing wrong with, and the common forms must take
// the one-pass check at all.
#include "lint.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "scan.h"
#include "snippet.h"
#include "textfile.h"

namespace {

using namespace std::string_view_literals;

// The careful reading of `input` through the read pass, with every line
// that the one-pass check accepts diagnosed in full as well.
Lint crosschecked(std::string_view input) {
  FilePtr fp = filewith(std::string(input));
  DosReader in(fp.get());
  std::vector<WP> wp;
  Lint lint;
  lint.crosscheck = true;
  readsnippet(in, nullptr, wp, &lint);
  return lint;
}

std::string missed(const Lint& lint) {
  std::string s;
  for (const Warning& w : lint.found.plainmissed) s += std::to_string(w.line) + ": " + warningtext(w) + "\n";
  return s;
}

std::string statement(const std::string& vector, const std::string& rest = ", 1, 2, 0);") {
  return "\t\tSpawnWaypointNum('" + vector + "'" + rest;
}

enum class Path {
  kPlain,  // the common form: the one-pass check takes it
  kEither  // regular or not, the full diagnosis may have to decide
};

TEST(Lint, OnePassCheckAcceptsNothingTheFullDiagnosisWarnsOf) {
  struct Case {
    std::string_view line;  // after a first line "pre"; may span lines
    bool warned;            // the careful reading warns of it
    Path path;
  };
  const Case cases[] = {
      // The form the tool writes, and what the benchmarks generate.
      {"\t\tSpawnWaypointNum('100.0 -200.5 24.0', 1, 7, 0);", false, Path::kPlain},
      {"\t\tSpawnWaypointNum('-4095.99 -4096 511.9', 7, 99999, 0);", false, Path::kPlain},
      // Other blanks where the cutting rules skip them, none at all, no
      // semicolon, spaces as indent, trailing white space.
      {"SpawnWaypointNum('1 2 3',1,2,0)", false, Path::kPlain},
      {"    SpawnWaypointNum ( '1 2 3',   1 ,\v2\f,  0   )  ;  \t", false, Path::kPlain},
      {"\t\tSpawnWaypointNum('1 2 3',\t1,\t2, 0);", false, Path::kPlain},
      {"\t\tSpawnWaypointNum('100  -200.5   24 ', 1,  7,   0  );", false, Path::kEither},
      {"\t\tSpawnWaypointNum(' 1 2 3', 1, 2, 0);", false, Path::kEither},
      // Negative zero, leading zeros, ties, the most digits single
      // precision holds closely enough.
      {"\t\tSpawnWaypointNum('-0 -0.0 0.', 0, -0, 0);", false, Path::kPlain},
      {"\t\tSpawnWaypointNum('007 -00.50 0000.1', 01, -002, 0);", false, Path::kPlain},
      {"\t\tSpawnWaypointNum('-200.25 0.05 1000.75', 1, 2, 0);", false, Path::kPlain},
      {"\t\tSpawnWaypointNum('0.15 24.05 -0.04', 1, 0, JUMP);", false, Path::kPlain},
      {"\t\tSpawnWaypointNum('1234567 123456.7 12345.67', 1, 2, 0);", false, Path::kPlain},
      {"\t\tSpawnWaypointNum('1234.567 123.4567 -999999 -99.9999', 1, 2, 0);", true, Path::kEither},
      {"\t\tSpawnWaypointNum('1234.567 123.4567 -99.9999', 1, 2, 0);", false, Path::kPlain},
      {"\t\tSpawnWaypointNum('-1234567 -123456.7 -1234.567', 1, 2, 0);", false, Path::kEither},
      {"\t\tSpawnWaypointNum('16777216 1048575.9 131071.99', 1, 2, 0);", false, Path::kEither},
      {"\t\tSpawnWaypointNum('16383.999 1023.9999 0.00001', 1, 2, 0);", false, Path::kEither},
      {"\t\tSpawnWaypointNum('0.26 2 3', 1, 2, 0);", false, Path::kPlain},
      // Exponents, signs, bare points: regular, but not the common form.
      {"\t\tSpawnWaypointNum('1e2 +2.5E1 -.5', -1, +7, 0);", false, Path::kEither},
      {"\t\tSpawnWaypointNum('5. .5 -5.', 1, 2, 0);", false, Path::kEither},
      // Teams and numbers at and past the 32-bit bounds.
      {"\t\tSpawnWaypointNum('1 2 3', -2147483648, 2147483647, 0);", false, Path::kEither},
      {"\t\tSpawnWaypointNum('1 2 3', 999999999, -12345678, 0);", false, Path::kEither},
      {"\t\tSpawnWaypointNum('1 2 3', 1, 2147483648, 0);", true, Path::kEither},
      {"\t\tSpawnWaypointNum('1 2 3', 1, 99999999999, 0);", true, Path::kEither},
      // Last arguments: flags, long text, text the cutting rules read
      // otherwise.
      {"\t\tSpawnWaypointNum('-1120.25 640 -88.5', 1, 12, CAMP|DUCK);", false, Path::kPlain},
      {"\t\tSpawnWaypointNum('1 2 3', 1, 2, CAMP_AND_DUCK_FLAG);", false, Path::kPlain},
      {"\t\tSpawnWaypointNum('1 2 3', 1, 2, CAMP | DUCK);", true, Path::kEither},
      // White space around the last argument changes nothing of it.
      {"\t\tSpawnWaypointNum('1 2 3', 1, 2,\t0);", false, Path::kEither},
      {"\t\tSpawnWaypointNum('1 2 3', 1, 2, 0\t);", false, Path::kEither},
      {"\t\tSpawnWaypointNum('1 2 3', 1, 2, );", true, Path::kEither},
      {"\t\tSpawnWaypointNum('1 2 3', 1, 2, 0\0);"sv, true, Path::kEither},
      {"\t\tSpawnWaypointNum('1 2 3', 1, 2, 0);\0"sv, true, Path::kEither},
      // Numbers that single precision or the cutting rules change.
      {"\t\tSpawnWaypointNum('16777217 2 3', 1, 2, 0);", true, Path::kEither},
      {"\t\tSpawnWaypointNum('1 2 16777217.0', 1, 2, 0);", true, Path::kEither},
      {"\t\tSpawnWaypointNum('1e39 2 3', 1, 2, 0);", true, Path::kEither},
      {"\t\tSpawnWaypointNum('1O0 2 3', 1, 2, 0);", true, Path::kEither},
      {"\t\tSpawnWaypointNum('1 2 3-', 1, 2, 0);", true, Path::kEither},
      {"\t\tSpawnWaypointNum('1 2 3', 7x, 2, 0);", true, Path::kEither},
      {"\t\tSpawnWaypointNum('1 2 3', 1, 2-, 0);", true, Path::kEither},
      {"\t\tSpawnWaypointNum('1 2 3', 1, --2, 0);", true, Path::kEither},
      {"\t\tSpawnWaypointNum('480\t-64\t24', 1, 1, 0);", true, Path::kEither},
      {"\t\tSpawnWaypointNum('1 2 3' , 1, 2, 0);", true, Path::kEither},
      {"\t\tSpawnWaypointNum('1 2', 1, 2, 0);", true, Path::kEither},
      {"\t\tSpawnWaypointNum('1 2 3 4', 1, 2, 0);", true, Path::kEither},
      {"\t\tSpawnWaypointNum('1 2 3', 1, 2, 0, 5);", true, Path::kEither},
      // Comments and text around the statement.
      {"\t\tSpawnWaypointNum('1 2 3', 1, 2, 0); // the ledge", true, Path::kEither},
      {"\t\tSpawnWaypointNum('1 2 3', 1, 2, 0); /* the ledge */", true, Path::kEither},
      {"\t\t// SpawnWaypointNum('1 2 3', 1, 2, 0);", true, Path::kEither},
      {"\t\t/* a */ SpawnWaypointNum('1 2 3', 1, 2, 0);", true, Path::kEither},
      {"/*\n\t\tSpawnWaypointNum('1 2 3', 1, 2, 0);\n*/", true, Path::kEither},
      {"\t\tSpawnWaypointNum('1 2 3', 1, 2, 0); SpawnWaypointNum('4 5 6', 1, 3, 0);", true, Path::kEither},
      {"\tif (x) SpawnWaypointNum('1 2 3', 1, 2, 0);", true, Path::kEither},
      {"\t\tSpawnWaypointNum('1 2 3', 1, 2, 0);\n\t\tSpawnWaypointNum('4 5 6', 1, 3, 0);", false, Path::kPlain},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.line));
    const Lint lint = crosschecked(std::string("pre\n").append(c.line) + "\n");
    EXPECT_EQ(missed(lint), "");
    EXPECT_EQ(warningcount(lint) > 0, c.warned)
        << (lint.found.warnings.empty() ? "" : warningtext(lint.found.warnings[0]));
    if (c.path == Path::kPlain) {
      EXPECT_GT(lint.found.plainlines, 0u) << "not the common form";
    }
    if (c.warned) {
      EXPECT_EQ(lint.found.plainlines, 0u) << "a warned line took the one-pass check";
    }
  }
}

// Lines around the length of a piece: up to 79 characters a line is read
// whole (at 79 in two pieces, its line end apart), a longer one in pieces,
// which the full diagnosis warns of when the cut falls inside the last
// argument. The one-pass check takes only a line in one piece.
TEST(Lint, LinesAroundTheLengthOfAPiece) {
  const std::string base = statement("1 2 3", ", 1, 2, ");
  for (std::size_t length : {78u, 79u, 80u, 81u, 82u}) {
    const std::string line = base + std::string(length - base.size() - 2, 'A') + ");";
    ASSERT_EQ(line.size(), length);
    SCOPED_TRACE(line);
    const Lint lint = crosschecked(line + "\n");
    EXPECT_EQ(missed(lint), "");
    EXPECT_EQ(lint.found.plainlines, length < kPieceMax ? 1u : 0u);
    if (length <= kPieceMax) {
      EXPECT_EQ(warningcount(lint), 0u);
    }
    if (length - 2 > kPieceMax) {
      EXPECT_EQ(warningcount(lint), 1u);
    }
    // Without its line end: the last line of the input.
    EXPECT_EQ(missed(crosschecked(line)), "");
  }
}

// Every combination of tricky numbers and separators in each place of the
// statement, in one input: whatever the one-pass check accepts, the full
// diagnosis must find nothing wrong with.
TEST(Lint, OnePassCheckAgreesOnEveryVariant) {
  const char* const numbers[] = {
      "0",         "-0",        "00",        "0.",        "-0.0",      "0.05",         "-0.05",     "0.25",
      "-200.25",   "1000.75",   "0.35",      "2.5",       "1234567",   "-1234567",     "12345678",  "16777216",
      "16777217",  "123456.7",  "1048576.5", "1048575.5", "131071.99", "131072.01",    "16383.999", "16384.001",
      "1023.9999", "1024.0001", "0.00001",   "99.99999",  "1e2",       "-1E-1",        "+1",        ".5",
      "-.5",       "-",         "",          "1..2",      "1.2.3",     "1-2",          "0x10",      "inf",
      "nan",       "1,5",       "9999999.9", "0.9999",    "-999.9999", "3.4028235e38", "9.999995",  "0.049999",
      "1.050000",  "-99.95000", "0.150001",  "12.34567",  "1.234567",  "0.000001",     "999999.9"};
  const char* const seps[] = {" ", "  ", "\t", "\v"};
  const char* const integers[] = {"1",         "-1",        "+1",         "007",        "-0",         "99999999",
                                  "-99999999", "999999999", "1234567890", "2147483647", "2147483648", "-2147483649",
                                  "1x",        "",          "--1",        "1 2",        " 1",         "1\t"};
  const char* const lasts[] = {"0",  "CAMP|DUCK", "\t0", "0\t", "",   "0 ",    " 0",
                               "A)", "a(b)",      "x/y", "'q'", "0;", "\"s\"", "12345678901234567890"};
  const char* const tails[] = {");", ")", ") ;", "); ", ")\t;\t", ");;", "); x", ");//", ")/**/;", ""};

  std::string input = "pre\n";
  std::size_t lines = 0;
  auto add = [&](const std::string& line) {
    input += line + "\n";
    ++lines;
  };
  for (const char* n : numbers) {
    for (const char* sep : seps) {
      add(statement(std::string(n) + sep + "2" + sep + "3"));
      add(statement(std::string("1") + sep + n + sep + "3"));
      add(statement(std::string("1") + sep + "2" + sep + n));
    }
  }
  for (const char* t : integers) {
    add(statement("1 2 3", std::string(", ") + t + ", 2, 0);"));
    add(statement("1 2 3", std::string(",") + t + ",2,0);"));
    add(statement("1 2 3", std::string(", 1, ") + t + ", 0);"));
  }
  for (const char* l : lasts) {
    for (const char* tail : tails) add(statement("1 2 3", std::string(", 1, 2, ") + l + tail));
  }
  const Lint lint = crosschecked(input);
  EXPECT_EQ(missed(lint), "");
  EXPECT_GT(lint.found.plainlines, 0u) << "the one-pass check took none of " << lines << " lines";
}

}  // namespace

TEST(ScanComments, WhatLiesAtAPlaceAndHowTheLineEnds) {
  // The second byte of "/*" and "*/" and a byte a backslash escapes are
  // passed over: told as lying outside comments and quoted text.
  struct Case {
    const char* text;
    bool block;
    std::size_t at;
    bool endsin, commented, quoted, code;
    std::size_t opener;
  };
  constexpr std::size_t kNone = std::string_view::npos;
  const Case cases[] = {
      {"  a /* b */ c", false, 7, false, true, false, true, 4},
      {"  a /* b */ c", false, 12, false, false, false, true, 4},
      {"  a /* b */ c", false, 5, false, false, false, true, 4},  // the '*' of "/*" is passed over
      {"x 'a b' y", false, 3, false, false, true, true, 0},
      {"\"a\\\"b\" S", false, 3, false, false, false, true, 0},  // the byte a backslash escapes
      {"\"a\\\"b\" S", false, 4, false, false, true, true, 0},
      {"\"a\\\"b\" S", false, 7, false, false, false, true, 0},
      {"/* open", false, 3, true, true, false, false, 0},
      {"still */ x", true, 6, false, true, false, true, 0},
      {"still */ x", true, 7, false, false, false, true, 0},  // the '/' of "*/" is passed over
      {"still open", true, 9, true, true, false, false, 0},
      {"a // b /*", false, 5, false, true, false, true, 0},
      {"a // b", false, 2, false, false, false, true, 0},
      {"a // b", false, kNone, false, false, false, true, 0},
      {" \t\v\f\r ", false, kNone, false, false, false, false, 0},
      {"/", false, kNone, false, false, false, true, 0},
      {" /* c */ /* d */ ", false, kNone, false, false, false, false, 9},
      {"'/* x", false, 3, false, false, true, true, 0},
      {"\"ends\\", false, 5, false, false, true, true, 0},
      {"a '' \"\" '/*' b", false, 13, false, false, false, true, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.text) + " at " + std::to_string(c.at));
    const Scan s = scancomments(c.text, c.block, c.at);
    EXPECT_EQ(s.block, c.endsin);
    EXPECT_EQ(s.commented, c.commented);
    EXPECT_EQ(s.quoted, c.quoted);
    EXPECT_EQ(s.code, c.code);
    EXPECT_EQ(s.opener, c.opener);
  }
}
