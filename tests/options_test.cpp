/*
 * Checks three things: how command-line words turn into an Options, how an output name is derived
 * from an input name, and which increment words are accepted. Option parsing is mostly compared
 * through summary(), which flattens an Options into one line, so a table row is just the words and
 * the line expected, and a flag set by mistake fails as surely as a missing one. Fields that the
 * summary leaves out (input, inname, rest) are checked directly in a test of their own.
 */
#include "options.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// What a command line reads as, in a few words: the options set, the
// inputs, the increment, or the error.
std::string summary(const Options& o) {
  // An error hides whatever was read before it: "-qx" gives only "unknown: unknown option '-x'",
  // with no "quiet".
  if (!o.error.empty()) return std::string(o.unknown ? "unknown: " : "error: ") + o.error;
  std::string s;
  // Flags appear in this fixed order, not in that of the command line: "--fix --check" reads
  // "check fix |".
  if (o.help) s += "help ";
  if (o.version) s += "version ";
  if (o.quiet) s += "quiet ";
  if (o.check) s += "check ";
  if (o.fix) s += "fix ";
  // The brackets keep an empty suffix visible, so a plain "-i" reads "inplace[]" and "-i.bak"
  // reads "inplace[.bak]".
  if (o.inplace) s += "inplace[" + o.suffix + "] ";
  if (o.diff) s += "diff ";
  if (o.stdinname) s += "stdin-filename[" + o.stdinfilename + "] ";
  if (o.outname) s += "o[" + o.output + "] ";
  s += "|";
  // Inputs are not quoted, so a blank inside a word shows as it is: the input " 3" after "a.qc"
  // gives two blanks in a row.
  for (const std::string& w : o.inputs) s += " " + w;
  // The increment is shown as typed, sign included ("+inc +2"). A number taken as a file name
  // lacks the "+inc".
  if (o.increment) s += " +inc " + o.incrementword;
  return s;
}

// A last number is the increment only when an input stands before it: "-i 3" keeps 3 as a file,
// while "-i ./3 4" gives increment 4. The whole word must be a number with an optional sign, so
// "3x", " 3" and "+" stay inputs, although readincrement() accepts "3x" and " 5" when handed them.
TEST(ReadOptions, WordsAsTheyRead) {
  struct Row {
    // The words start after the program name.
    std::vector<std::string> words;
    std::string read;
  };
  const Row rows[] = {
      {{}, "|"},
      {{"a.qc"}, "| a.qc"},
      {{"a.qc", "3"}, "| a.qc +inc 3"},
      // the help wins over what follows it, the version too
      {{"-h", "--version"}, "help |"},
      {{"--version", "-h"}, "version |"},
      {{"-q", "-h"}, "help quiet |"},
      {{"-o", "-", "-h"}, "help o[-] |"},
      {{"-h", "--bogus"}, "help |"},
      {{"--help", "-o"}, "help |"},
      // options end at the first other word, "-" alone is a name, "--" ends them
      {{"a.qc", "-q"}, "| a.qc -q"},
      {{"-", "-q"}, "| - -q"},
      {{"--", "-q", "a.qc"}, "| -q a.qc"},
      {{"-q", "--", "--", "a.qc"}, "quiet | -- a.qc"},
      // bundled and attached
      {{"-qi", "a.qc"}, "quiet inplace[] | a.qc"},
      {{"-i.bak", "a.qc"}, "inplace[.bak] | a.qc"},
      {{"-qi~", "a.qc"}, "quiet inplace[~] | a.qc"},
      {{"--in-place=.orig", "a.qc"}, "inplace[.orig] | a.qc"},
      {{"--in-place", "a.qc"}, "inplace[] | a.qc"},
      {{"-i", ".bak", "a.qc"}, "inplace[] | .bak a.qc"},
      {{"-i", "-"}, "inplace[] | -"},
      {{"-otidy.qc", "a.qc"}, "o[tidy.qc] | a.qc"},
      {{"-o", "-q", "a.qc"}, "o[-q] | a.qc"},
      {{"--stdin-filename", "maps/e1m1.qc", "-i", "-"}, "inplace[] stdin-filename[maps/e1m1.qc] | -"},
      {{"--stdin-filename=x.qc", "--diff", "-"}, "diff stdin-filename[x.qc] | -"},
      {{"--fix", "--check", "a.qc"}, "check fix | a.qc"},
      // several inputs, a last number the increment
      {{"-i", "a.qc", "b.qc", "c.qc"}, "inplace[] | a.qc b.qc c.qc"},
      {{"-i", "a.qc", "b.qc", "2"}, "inplace[] | a.qc b.qc +inc 2"},
      {{"--diff", "a.qc", "+2"}, "diff | a.qc +inc +2"},
      {{"--check", "a.qc", "-12"}, "check | a.qc +inc -12"},
      {{"--check", "a.qc", "12"}, "check | a.qc +inc 12"},
      {{"--check", "a.qc", "3x"}, "check | a.qc 3x"},
      {{"--check", "a.qc", " 3"}, "check | a.qc  3"},
      {{"--check", "a.qc", "+"}, "check | a.qc +"},
      {{"-i", "3"}, "inplace[] | 3"},
      {{"-i", "./3", "4"}, "inplace[] | ./3 +inc 4"},
      // errors
      {{"-x", "a.qc"}, "unknown: unknown option '-x'"},
      {{"-qx"}, "unknown: unknown option '-x'"},
      {{"--bogus"}, "unknown: unknown option '--bogus'"},
      {{"--chec", "a.qc"}, "unknown: unknown option '--chec'"},
      {{"--in", "a.qc"}, "unknown: unknown option '--in'"},
      {{"-o"}, "error: option '-o' needs a file name"},
      {{"--stdin-filename"}, "error: option '--stdin-filename' needs a file name"},
      {{"--quiet=yes", "a.qc"}, "error: option '--quiet' takes no value"},
      {{"-o", "x", "-i", "a.qc"}, "error: option '-o' goes with one input, and not with -i or --diff"},
      {{"-o", "x", "--diff", "a.qc"}, "error: option '-o' goes with one input, and not with -i or --diff"},
      {{"-o", "x", "--check", "a.qc", "b.qc"}, "error: option '-o' goes with one input, and not with -i or --diff"},
      {{"-o", "x", "--check", "a.qc", "1"}, "check o[x] | a.qc +inc 1"},
      {{"-o", "x", "a.qc", "b.qc"}, "o[x] | a.qc b.qc"},
      // standard input only alone among the inputs of -i, --diff and --check
      {{"-i", "-", "b.qc"}, "error: input '-' (standard input) goes alone, not with other inputs"},
      {{"--diff", "a.qc", "-", "3"}, "error: input '-' (standard input) goes alone, not with other inputs"},
      {{"--check", "-", "-"}, "error: input '-' (standard input) goes alone, not with other inputs"},
      {{"--check", "-", "3"}, "check | - +inc 3"},
      {{"-i", "--", "-", "-b.qc"}, "error: input '-' (standard input) goes alone, not with other inputs"},
      {{"-i", "./-", "b.qc"}, "inplace[] | ./- b.qc"},
  };
  for (const Row& row : rows) {
    std::string line;
    for (const std::string& w : row.words) line += w + " ";
    SCOPED_TRACE(line);
    EXPECT_EQ(summary(readoptions(row.words)), row.read);
  }
}

// The first word after the options becomes inname, and the words behind it stay in rest, in order
// and uninterpreted, even the number.
TEST(ReadOptions, TheSnippetRunKeepsItsWords) {
  const Options o = readoptions({"-q", "a.qc", "2", "extra"});
  EXPECT_TRUE(o.input);
  EXPECT_EQ(o.inname, "a.qc");
  EXPECT_EQ(o.rest, (std::vector<std::string>{"2", "extra"}));
  EXPECT_FALSE(readoptions({"-q"}).input);
}

TEST(ReadOptions, EachReadingStartsAfresh) {
  // An error inside a bundle leaves getopt_long in the middle of it; the
  // next reading must not go on from there.
  EXPECT_EQ(summary(readoptions({"-xq", "a.qc"})), "unknown: unknown option '-x'");
  // A "q" left over from the failed bundle would show here as "quiet" before the bar.
  EXPECT_EQ(summary(readoptions({"b.qc"})), "| b.qc");
  // A second kind of failure, an argument missing at the end of the words, must not leak into the
  // reading after it either.
  EXPECT_EQ(summary(readoptions({"-o"})), "error: option '-o' needs a file name");
  EXPECT_EQ(summary(readoptions({"-i", "c.qc"})), "inplace[] | c.qc");
}

// Only the part after the last slash or backslash is searched, so the dot in "maps.d/ways" is left
// alone and ".out" is appended. A leading dot counts as the first one (".ways" gives ".out"), and
// "WAYS.out" maps to itself, so the result can equal the input name.
TEST(OutputName, ReplacesTheFirstDotOfTheFileName) {
  struct Case {
    const char* in;
    const char* out;
  };
  const Case cases[] = {
      {"WAYS", "WAYS.out"},
      {"ways.txt", "ways.out"},
      {"my.ways.txt", "my.out"},
      {"../ways.txt", "../ways.out"},
      {"..\\ways.txt", "..\\ways.out"},
      {"./ways.txt", "./ways.out"},
      {"maps.d/ways", "maps.d/ways.out"},
      {"maps.d\\ways", "maps.d\\ways.out"},
      {".ways", ".out"},
      {"dir/.ways", "dir/.out"},
      {"ways.", "ways.out"},
      {"WAYS.out", "WAYS.out"},
      {"dir/", "dir/.out"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.in);
    EXPECT_EQ(outputname(c.in), c.out);
  }
}

TEST(OutputName, AnyLength) {
  // At 5,004 characters, a result cut to a shorter fixed length would fail the comparison.
  std::string in = std::string(5000, 'w') + ".txt";
  EXPECT_EQ(outputname(in), std::string(5000, 'w') + ".out");
}

// Leading blanks, a sign and digits are read up to the first other character, and no digits give
// 0, hence 0 for "- 1". The range applies to the value, not the length, so "09" passes. 65537 and
// -65535 both wrap to 1 in 16 bits, so narrowing before the range check would let them through.
TEST(ReadIncrement, ZeroToNineOrRefused) {
  struct Case {
    const char* word;
    int value;  // -1: refused
  };
  const Case cases[] = {
      {"0", 0},
      {"1", 1},
      {"9", 9},
      {"3x", 3},
      {"word", 0},
      {"", 0},
      {" 5", 5},
      {"\t3", 3},
      {"\n\v\f\r 4", 4},
      {"+4", 4},
      {"-0", 0},
      {"09", 9},
      {"0000000000000000000002", 2},
      {"10", -1},
      {"12", -1},
      {"-1", -1},
      {"65537", -1},
      {"-65535", -1},
      {"99999999999999999999999", -1},
      {"- 1", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.word);
    EXPECT_EQ(readincrement(c.word), c.value);
  }
}

}  // namespace
